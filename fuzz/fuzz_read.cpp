// SPDX-License-Identifier: MIT
// Fuzz target for the whole call: shape arguments from the first bytes of the
// input, the rest served as the file from memory (tests/support/
// memory_file_source.h), and the call's status and written slots compared
// with the reference model of the format (tests/support/format_model.h).
//
// Input layout:
//   byte 0      mode: bits 0-1 shape kind, bits 2-4 filler size, bits 5-7
//               the most bytes one read of the file returns
//   bytes 1-5   field counts and extents (small kinds), or an index into the
//               table of contract breaches (kind 3)
//   bytes 6..   the file, after a filler of header lines that moves it to a
//               block boundary of the reader
//
// What is checked, whatever the input: the status is one of the five codes
// and the model's; exactly the slots the model names receive a value, and it
// is no NaN; no slot outside them changes; the file is closed; the same
// call reading its runs indexed from the first one on (read_image.h) gives
// the same status and the same bits; the same bytes read in parts (1 to 16
// of them, on 1 to 8 threads, chosen by the input) give them too, and a
// block of their lines gives the slice of the whole read. The values array
// is allocated to its exact size, so that AddressSanitizer sees any write
// outside it.
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "parallel_read.h"
#include "part_steps.h"
#include "quor_ascii_image.h"
#include "read_image.h"
#include "support/format_model.h"
#include "support/memory_file_source.h"
#include "support/memory_range.h"

