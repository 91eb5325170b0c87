// SPDX-License-Identifier: MIT
// The built shared library as a host sees it: loaded by name at run time,
// one exported function, files closed after every call, calls on many
// threads at once, and results independent of the caller's floating-point
// environment.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

#if defined(__SSE2__) && defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "quor_ascii_image.h"
#include "support/image_files.h"

namespace {

using read_fn = decltype(&read_ascii_image);

// The library is loaded once per test binary, by its path in the build.
read_fn loaded_reader() {
    // A function-local static is initialised once even if several threads get here together, and a
    // failed load is remembered as null, so each test asserts on the pointer before using it. The
    // library handle is never closed, which keeps the function pointer valid until the process
    // ends.
    static read_fn reader = [] {
        // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the
        // load with a message instead of stopping a later call. RTLD_LOCAL keeps its symbols from
        // serving libraries loaded afterwards.
        void *library = dlopen(QUOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            ADD_FAILURE() << dlerror();
            return static_cast<read_fn>(nullptr);
        }
        void *symbol = dlsym(library, "read_ascii_image");
        read_fn function = nullptr;
        // Copying the bytes avoids a cast from an object pointer to a function pointer, which C++
        // supports only conditionally. A symbol that was not found stays null and is caught by the
        // caller's ASSERT_NE.
        std::memcpy(&function, &symbol, sizeof function);
        return function;
    }();
    return reader;
}

// Comparing bits tells -0.0 from 0.0, which == on doubles does not; -1e-400 in the hard numbers
// rounds to -0.0.
std::vector<std::uint64_t> bits_of(const std::vector<double> &values) {
    std::vector<std::uint64_t> bits(values.size());
    std::memcpy(bits.data(), values.data(), values.size() * sizeof(double));
    return bits;
}

TEST(SharedLibrary, LoadsByNameAndReads) {
    const read_fn reader = loaded_reader();
    ASSERT_NE(reader, nullptr);
    // Three fields on four lines make 12 slots, grouped by field. The fill of -1 is also what slot
    // 11 is expected to hold, so that slot passes if the call leaves it alone.
    double values[12];
    for (double &v : values) {
        v = -1;
    }
    ASSERT_EQ(reader(QUOR_SAMPLE_PATH, 1, 1, 1, 2, 2, values), ASCII_IMAGE_OK);
    const double planes[12] = {1, 2, 3, 4, 10, 20, 30, 40, 100, 200, 300, -1};
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(values[k], planes[k]) << "slot " << k;
    }
}

TEST(SharedLibrary, ClosesTheFileAfterEveryStatus) {
    const read_fn reader = loaded_reader();
    ASSERT_NE(reader, nullptr);
    const quor_test::temp_folder folder;
    struct file_case {
        std::string bytes;
        std::int32_t status;
    };
    // Each file is read as three fields on two lines. Lines with two of the three fields are still
    // expected to give OK, while a second line with only one gives MISSING_FIELD.
    const file_case cases[] = {
        {"1 2\n3 4\n", ASCII_IMAGE_OK},
        {"# only\n", ASCII_IMAGE_NO_DATA_LINE},
        {"1 2\n", ASCII_IMAGE_SHORT_FILE},
        {"1 2 3\n4\n", ASCII_IMAGE_MISSING_FIELD},
    };
    // Taken after the library is loaded, so that descriptors opened by loading cannot upset the
    // count.
    const int before = quor_test::open_descriptor_count();
    int index = 0;
    for (const file_case &c : cases) {
        const std::string path = folder.write("f" + std::to_string(index++), c.bytes);
        double values[6];
        EXPECT_EQ(reader(path.c_str(), 3, 0, 0, 2, 1, values), c.status) << c.bytes;
        EXPECT_EQ(quor_test::open_descriptor_count(), before) << "after status " << c.status;
    }
    double values[1];
    EXPECT_EQ(reader((folder.path() + "/missing").c_str(), 1, 0, 0, 1, 1, values), ASCII_IMAGE_OPEN_FAILED);
    EXPECT_EQ(reader(folder.path().c_str(), 1, 0, 0, 1, 1, values), ASCII_IMAGE_OPEN_FAILED);
    EXPECT_EQ(quor_test::open_descriptor_count(), before);
}

// Numbers whose rounding a wrong floating-point environment would change.
const char k_hard_numbers[] = "0.1 2.2250738585072011e-308 1.7976931348623159e308 9007199254740993 "
                              "4503599627370497.5 1e23 2.4703282292062328e-324 -1e-400 0.3 123456.789e-5 "
                              "-93.7 0.000001 9223372036854775809\n";
// Must equal the count of numbers in the text, since it is passed as the number of fields on the
// single line. One of them, 9007199254740993, lies halfway between two doubles: nearest gives
// ...992, upward ...994.
constexpr std::size_t k_hard_number_count = 13;

