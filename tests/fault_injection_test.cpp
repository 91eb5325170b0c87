// SPDX-License-Identifier: MIT
// The POSIX file layer under faults of the system calls it makes. The
// program is linked with --wrap for open, read, close, fstat and syscall
// (the layer's fstat on x86-64 glibc), so the reader's objects call the
// wrappers below; they pass every call through unchanged except those on the
// file a case arms them for:
// - read returning EINTR before every real read, or at most 1..4097 bytes;
// - read failing with EIO or ENOMEM at its k-th call;
// - open failing, or interrupted a few times first; fstat failing; close
//   reporting an error.
// A call that meets only interruptions and short reads must give exactly
// the unfaulted call's status and values; one whose read fails must give
// what the unfaulted call gives on a file of the bytes delivered before the
// failure; one whose open or fstat fails gives ASCII_IMAGE_OPEN_FAILED and
// touches nothing. No call may leave a descriptor open.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "quor_ascii_image.h"
#include "support/address_region.h"
#include "support/image_files.h"

namespace {

// What the wrappers do to the armed file; all zero: nothing.
struct fault_plan {
    const char *path;       // the file whose calls are faulted; null: none
    int open_failure;       // errno of a failing open
    int open_interruptions; // EINTR returns before the open succeeds
    int fstat_failure;      // errno of a failing fstat
    int close_failure;      // errno close reports (after closing)
    bool interrupt_reads;   // EINTR before every read that reaches the file
    std::size_t read_limit; // the most bytes one read returns
    int failing_read;       // the read (from 1) that fails, with read_failure
    int read_failure;       // errno of that read
    // What happened:
    int fd;                // the armed file's descriptor, -1 when closed
    int reads;             // reads that reached the file
    bool read_failed;      // the failing read came
    std::size_t delivered; // bytes delivered before it
    bool interrupted;      // the last read of the file returned EINTR
};

fault_plan g_plan{}; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the wrappers' orders

bool armed_fd(int fd) { return g_plan.path != nullptr && fd >= 0 && fd == g_plan.fd; }

} // namespace

extern "C" {
int __real_open(const char *path, int flags, ...);
ssize_t __real_read(int fd, void *buffer, size_t size);
int __real_close(int fd);
int __real_fstat(int fd, struct stat *info);
long __real_syscall(long number, ...);

int __wrap_open(const char *path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (g_plan.path == nullptr || std::strcmp(path, g_plan.path) != 0) {
        return __real_open(path, flags, mode);
    }
    if (g_plan.open_interruptions > 0) {
        --g_plan.open_interruptions;
        errno = EINTR;
        return -1;
    }
    if (g_plan.open_failure != 0) {
        errno = g_plan.open_failure;
        return -1;
    }
    g_plan.fd = __real_open(path, flags, mode);
    return g_plan.fd;
}

ssize_t __wrap_read(int fd, void *buffer, size_t size) {
    if (!armed_fd(fd)) {
        return __real_read(fd, buffer, size);
    }
    if (g_plan.interrupt_reads && !g_plan.interrupted) {
        g_plan.interrupted = true;
        errno = EINTR;
        return -1;
    }
    g_plan.interrupted = false;
    if (++g_plan.reads == g_plan.failing_read) {
        g_plan.read_failed = true;
        errno = g_plan.read_failure;
        return -1;
    }
    if (g_plan.read_limit != 0 && size > g_plan.read_limit) {
        size = g_plan.read_limit;
    }
    const ssize_t count = __real_read(fd, buffer, size);
    if (count > 0 && !g_plan.read_failed) {
        g_plan.delivered += static_cast<std::size_t>(count);
    }
    return count;
}

int __wrap_close(int fd) {
    if (!armed_fd(fd)) {
        return __real_close(fd);
    }
    g_plan.fd = -1;
    const int result = __real_close(fd);
    if (result == 0 && g_plan.close_failure != 0) {
        errno = g_plan.close_failure;
        return -1;
    }
    return result;
}

int __wrap_fstat(int fd, struct stat *info) {
    if (armed_fd(fd) && g_plan.fstat_failure != 0) {
        errno = g_plan.fstat_failure;
        return -1;
    }
    return __real_fstat(fd, info);
}

// Only the file layer calls syscall, for fstat; anything else passes on
// with the six arguments a system call can have.
long __wrap_syscall(long number, ...) {
    va_list arguments;
    va_start(arguments, number);
    long values[6];
    for (long &value : values) {
        value = va_arg(arguments, long);
    }
    va_end(arguments);
#if defined(SYS_fstat)
    if (number == SYS_fstat && armed_fd(static_cast<int>(values[0])) && g_plan.fstat_failure != 0) {
        errno = g_plan.fstat_failure;
        return -1;
    }
#endif
    return __real_syscall(number, values[0], values[1], values[2], values[3], values[4], values[5]);
}
} // extern "C"

