// SPDX-License-Identifier: MIT
// Many threads calling at once, each in a loop, on files shared by all of
// them and on files of their own, of different shapes and outcomes. Every
// result is checked slot by slot against values known in advance; run under
// ThreadSanitizer by the tsan preset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "quor_ascii_image.h"
#include "support/image_files.h"

namespace {

// One call and what it must give. Values are small integers, halves and
// quarters, exact in any correct conversion.
struct expected_call {
    std::string path;
    std::int32_t fields;
    std::int32_t lines;
    std::int32_t status;
    std::vector<double> values; // untouched() where the slot must keep its value
};

// A file of `lines` data lines of `fields` fields (value of field j of line
// i: seed + i * 8 + j / 4), delimiters and line ends varying from line to
// line, lines padded to `width` bytes so that some cross the reader's blocks.
expected_call make_image(const quor_test::temp_folder &folder, const std::string &name, int seed, int fields, int lines,
                         std::size_t width) {
    static const char *const k_delimiters[] = {" ", ",", ";", ":", " ,", ";;", " : "};
    std::string bytes = "# image " + name + "\n* fields " + std::to_string(fields) + "\r\n";
    expected_call call{"", fields, lines, ASCII_IMAGE_OK, std::vector<double>(std::size_t(fields) * lines)};
    for (int i = 0; i < lines; ++i) {
        std::string line;
        for (int j = 0; j < fields; ++j) {
            const double value = seed + i * 8 + j / 4.0;
            call.values[std::size_t(j) * lines + i] = value;
            std::string text = std::to_string(value);
            text.erase(text.find_last_not_of('0') + 1); // "12.250000" -> "12.25"
            line += (j == 0 ? "" : k_delimiters[(i + j) % 7]) + text;
        }
        if (line.size() + 1 < width) {
            line += " " + std::string(width - line.size() - 2, 'p'); // an extra field, never taken
        }
        bytes += line + ((i + seed) % 3 == 0 ? "\r\n" : "\n");
    }
    call.path = folder.write(name, bytes);
    return call;
}

// The same file asked for more lines than it has: every line it has is
// stored, the rest stays untouched.
expected_call asked_for_more(const expected_call &image, int more) {
    expected_call call = image;
    call.lines = image.lines + more;
    call.status = ASCII_IMAGE_SHORT_FILE;
    call.values.assign(std::size_t(call.fields) * call.lines, quor_test::untouched());
    for (int j = 0; j < image.fields; ++j) {
        for (int i = 0; i < image.lines; ++i) {
            call.values[std::size_t(j) * call.lines + i] = image.values[std::size_t(j) * image.lines + i];
        }
    }
    return call;
}

bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Returns the number of calls that differed from their expectation.
int run_calls(const std::vector<expected_call> &calls, int rounds) {
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const expected_call &call : calls) {
            std::vector<double> values(call.values.size(), quor_test::untouched());
            const std::int32_t status =
                read_ascii_image(call.path.c_str(), call.fields, 0, 0, 1, call.lines, values.data());
            failures += status != call.status || !same_bits(values, call.values);
        }
    }
    return failures;
}

TEST(ManyThreads, SharedAndPrivateFilesGiveTheirExactResults) {
    const quor_test::temp_folder folder;
    std::vector<expected_call> shared;
    shared.push_back(make_image(folder, "shared_wide", 1000, 12, 300, 120));
    shared.push_back(make_image(folder, "shared_long_lines", 2000, 3, 40, 3900));
    shared.push_back(asked_for_more(shared[0], 7));
    // A missing field in line 2: lines 0 and 1 stored, line 2 up to the gap.
    const std::string missing = folder.write("shared_missing", "# m\n1 2 3\n4 5 6\n7\n8 9 10\n");
    const double u = quor_test::untouched();
    shared.push_back({missing, 3, 4, ASCII_IMAGE_MISSING_FIELD, {1, 4, 7, u, 2, 5, u, u, 3, 6, u, u}});
    shared.push_back({folder.path() + "/absent", 2, 2, ASCII_IMAGE_OPEN_FAILED, {u, u, u, u}});

    const int thread_count = std::max(16, static_cast<int>(std::thread::hardware_concurrency()));
    std::vector<std::vector<expected_call>> calls(thread_count, shared);
    for (int t = 0; t < thread_count; ++t) {
        const std::string name = "own_" + std::to_string(t);
        const expected_call own = make_image(folder, name, t * 100000, 1 + t % 6, 50 + 37 * t, 8 + (t * 611) % 3990);
        calls[t].push_back(own);
        calls[t].push_back(asked_for_more(own, 1 + t));
        std::rotate(calls[t].begin(), calls[t].begin() + t % calls[t].size(), calls[t].end());
    }
    std::vector<int> failures(thread_count, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&calls, &failures, t] { failures[t] = run_calls(calls[t], 20); });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (int t = 0; t < thread_count; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    }
    // The expectations themselves hold on this thread alone.
    EXPECT_EQ(run_calls(calls[0], 1), 0);
}

} // namespace
