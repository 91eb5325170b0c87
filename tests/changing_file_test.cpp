// SPDX-License-Identifier: MIT
// Calls on a file that another process keeps changing: it truncates the
// file, appends to it, replaces it by a rename and moves it away and back,
// while threads of this process read it with counts of every kind, those
// no real array can have among them. Every call must end (a watchdog aborts
// the program if the readers hang), give one of the documented statuses and
// store nothing outside its array; the readers must leave no descriptor
// open. The file is made of digits, blanks, line feeds and header markers
// only, so a stored value is a whole number of zero or more. Half the calls
// read the file in parts by the parallel library's steps, which may also
// find that it changed (ASCII_IMAGE_FILE_CHANGED) and must store nothing
// outside the array either.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "quor_ascii_image.h"
#include "support/address_region.h"
#include "support/image_files.h"
#include "support/parallel_steps.h"

namespace {

constexpr auto k_reading_time = std::chrono::milliseconds(1500);
constexpr auto k_watchdog_time = std::chrono::seconds(60);

std::string random_lines(std::mt19937 &random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (random() % 10 == 0) {
            text += "# header\n";
            continue;
        }
        const int fields = static_cast<int>(random() % 5);
        for (int j = 0; j < fields; ++j) {
            text += std::to_string(random() % 1000) + (j + 1 < fields ? " " : "");
        }
        text += '\n';
    }
    return text;
}

// The other process: changes the file at `path` until it is killed.
[[noreturn]] void keep_changing(const std::string &path) {
    std::mt19937 random(static_cast<std::uint32_t>(getpid()));
    const std::string next = path + ".next";
    const std::string away = path + ".away";
    for (;;) {
        switch (random() % 5) {
        case 0: { // truncate, at times past the end (zero bytes)
            const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) {
                (void)ftruncate(fd, static_cast<off_t>(random() % 70000));
                close(fd);
            }
            break;
        }
        case 1:
        case 2: { // append, a few lines or a block's worth
            const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (fd >= 0) {
                quor_test::write_all(fd, random_lines(random, random() % 2 == 0 ? 3 : 3000));
                close(fd);
            }
            break;
        }
        case 3: { // replace by a new file
            const int fd = open(next.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0) {
                quor_test::write_all(fd, random_lines(random, static_cast<int>(random() % 4000)));
                close(fd);
                (void)rename(next.c_str(), path.c_str());
            }
            break;
        }
        default: // away and back
            if (rename(path.c_str(), away.c_str()) == 0) {
                usleep(50);
                (void)rename(away.c_str(), path.c_str());
            }
        }
    }
}

struct reader_counts {
    std::int32_t fields;
    std::int32_t lines;
    bool impossible; // no real array can have them: nothing may be stored
};

const reader_counts k_counts[] = {
    {3, 100, false}, {1, 20000, false}, {4, 3, false},   {0, 50, false},
    {2, -5, false},  {5, 1, false},     {2, 700, false}, {std::int32_t{1} << 24, std::int32_t{1} << 20, true},
};

bool is_whole_number(double value) { return value >= 0 && (std::isinf(value) || value == std::floor(value)); }

// One reader thread: calls until `stop`, counting the calls and any fault.
void read_until(const std::string &path, int seed, const std::atomic<bool> &stop, std::atomic<long> *calls,
                std::atomic<long> *faults) {
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    while (!stop.load()) {
        const reader_counts &c = k_counts[random() % (sizeof k_counts / sizeof k_counts[0])];
        const bool stores = c.fields > 0 && c.lines > 0 && !c.impossible;
        const std::size_t slots = stores ? static_cast<std::size_t>(c.fields) * c.lines : c.impossible ? 4 : 0;
        // An impossible count would store field j of line 0 at slot j * 2^20.
        const std::size_t guard = c.impossible ? std::size_t{8} * (std::size_t{1} << 20) * sizeof(double) : 0;
        quor_test::guarded_array array(slots, guard);
        if (!array.ok() || (c.impossible && !quor_test::beyond_user_addresses(
                                                array.values(), std::uint64_t{sizeof(double)} * c.fields * c.lines))) {
            continue;
        }
        array.fill(quor_test::untouched());
        const bool in_parts = random() % 2 == 0;
        const std::int32_t field_counts[3] = {c.fields, 0, 0};
        const std::int32_t extents[2] = {c.lines, 1};
        const std::int32_t status = in_parts
                                        ? quor_test::read_by_steps(path.c_str(), field_counts, extents, array.values(),
                                                                   1 + static_cast<int>(random() % 5), 2)
                                        : read_ascii_image(path.c_str(), c.fields, 0, 0, c.lines, 1, array.values());
        const bool documented = (status >= ASCII_IMAGE_MISSING_FIELD && status <= ASCII_IMAGE_OK) ||
                                (in_parts && status == ASCII_IMAGE_FILE_CHANGED);
        bool fault = !documented || !array.slack_untouched();
        for (std::size_t k = 0; k < slots; ++k) {
            const double value = array.values()[k];
            fault = fault || (c.impossible ? !quor_test::is_untouched(value)
                                           : !quor_test::is_untouched(value) && !is_whole_number(value));
        }
        if (fault) {
            std::fprintf(stderr, "fault: status %d with %d fields of %d lines\n", status, c.fields, c.lines);
            ++*faults;
        }
        ++*calls;
    }
}

TEST(ChangingFile, ReadersSeeOnlyDocumentedOutcomes) {
    const quor_test::temp_folder folder;
    std::mt19937 random(7);
    const std::string path = folder.write("image.txt", random_lines(random, 2000));
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        keep_changing(path);
    }

    // No call may hang: past the watchdog's time the program ends, failing.
    std::atomic<bool> finished{false};
    std::thread watchdog([&finished, writer] {
        const auto deadline = std::chrono::steady_clock::now() + k_watchdog_time;
        while (!finished.load()) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fputs("ChangingFile: readers still busy after the watchdog's time\n", stderr);
                kill(writer, SIGKILL);
                std::_Exit(2);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    const int descriptors = quor_test::open_descriptor_count();
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::atomic<long> faults{0};
    std::vector<std::thread> readers;
    for (int seed = 1; seed <= 4; ++seed) {
        readers.emplace_back(read_until, path, seed, std::cref(stop), &calls, &faults);
    }
    std::this_thread::sleep_for(k_reading_time);
    stop = true;
    for (std::thread &reader : readers) {
        reader.join();
    }
    finished = true;
    watchdog.join();
    kill(writer, SIGKILL);
    int writer_status = 0;
    waitpid(writer, &writer_status, 0);

    EXPECT_EQ(faults.load(), 0);
    EXPECT_GT(calls.load(), 100);
    EXPECT_EQ(quor_test::open_descriptor_count(), descriptors);
}

} // namespace