namespace {

struct call_result {
    std::int32_t status;
    std::vector<double> values;
    fault_plan seen; // the plan as the call left it
};

// The call on `path` with `fields` fields of `lines` lines, with `plan`
// armed for `path`, on an array of the right size.
call_result faulted_call(const std::string &path, std::int32_t fields, std::int32_t lines, fault_plan plan) {
    plan.path = path.c_str();
    plan.fd = -1;
    const int descriptors = quor_test::open_descriptor_count();
    call_result result{0, std::vector<double>(static_cast<std::size_t>(fields) * lines, quor_test::untouched()), {}};
    g_plan = plan;
    result.status = read_ascii_image(path.c_str(), fields, 0, 0, lines, 1, result.values.data());
    result.seen = g_plan;
    g_plan = fault_plan{};
    if (result.status != ASCII_IMAGE_OPEN_FAILED) {
        EXPECT_GT(result.seen.reads, 0) << "no read of the file came through the wrappers";
    }
    EXPECT_EQ(quor_test::open_descriptor_count(), descriptors) << "a descriptor was left open";
    EXPECT_EQ(result.seen.fd, -1) << "the file was not closed";
    return result;
}

void expect_same(const call_result &got, const call_result &want, const std::string &what) {
    EXPECT_EQ(got.status, want.status) << what;
    ASSERT_EQ(got.values.size(), want.values.size());
    for (std::size_t k = 0; k < want.values.size(); ++k) {
        if (quor_test::is_untouched(want.values[k])) {
            EXPECT_TRUE(quor_test::is_untouched(got.values[k])) << what << ", slot " << k;
        } else {
            EXPECT_EQ(got.values[k], want.values[k]) << what << ", slot " << k;
        }
    }
}

// A file of header lines, then data lines of three or four numbers with
// every delimiter, CR LF line ends, and lines that cross the reader's 32 KiB
// blocks.
std::string make_image(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string text = "# header\n* another\n";
    const char delimiters[] = {' ', ',', ';', ':'};
    while (text.size() < size) {
        const int fields = 3 + static_cast<int>(random() % 2);
        for (int j = 0; j < fields; ++j) {
            if (j > 0) {
                text += delimiters[random() % 4];
            }
            text += std::to_string(static_cast<int>(random() % 200000) - 100000);
            if (random() % 3 == 0) {
                text +=
                    "." + std::to_string(random() % 1000) + "e" + std::to_string(static_cast<int>(random() % 40) - 20);
            }
        }
        text += random() % 4 == 0 ? "\r\n" : "\n";
    }
    return text;
}

struct image_case {
    std::string path;
    std::string bytes;
    std::int32_t lines; // data lines asked for: the file's, more, fewer
};

class FaultInjection : public testing::Test {
  protected:
    void SetUp() override {
        const std::size_t sizes[] = {300, 40000, 70001};
        std::uint32_t seed = 1;
        for (const std::size_t size : sizes) {
            const std::string bytes = make_image(size, seed++);
            const std::string path = folder_.write("image" + std::to_string(seed) + ".txt", bytes);
            std::int32_t count = 0;
            for (std::size_t k = 0; k < bytes.size(); ++k) {
                count += bytes[k] == '\n' ? 1 : 0;
            }
            count -= 2; // the header lines
            for (const std::int32_t lines : {count, count + 1, count / 2}) {
                cases_.push_back({path, bytes, lines});
            }
        }
    }

    // The unfaulted call on the first `size` bytes of `c`'s file.
    call_result call_on_prefix(const image_case &c, std::size_t size) {
        const std::string path = folder_.write("prefix.txt", c.bytes.substr(0, size));
        return faulted_call(path, k_fields, c.lines, fault_plan{});
    }