TEST(SharedLibrary, SameBitsUnderEveryRoundingMode) {
    const read_fn reader = loaded_reader();
    ASSERT_NE(reader, nullptr);
    const quor_test::temp_folder folder;
    const std::string path = folder.write("hard.txt", k_hard_numbers);
    // The C library's strtod rounds correctly in the default mode.
    std::vector<double> nearest;
    // strtod skips the blank before each number, and the loop ends because the line feed directly
    // follows the last one. Text that is not a number would leave `end` at `p` and the loop would
    // never advance.
    for (const char *p = k_hard_numbers; *p != '\n';) {
        char *end = nullptr;
        nearest.push_back(std::strtod(p, &end));
        p = end;
    }
    ASSERT_EQ(nearest.size(), k_hard_number_count);
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        // Exception flags are sticky, so those left by earlier arithmetic, strtod included, are
        // cleared to make `raised` show the call's own.
        std::feclearexcept(FE_ALL_EXCEPT);
        std::vector<double> values(k_hard_number_count);
        const std::int32_t status = reader(path.c_str(), k_hard_number_count, 0, 0, 1, 1, values.data());
        // Flags and mode are read before the default mode is restored, and the checks come last,
        // so that neither they nor their messages run under the altered mode.
        const int raised = std::fetestexcept(FE_ALL_EXCEPT);
        const int mode_after = std::fegetround();
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(status, ASCII_IMAGE_OK);
        EXPECT_EQ(raised, 0) << "rounding mode " << mode;
        EXPECT_EQ(mode_after, mode);
        EXPECT_EQ(bits_of(values), bits_of(nearest)) << "rounding mode " << mode;
    }
}

#if defined(__SSE2__) && defined(__x86_64__)
// The caller's whole SSE state comes back as it was: a flag it had raised,
// flush-to-zero and denormals-are-zero, its rounding mode, and an
// exception it unmasked, which a flag raised by the read would have turned
// into a trap.
TEST(SharedLibrary, CallerFloatStateComesBackWhole) {
    const read_fn reader = loaded_reader();
    ASSERT_NE(reader, nullptr);
    const quor_test::temp_folder folder;
    const std::string path = folder.write("hard.txt", k_hard_numbers);
    // Expected values come from the same reader in the default state; the rounding-mode test
    // compares that result with strtod.
    std::vector<double> nearest(k_hard_number_count);
    ASSERT_EQ(reader(path.c_str(), k_hard_number_count, 0, 0, 1, 1, nearest.data()), ASCII_IMAGE_OK);

    const unsigned int default_state = _mm_getcsr();
    constexpr unsigned int k_zero_divide_flag = 0x0004;
    constexpr unsigned int k_inexact_mask = 0x1000;
    constexpr unsigned int k_round_upward = 0x4000;
    constexpr unsigned int k_flush_to_zero = 0x8000;
    constexpr unsigned int k_denormals_are_zero = 0x0040;
    // Both rounding bits (0x6000) are cleared before upward is set, or a bit already there would
    // select another mode. From the usual default of 0x1F80 this gives 0xCFC4.
    const unsigned int caller_state = (default_state & ~k_inexact_mask & ~0x6000U) | k_zero_divide_flag |
                                      k_round_upward | k_flush_to_zero | k_denormals_are_zero;
    std::vector<double> values(k_hard_number_count);
    // Inexact results trap from here until the default state is restored, so `values` is allocated
    // beforehand and the checks wait until afterwards.
    _mm_setcsr(caller_state);
    const std::int32_t status = reader(path.c_str(), k_hard_number_count, 0, 0, 1, 1, values.data());
    const unsigned int state_after = _mm_getcsr();
    _mm_setcsr(default_state);
    EXPECT_EQ(status, ASCII_IMAGE_OK);
    EXPECT_EQ(state_after, caller_state) << std::hex << state_after;
    EXPECT_EQ(bits_of(values), bits_of(nearest));
}
#endif

TEST(SharedLibrary, ThreadsReadSharedAndPrivateFilesAtOnce) {
    const read_fn reader = loaded_reader();
    ASSERT_NE(reader, nullptr);
    const quor_test::temp_folder folder;
    const std::string shared = folder.write("shared.txt", "# shared\n1.5 2.5\n3.5 4.5\n");
    constexpr int k_threads = 8;
    std::vector<std::string> own(k_threads);
    for (int t = 0; t < k_threads; ++t) {
        std::string bytes = "# thread\r\n";
        // Field 0 repeats the thread's number and field 1 counts the lines, so a mix-up between
        // threads' files or buffers shows in the values.
        for (int line = 0; line < 500; ++line) {
            bytes += std::to_string(t) + "," + std::to_string(line) + "\r\n";
        }
        own[t] = folder.write("own" + std::to_string(t), bytes);
    }
    // Each thread adds only to its own element, so no lock is needed; the main thread reads the
    // counts after joining.
    std::vector<int> failures(k_threads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < k_threads; ++t) {
        // `t` is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                double pair[4];
                failures[t] += reader(shared.c_str(), 2, 0, 0, 2, 1, pair) != ASCII_IMAGE_OK || pair[0] != 1.5 ||
                               pair[1] != 3.5 || pair[2] != 2.5 || pair[3] != 4.5;
                std::vector<double> values(1000);
                // Slots 0 to 499 hold field 0, all equal to `t`, and slots 500 to 999 hold the
                // line numbers 0 to 499; the first and last of each group are checked.
                failures[t] += reader(own[t].c_str(), 1, 1, 0, 500, 1, values.data()) != ASCII_IMAGE_OK ||
                               values[0] != t || values[499] != t || values[500] != 0 || values[999] != 499;
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (int t = 0; t < k_threads; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    }
}

} // namespace
