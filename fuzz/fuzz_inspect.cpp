// SPDX-License-Identifier: MIT
// Fuzz target for the inspection library: the input is a file, inspected
// through the library's C interface, and the inspection held to itself and
// to the read of the same file.
//
// What is checked, whatever the input:
// - the counts add up: lines = header + data + trailing lines, no more
//   fields without a number than fields, numbers = read + left out;
// - the mistakes are listed in line order (of two on a line, by kind), each
//   on a line of the file; a file that is no text lists that alone;
// - the word road and the line road find the same facts;
// - nothing to read names no blocking mistake; reads all names none, and a
//   read with the suggested counts returns OK and stores exactly `numbers`
//   numbers; any suggested counts read OK;
// - locate_ascii_image_failure gives the status read_ascii_image gives,
//   for the suggested counts and for counts taken from the input's first
//   bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "image_inspection.h"
#include "quor_ascii_image.h"
#include "quor_ascii_image_inspection.h"

namespace {

// A NaN the library never stores: a slot that still holds it was not
// written.
constexpr std::uint64_t k_canary = 0x7FF4DEADBEEFCAFEULL;

// Larger inputs add no case the fuzzer would not find in smaller ones, and
// keep the reads' arrays small.
constexpr std::size_t k_max_input = 1 << 16;

void check(bool holds, const char *what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz_inspect: %s\n", what);
        std::abort();
    }
}

// The input as a file of its own, removed again at the end.
class input_file {
  public:
    input_file(const std::uint8_t *data, std::size_t size)
        : path_("fuzz_inspect_" + std::to_string(static_cast<long>(getpid())) + ".txt") {
        std::FILE *const file = std::fopen(path_.c_str(), "wb");
        check(file != nullptr && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0,
              "cannot write the input file");
    }
    ~input_file() { std::remove(path_.c_str()); }
    input_file(const input_file &) = delete;
    input_file &operator=(const input_file &) = delete;
    const char *path() const { return path_.c_str(); }

  private:
    std::string path_;
};

struct read_outcome {
    std::int32_t status;
    std::uint64_t stored;
};

// A read of `fields` fields from each of `lines` data lines: its status and
// the slots it wrote.
read_outcome read_with(const char *path, std::int32_t fields, std::int32_t lines) {
    const auto slots = static_cast<std::size_t>(fields > 0 && lines > 0 ? std::int64_t{fields} * lines : 1);
    std::vector<std::uint64_t> values(slots, k_canary);
    read_outcome outcome{read_ascii_image(path, fields, 0, 0, lines, 1, reinterpret_cast<double *>(values.data())), 0};
    for (const std::uint64_t value : values) {
        outcome.stored += value != k_canary ? 1 : 0;
    }
    return outcome;
}

void check_counts_add_up(const ascii_image_inspection &facts) {
    check(facts.lines == facts.header_lines + facts.data_lines + facts.trailing_lines, "lines do not add up");
    check(facts.fields_without_number <= facts.fields, "more fields without a number than fields");
    check(facts.numbers_read + facts.numbers_left_out == facts.numbers, "numbers read and left out do not add up");
    check(facts.mistake_count <= ASCII_IMAGE_INSPECTION_MISTAKE_CAPACITY, "more mistakes than the list holds");
    for (std::uint32_t k = 0; k < facts.mistake_count; ++k) {
        const ascii_image_mistake &mistake = facts.mistakes[k];
        check(mistake.lines >= 1 && mistake.first_line >= 1 && mistake.first_line <= facts.lines + 1,
              "a mistake on no line of the file");
        check(std::strcmp(ascii_image_mistake_name(mistake.kind), "") != 0, "a mistake of no known kind");
        if (k > 0) {
            const ascii_image_mistake &before = facts.mistakes[k - 1];
            check(before.first_line < mistake.first_line ||
                      (before.first_line == mistake.first_line && before.kind < mistake.kind),
                  "mistakes out of line order");
        }
        check(mistake.kind != ASCII_IMAGE_MISTAKE_NOT_TEXT || facts.mistake_count == 1,
              "a file that is no text lists more than that");
    }
}