    static constexpr std::int32_t k_fields = 4;
    quor_test::temp_folder folder_;
    std::vector<image_case> cases_;
};

TEST_F(FaultInjection, InterruptionsAndShortReadsChangeNothing) {
    const std::size_t limits[] = {0, 1, 2, 3, 7, 63, 64, 65, 4095, 4096, 4097};
    for (const image_case &c : cases_) {
        const call_result want = faulted_call(c.path, k_fields, c.lines, fault_plan{});
        for (const std::size_t limit : limits) {
            for (const bool interrupt : {false, true}) {
                fault_plan plan{};
                plan.read_limit = limit;
                plan.interrupt_reads = interrupt;
                plan.open_interruptions = interrupt ? 3 : 0;
                const std::string what = c.path + ", reads of at most " + std::to_string(limit) +
                                         (interrupt ? " bytes, each interrupted once" : " bytes");
                expect_same(faulted_call(c.path, k_fields, c.lines, plan), want, what);
            }
        }
    }
}

TEST_F(FaultInjection, FailedReadEndsTheInputWhereItCame) {
    const std::size_t limits[] = {0, 1, 4097, 1000};
    for (const image_case &c : cases_) {
        for (const std::size_t limit : limits) {
            for (const int failure : {EIO, ENOMEM}) {
                // Failures at the first reads, and at every fifth up to the
                // last the call makes.
                for (int k = 1; k < 400; k += k < 4 ? 1 : 5) {
                    fault_plan plan{};
                    plan.read_limit = limit;
                    plan.failing_read = k;
                    plan.read_failure = failure;
                    const call_result got = faulted_call(c.path, k_fields, c.lines, plan);
                    const std::string what = c.path + ", read " + std::to_string(k) + " of at most " +
                                             std::to_string(limit) + " bytes fails (" + std::strerror(failure) + ")";
                    if (!got.seen.read_failed) {
                        // The call needed fewer reads.
                        expect_same(got, faulted_call(c.path, k_fields, c.lines, fault_plan{}), what);
                        break;
                    }
                    expect_same(got, call_on_prefix(c, got.seen.delivered), what);
                }
            }
        }
    }
}

TEST_F(FaultInjection, FailedOpenOrStatusTouchesNothing) {
    const image_case &c = cases_.front();
    for (const int failure : {ENOENT, EACCES, EMFILE, ENFILE, ENOMEM, EIO}) {
        for (const bool at_open : {true, false}) {
            fault_plan plan{};
            (at_open ? plan.open_failure : plan.fstat_failure) = failure;
            const call_result got = faulted_call(c.path, k_fields, c.lines, plan);
            const std::string what = std::string(at_open ? "open" : "fstat") + " fails: " + std::strerror(failure);
            EXPECT_EQ(got.status, ASCII_IMAGE_OPEN_FAILED) << what;
            for (const double value : got.values) {
                ASSERT_TRUE(quor_test::is_untouched(value)) << what;
            }
        }
    }
}

TEST_F(FaultInjection, FailedCloseKeepsTheStatus) {
    for (const image_case &c : cases_) {
        const call_result want = faulted_call(c.path, k_fields, c.lines, fault_plan{});
        for (const int failure : {EIO, EINTR}) {
            fault_plan plan{};
            plan.close_failure = failure;
            expect_same(faulted_call(c.path, k_fields, c.lines, plan), want, "close fails");
        }
    }
}

// Counts no real array can have, under faults: nothing is stored, even far
// past the array, where a store would fault.
TEST_F(FaultInjection, ImpossibleCountsStoreNothing) {
    constexpr std::int32_t k_lines = std::int32_t{1} << 20;
    constexpr std::int32_t k_many_fields = std::int32_t{1} << 24; // 2^44 slots
    quor_test::guarded_array array(4, std::size_t{k_fields} * k_lines * sizeof(double));
    ASSERT_TRUE(array.ok());
    if (!quor_test::beyond_user_addresses(array.values(), std::uint64_t{k_many_fields} * k_lines * sizeof(double))) {
        GTEST_SKIP() << "such an array could exist on this processor";
    }
    for (const image_case &c : cases_) {
        const std::int32_t want = read_ascii_image(c.path.c_str(), k_many_fields, 0, 0, k_lines, 1, nullptr);
        for (const std::size_t limit : {std::size_t{1}, std::size_t{4097}}) {
            array.fill(quor_test::untouched());
            g_plan = fault_plan{};
            g_plan.path = c.path.c_str();
            g_plan.fd = -1;
            g_plan.read_limit = limit;
            g_plan.interrupt_reads = true;
            EXPECT_EQ(read_ascii_image(c.path.c_str(), k_many_fields, 0, 0, k_lines, 1, array.values()), want);
            g_plan = fault_plan{};
            for (std::size_t k = 0; k < array.slots(); ++k) {
                EXPECT_TRUE(quor_test::is_untouched(array.values()[k])) << "slot " << k;
            }
            EXPECT_TRUE(array.slack_untouched());
        }
    }
}

} // namespace