namespace {

constexpr std::int32_t k_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t k_min = std::numeric_limits<std::int32_t>::min();

// A NaN with a payload of its own: the library never stores a NaN, so a slot
// that still holds these bits was not written.
constexpr std::uint64_t k_canary = 0x7FF4DEADBEEFCAFEULL;

// A line of the most bytes has at most this many fields, so no call can
// write a slot of a field beyond these.
constexpr auto k_max_fields_in_line = static_cast<std::int64_t>((quor_model::k_line_limit + 1) / 2);

constexpr std::size_t k_header_size = 6;

struct shape {
    std::int32_t field_counts[3];
    std::int32_t extents[2];
    bool null_values;
};

// Shapes outside what the caller promises: sums and products beyond 32 bits
// or cancelling across them, zero and negative extents with huge partners.
// Each is chosen so that the slots it can reach fit a small array.
constexpr shape k_breaches[] = {
    {{k_max, 1, k_min + 2}, {1, 3}, false}, // 2 fields, the sum crossing 2^31 on the way
    {{k_max, k_max, k_max}, {2, 1}, false}, // 3 * (2^31 - 1) fields
    {{k_max, k_max, 2}, {1, 1}, false},     // 2^32 fields: 0 if it wrapped
    {{1, 0, 0}, {k_min, -1}, false},        // 2^31 lines
    {{1, 0, 0}, {65536, 65536}, false},     // 2^32 lines: 0 if it wrapped
    {{1, 0, 0}, {k_min, k_min}, false},     // 2^62 lines: no array that large
    {{k_max, k_max, k_max}, {k_max, k_max}, false},
    {{1 << 30, 0, 0}, {1 << 30, 1}, false}, // 2^60 slots: one too many to address
#if defined(__x86_64__)
    // Counts that carry the array past the heap's addresses (2^47 bytes).
    {{1 << 14, 0, 0}, {1 << 30, 1}, false},             // 2^44 slots
    {{1 << 16, 0, 0}, {-(1 << 15), -(1 << 15)}, false}, // 2^46 slots
    {{1 << 20, 0, 0}, {1 << 15, 1 << 15}, false},       // 2^50 slots
    {{1 << 29, 0, 0}, {1 << 30, 1}, false},             // 2^59 slots
#endif
    {{k_min, k_min, k_min}, {3, 2}, false}, // negative fields
    {{3, 1, 0}, {k_min, 0}, false},         // no lines
    {{k_min, k_max, 1}, {k_min, 1}, false}, // no fields, negative lines
    {{2, 0, 0}, {k_max, -1}, false},        // negative lines
    {{2, 1, 0}, {-3, -2}, false},           // 6 lines
    {{1, 1, 1}, {k_min, -1}, true},         // 2^31 lines, nothing to store into
    {{k_max, k_max, 2}, {k_max, 2}, true},
    {{1, 0, 0}, {1, 1}, true},
};

shape decode_shape(const std::uint8_t *data) {
    const unsigned kind = data[0] & 3U;
    if (kind == 3) {
        return k_breaches[data[1] % (sizeof k_breaches / sizeof k_breaches[0])];
    }
    // Small counts, zero and negative ones included: fields -2..5, extents -3..6.
    shape s{};
    for (int k = 0; k < 3; ++k) {
        s.field_counts[k] = static_cast<std::int32_t>(data[1 + k] % 8) - 2;
    }
    for (int k = 0; k < 2; ++k) {
        s.extents[k] = static_cast<std::int32_t>(data[4 + k] % 10) - 3;
    }
    s.null_values = kind == 2;
    return s;
}

// Header lines of `size` bytes in all, so that the fuzzed bytes start just
// before the end of the reader's first or second block. Whole lines only:
// the model skips them as the reader does, so the model reads the fuzzed
// bytes alone.
std::string make_filler(std::size_t size) {
    std::string text;
    for (std::size_t remaining = size; remaining > 0;) {
        const std::size_t length = remaining < 4000 ? remaining : 4000;
        text += "#" + std::string(length - 2, 'x') + "\n";
        remaining -= length;
    }
    return text;
}

std::string_view filler(unsigned index) {
    static const std::string k_fillers[] = {make_filler(32768 - 1), make_filler(32768 - 2), make_filler(32768 - 4095),
                                            make_filler(65536 - 3)};
    return index % 8 < 4 ? std::string_view() : std::string_view(k_fillers[index % 4]);
}

// Reads of the fuzzed bytes: most as large as asked for, short ones cut
// lines and line ends anywhere (the filler is read in whole blocks).
std::size_t read_limit(unsigned index) {
    constexpr std::size_t k_limits[] = {0, 0, 0, 0, 1, 7, 4097, 32767};
    return k_limits[index % 8];
}

[[noreturn]] void fail(const char *what, std::int64_t detail) {
    std::fprintf(stderr, "fuzz_read: %s (%" PRId64 ")\n", what, detail);
    std::abort();
}

// The most slots an array can have: on x86-64 the heap lies below 2^47, so
// 2^44 doubles reach past every address it can have.
#if defined(__x86_64__)
constexpr std::int64_t k_max_slots = (std::int64_t{1} << 44) - 1;
#else
constexpr std::int64_t k_max_slots = PTRDIFF_MAX / static_cast<std::int64_t>(sizeof(double));
#endif

// The slots a call with this shape may write, as an array of the exact size
// the caller owes (or, for counts far beyond any file, of every slot a file
// of `size` bytes can reach).
struct slot_array {
    std::size_t count;
    bool may_write; // false: the call must leave every slot alone
};

slot_array make_slot_array(std::int64_t fields, std::int64_t lines, std::size_t size) {
    const bool positive = fields > 0 && lines > 0;
    const bool in_range = fields <= INT32_MAX && lines <= INT32_MAX;
    if (!positive || !in_range || lines > k_max_slots / fields) {
        return {4, false};
    }
    if (fields * lines <= 65536) {
        return {static_cast<std::size_t>(fields * lines), true};
    }
    const std::int64_t reachable_fields = fields < k_max_fields_in_line ? fields : k_max_fields_in_line;
    if (lines <= 65536) {
        return {static_cast<std::size_t>(reachable_fields * lines), true};
    }
    // Far more lines than the file can hold: only plane 0 can be reached,
    // and of it only the slots of lines the file has (every line holds a byte).
    if (fields != 1) {
        fail("breach table shape needs a huge array", fields);
    }
    const auto line_bound = static_cast<std::int64_t>(size) + 1;
    return {static_cast<std::size_t>(line_bound < lines ? line_bound : lines), true};
}

// What a slot must hold after the call: k_canary (kept), k_some_number, or
// the bits of a known number.
constexpr std::uint64_t k_some_number = 0x7FF4DEADBEEF0001ULL;

// The call again, its runs read indexed from the first one on, where the
// exported call waits (read_image.h), so that small inputs take that road
// too: the same status as `status` and the same bits as `bits` in every slot.
void check_indexed_reading(const char *path, const shape &s, std::int32_t status, const std::uint64_t *bits,
                           std::size_t slot_count) {
    auto *values = static_cast<std::uint64_t *>(std::malloc(slot_count * sizeof(double)));
    std::fill(values, values + slot_count, k_canary);
    const std::int32_t indexed =
        quor::read_image(path, s.field_counts[0], s.field_counts[1], s.field_counts[2], s.extents[0], s.extents[1],
                         s.null_values ? nullptr : reinterpret_cast<double *>(values), 1);
    if (indexed != status) {
        fail("indexed reading gives another status", indexed);
    }
    for (std::size_t k = 0; k < slot_count; ++k) {
        if (values[k] != bits[k]) {
            fail("indexed reading stores other bits", static_cast<std::int64_t>(k));
        }
    }
    std::free(values);
}

// The threads a read in parts starts. Starting threads costs a
// sanitized process far more than reading a small input, so most inputs
// are read in parts on the calling thread alone, as where no thread can
// start (the parts' order of work is all that threads change, and the
// thread tests run under ThreadSanitizer); one input in 16 starts real ones.
bool refuse_thread(quor::worker_thread * /*thread*/, quor::thread_work /*work*/, void * /*context*/) { return false; }

quor::start_thread_function thread_starter(std::uint32_t choice) {
    return choice / 128 % 16 == 0 ? quor::start_worker_thread : refuse_thread;
}

// The same bytes, filler and all, read in parts: the same status and the
// same bits in every slot.
void check_parts(const std::string &file, const shape &s, std::uint32_t choice, std::int32_t status,
                 const std::uint64_t *bits, std::size_t slot_count) {
    quor_test::memory_range range{file, read_limit(choice), 0};
    const quor::random_access_file access = range.file();
    const quor::image_counts counts{{s.field_counts[0], s.field_counts[1], s.field_counts[2]},
                                    {s.extents[0], s.extents[1]}};
    const auto part_count = static_cast<std::int32_t>(choice % 16 + 1);
    const int threads = static_cast<int>(choice / 16 % 8 + 1);
    auto *values = static_cast<std::uint64_t *>(std::malloc(slot_count * sizeof(double)));
    std::fill(values, values + slot_count, k_canary);
    const std::int32_t parallel =
        quor::read_in_parts(access, file.size(), counts, s.null_values ? nullptr : reinterpret_cast<double *>(values),
                            threads, part_count, thread_starter(choice));
    if (parallel != status) {
        fail("the read in parts gives another status", parallel);
    }
    for (std::size_t k = 0; k < slot_count; ++k) {
        if (values[k] != bits[k]) {
            fail("the read in parts stores other bits", static_cast<std::int64_t>(k));
        }
    }
    std::free(values);
}

// A block of lines of a plan of the same bytes: the slice of the whole
// read's planes (`bits`, of a call that may store), and its status.
void check_block(const std::string &file, std::int64_t fields, std::int64_t lines, std::uint32_t choice,
                 std::int32_t status, const std::uint64_t *bits) {
    quor_test::memory_range range{file, 0, 0};
    const quor::random_access_file access = range.file();
    ascii_image_part parts[7];
    const auto part_count = static_cast<std::int32_t>(choice % 7 + 1);
    ascii_image_outcome outcome{};
    const std::int32_t planned = quor::plan_parts(access, file.size(), fields, lines, 2, parts, part_count, &outcome,
                                                  thread_starter(choice >> 1U));
    if (planned != status) {
        fail("the plan gives another status", planned);
    }
    if (planned == ASCII_IMAGE_NO_DATA_LINE) {
        return;
    }
    const std::int64_t first = (choice >> 3U) % (lines < 9 ? lines : 9);
    const auto count = static_cast<std::int32_t>((choice >> 7U) % 12 + 1);
    std::vector<std::uint64_t> block(static_cast<std::size_t>(fields * count), k_canary);
    const std::int32_t block_status =
        quor::read_block(access, parts, part_count, first, count, reinterpret_cast<double *>(block.data()));
    const std::int64_t stored = outcome.status == ASCII_IMAGE_MISSING_FIELD ? outcome.stop_line + 1 : outcome.stop_line;
    const bool reaches_failure =
        outcome.status == ASCII_IMAGE_MISSING_FIELD ? first + count > outcome.stop_line : first + count > stored;
    const std::int32_t failure = status == ASCII_IMAGE_OK ? ASCII_IMAGE_SHORT_FILE : status;
    if (block_status != (reaches_failure ? failure : ASCII_IMAGE_OK)) {
        fail("the block gives another status", block_status);
    }
    for (std::int64_t j = 0; j < fields; ++j) {
        for (std::int64_t i = 0; i < count; ++i) {
            const std::uint64_t wanted = first + i < lines ? bits[j * lines + first + i] : k_canary;
            if (block[static_cast<std::size_t>(j * count + i)] != wanted) {
                fail("the block stores other bits", j * count + i);
            }
        }
    }
}

bool is_nan(std::uint64_t bits) { return (bits & 0x7FF0000000000000ULL) == 0x7FF0000000000000ULL && (bits << 12) != 0; }

void check_one_call(const std::uint8_t *data, std::size_t size) {
    if (size < k_header_size) {
        return;
    }
    const shape s = decode_shape(data);
    const std::string_view contents(reinterpret_cast<const char *>(data) + k_header_size, size - k_header_size);
    const char *const path = "image.txt";
    quor_test::serve_memory_file({path, {filler(data[0] >> 2U), contents}, read_limit(data[0] >> 5U)});

    const std::int64_t fields = std::int64_t{s.field_counts[0]} + s.field_counts[1] + s.field_counts[2];
    const std::int64_t lines = std::int64_t{s.extents[0]} * s.extents[1];
    // Without an array the call stores nothing; a small one stands in for
    // the comparison below.
    const slot_array slots = s.null_values ? slot_array{4, false} : make_slot_array(fields, lines, contents.size());
    // The array as one heap block of exactly its size, for AddressSanitizer.
    const std::size_t slot_count = slots.count;
    auto *values = static_cast<std::uint64_t *>(std::malloc(slot_count * sizeof(double)));
    std::fill(values, values + slot_count, k_canary);

    const std::int32_t status =
        read_ascii_image(path, s.field_counts[0], s.field_counts[1], s.field_counts[2], s.extents[0], s.extents[1],
                         s.null_values ? nullptr : reinterpret_cast<double *>(values));
    if (quor_test::memory_files_open() != 0) {
        fail("file left open after status", status);
    }
    if (status < ASCII_IMAGE_MISSING_FIELD || status > ASCII_IMAGE_OK) {
        fail("status out of range", status);
    }
    const quor_model::model_result expected = quor_model::model_read(contents, fields, lines);
    if (status != expected.status) {
        std::fprintf(stderr, "fuzz_read: model says %d\n", expected.status);
        fail("status differs from the model", status);
    }

    // Kept across calls, so that a call allocates no more than it must.
    static std::vector<std::uint64_t> wanted;
    wanted.assign(slot_count, k_canary);
    if (slots.may_write) {
        for (const quor_model::model_field &f : expected.fields) {
            const std::string_view text = expected.text_of(f);
            if (!quor_model::starts_with_number(text)) {
                continue;
            }
            const std::int64_t index = f.field * lines + f.line;
            if (index < 0 || static_cast<std::uint64_t>(index) >= slot_count) {
                fail("model names a slot outside the array", index);
            }
            // The value of a plain integer is known (quor_model::plain_integer_value).
            double value = 0;
            std::uint64_t &slot = wanted[static_cast<std::size_t>(index)];
            slot = k_some_number;
            if (quor_model::plain_integer_value(text, &value)) {
                std::memcpy(&slot, &value, sizeof slot);
            }
        }
    }
    for (std::size_t k = 0; k < slot_count; ++k) {
        const std::uint64_t bits = values[k];
        const bool changed = bits != k_canary;
        if (changed != (wanted[k] != k_canary)) {
            fail(changed ? "slot written that must keep its value" : "slot not written that should hold a value",
                 static_cast<std::int64_t>(k));
        }
        if (changed && is_nan(bits)) {
            fail("NaN stored", static_cast<std::int64_t>(k));
        }
        if (changed && wanted[k] != k_some_number && bits != wanted[k]) {
            fail("plain integer stored with another value", static_cast<std::int64_t>(k));
        }
    }
    check_indexed_reading(path, s, status, values, slot_count);
    const std::string_view fill = filler(data[0] >> 2U);
    std::string file(fill);
    file += contents;
    const std::uint32_t choice = data[1] * 131U + data[4] * 7U + static_cast<std::uint32_t>(size);
    check_parts(file, s, choice, status, values, slot_count);
    // Blocks of the small shapes whose whole array is there to slice.
    if (slots.may_write && fields * lines == static_cast<std::int64_t>(slot_count)) {
        check_block(file, fields, lines, choice, status, values);
    }
    std::free(values);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    check_one_call(data, size);
    return 0;
}