// The internal facts of both roads, member by member.
void check_roads_agree(const char *path) {
    quor::image_inspection indexed{};
    quor::image_inspection by_lines{};
    check(quor::inspect_image(path, &indexed, true) && quor::inspect_image(path, &by_lines, false),
          "an inspection failed");
    const auto same = [](const quor::image_inspection &a, const quor::image_inspection &b) {
        bool equal = a.lines == b.lines && a.header_lines == b.header_lines && a.first_data_line == b.first_data_line &&
                     a.data_lines == b.data_lines && a.trailing_lines == b.trailing_lines && a.fields == b.fields &&
                     a.fields_without_number == b.fields_without_number;
        for (std::size_t kind = 0; kind < quor::k_mistake_kinds; ++kind) {
            equal = equal && a.mistakes[kind].first_line == b.mistakes[kind].first_line &&
                    a.mistakes[kind].lines == b.mistakes[kind].lines;
        }
        const quor::advice_facts &x = a.advice;
        const quor::advice_facts &y = b.advice;
        return equal && x.advice == y.advice && x.blocking_kind == y.blocking_kind &&
               x.blocking_line == y.blocking_line && x.fields_per_line == y.fields_per_line &&
               x.data_line_count == y.data_line_count && x.numbers == y.numbers && x.numbers_read == y.numbers_read &&
               x.left_out_from_line == y.left_out_from_line;
    };
    check(same(indexed, by_lines), "the word road and the line road disagree");
}

void check_advice(const char *path, const ascii_image_inspection &facts) {
    if (facts.advice == ASCII_IMAGE_ADVICE_NOTHING_TO_READ) {
        check(facts.blocking_kind == 0 && facts.blocking_line == 0, "nothing to read names a blocking mistake");
    }
    if (facts.suggested_fields_per_line == 0) {
        return;
    }
    const auto fields = static_cast<std::int32_t>(facts.suggested_fields_per_line);
    const auto lines = static_cast<std::int32_t>(facts.suggested_data_line_count);
    const read_outcome read = read_with(path, fields, lines);
    check(read.status == ASCII_IMAGE_OK, "the suggested counts do not read");
    if (facts.advice == ASCII_IMAGE_ADVICE_READS_ALL) {
        check(facts.blocking_kind == 0 && facts.mistake_count <= 1, "reads all beside a blocking mistake");
        check(read.stored == facts.numbers, "reads all, but stores another count of numbers");
    }
}

// The status a read returns, as the inspection locates it.
void check_failure_located(const char *path, std::int32_t fields, std::int32_t lines) {
    ascii_image_failure failure{};
    failure.struct_size = sizeof failure;
    check(locate_ascii_image_failure(path, fields, lines, &failure) == ASCII_IMAGE_INSPECTION_OK,
          "locating a failure failed on a file that opens");
    check(failure.status == read_with(path, fields, lines).status, "the located status is not the read's");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > k_max_input) {
        return 0;
    }
    const input_file input(data, size);
    ascii_image_inspection facts{};
    facts.struct_size = sizeof facts;
    check(inspect_ascii_image(input.path(), &facts) == ASCII_IMAGE_INSPECTION_OK, "a file that opens is not inspected");
    check_counts_add_up(facts);
    check_roads_agree(input.path());
    check_advice(input.path(), facts);
    if (facts.suggested_fields_per_line != 0) {
        check_failure_located(input.path(), static_cast<std::int32_t>(facts.suggested_fields_per_line),
                              static_cast<std::int32_t>(facts.suggested_data_line_count));
    }
    if (size >= 2) {
        check_failure_located(input.path(), 1 + data[0] % 8, 1 + data[1] % 16);
    }
    return 0;
}
