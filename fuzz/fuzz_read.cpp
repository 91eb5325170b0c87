// SPDX-License-Identifier: MIT
// Fuzz target for the whole call: shape arguments from the first bytes of the
// input, the rest written to a file, and the call's status and written slots
// compared with the reference model of the format (tests/support/format_model.h).
//
// Input layout:
//   byte 0      mode: bits 0-1 shape kind, bits 2-4 filler size
//   bytes 1-5   field counts and extents (small kinds), or an index into the
//               table of contract breaches (kind 3)
//   bytes 6..   the file, after a filler of header lines that moves it to a
//               block boundary of the reader
//
// What is checked, whatever the input: the status is one of the five codes
// and the model's; exactly the slots the model names receive a value, and it
// is no NaN; no slot outside them changes; no descriptor is left open. The
// values array is allocated to its exact size, so that AddressSanitizer sees
// any write outside it.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "quor_ascii_image.h"
#include "support/format_model.h"

namespace {

constexpr std::int32_t k_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t k_min = std::numeric_limits<std::int32_t>::min();

// A NaN with a payload of its own: the library never stores a NaN, so a slot
// that still holds these bits was not written.
constexpr std::uint64_t k_canary = 0x7FF4DEADBEEFCAFEULL;

// A line of 4095 bytes has at most 2048 fields, so no call can write a slot
// of a field beyond these.
constexpr std::int64_t k_max_fields_in_line = 2048;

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
// before the end of the reader's first or second block.
std::string filler(unsigned index) {
    constexpr std::size_t k_sizes[] = {0, 0, 0, 0, 32768 - 1, 32768 - 2, 32768 - 4095, 65536 - 3};
    std::size_t remaining = k_sizes[index % 8];
    std::string text;
    while (remaining > 0) {
        const std::size_t length = remaining < 4000 ? remaining : 4000;
        text += length == 1 ? std::string("#") : "#" + std::string(length - 2, 'x') + "\n";
        remaining -= length;
    }
    return text;
}

const std::string &scratch_path() {
    static const std::string path = [] {
        // In memory where there is a tmpfs for it: the file is rewritten for
        // every input.
        const char *folder = std::getenv("TMPDIR");
        if (folder == nullptr || *folder == 0) {
            folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        }
        std::string name = std::string(folder) + "/quor_fuzz_read." + std::to_string(static_cast<long>(getpid()));
        std::atexit([] { unlink(scratch_path().c_str()); });
        return name;
    }();
    return path;
}

void write_file(const std::string &path, const std::string &contents) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(path.c_str());
        std::abort();
    }
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t count = write(fd, contents.data() + done, contents.size() - done);
        if (count <= 0) {
            std::perror(path.c_str());
            std::abort();
        }
        done += static_cast<std::size_t>(count);
    }
    close(fd);
}

int open_descriptors() {
    DIR *folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        return -1;
    }
    int count = 0;
    while (readdir(folder) != nullptr) {
        ++count;
    }
    closedir(folder);
    return count;
}

[[noreturn]] void fail(const char *what, std::int64_t detail) {
    std::fprintf(stderr, "fuzz_read: %s (%" PRId64 ")\n", what, detail);
    std::abort();
}

// The slots a call with this shape may write, as an array of the exact size
// the caller owes (or, for counts far beyond any file, of every slot a file
// of `size` bytes can reach).
struct slot_array {
    std::vector<std::uint64_t> bits; // the doubles, handled as bits only
    bool may_write;                  // false: the call must leave every slot alone
};

slot_array make_slot_array(std::int64_t fields, std::int64_t lines, std::size_t size) {
    constexpr std::int64_t k_max_slots = PTRDIFF_MAX / static_cast<std::int64_t>(sizeof(double));
    const bool positive = fields > 0 && lines > 0;
    const bool in_range = fields <= INT32_MAX && lines <= INT32_MAX;
    if (!positive || !in_range || lines > k_max_slots / fields) {
        return {std::vector<std::uint64_t>(4, k_canary), false};
    }
    if (fields * lines <= 65536) {
        return {std::vector<std::uint64_t>(static_cast<std::size_t>(fields * lines), k_canary), true};
    }
    const std::int64_t reachable_fields = fields < k_max_fields_in_line ? fields : k_max_fields_in_line;
    if (lines <= 65536) {
        return {std::vector<std::uint64_t>(static_cast<std::size_t>(reachable_fields * lines), k_canary), true};
    }
    // Far more lines than the file can hold: only plane 0 can be reached,
    // and of it only the slots of lines the file has (every line holds a byte).
    if (fields != 1) {
        fail("breach table shape needs a huge array", fields);
    }
    const auto line_bound = static_cast<std::int64_t>(size) + 1;
    return {std::vector<std::uint64_t>(static_cast<std::size_t>(line_bound < lines ? line_bound : lines), k_canary),
            true};
}

bool is_nan(std::uint64_t bits) { return (bits & 0x7FF0000000000000ULL) == 0x7FF0000000000000ULL && (bits << 12) != 0; }

void check_one_call(const std::uint8_t *data, std::size_t size) {
    if (size < k_header_size) {
        return;
    }
    const shape s = decode_shape(data);
    const std::string contents =
        filler(data[0] >> 2U) + std::string(reinterpret_cast<const char *>(data) + k_header_size, size - k_header_size);
    const std::string &path = scratch_path();
    write_file(path, contents);

    const std::int64_t fields = std::int64_t{s.field_counts[0]} + s.field_counts[1] + s.field_counts[2];
    const std::int64_t lines = std::int64_t{s.extents[0]} * s.extents[1];
    // Without an array the call stores nothing; a small one stands in for
    // the comparison below.
    slot_array slots = s.null_values ? slot_array{std::vector<std::uint64_t>(4, k_canary), false}
                                     : make_slot_array(fields, lines, contents.size());
    // The array as one heap block of exactly its size, for AddressSanitizer.
    const std::size_t slot_count = slots.bits.size();
    auto *values = static_cast<double *>(std::malloc(slot_count * sizeof(double)));
    std::memcpy(values, slots.bits.data(), slot_count * sizeof(double));

    const int descriptors_before = open_descriptors();
    const std::int32_t status = read_ascii_image(path.c_str(), s.field_counts[0], s.field_counts[1], s.field_counts[2],
                                                 s.extents[0], s.extents[1], s.null_values ? nullptr : values);
    if (open_descriptors() != descriptors_before) {
        fail("descriptor left open after status", status);
    }
    if (status < ASCII_IMAGE_MISSING_FIELD || status > ASCII_IMAGE_OK) {
        fail("status out of range", status);
    }
    const quor_model::model_result expected = quor_model::model_read(contents, fields, lines);
    if (status != expected.status) {
        std::fprintf(stderr, "fuzz_read: model says %d\n", expected.status);
        fail("status differs from the model", status);
    }

    std::vector<bool> should_change(slot_count, false);
    // The value of a plain integer is known (quor_model::plain_integer_value).
    std::vector<bool> known(slot_count, false);
    std::vector<double> known_values(slot_count, 0);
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
            const auto k = static_cast<std::size_t>(index);
            should_change[k] = true;
            double value = 0;
            known[k] = quor_model::plain_integer_value(text, &value);
            known_values[k] = value;
        }
    }
    std::memcpy(slots.bits.data(), values, slot_count * sizeof(double));
    std::free(values);
    for (std::size_t k = 0; k < slot_count; ++k) {
        const bool changed = slots.bits[k] != k_canary;
        if (changed != should_change[k]) {
            fail(changed ? "slot written that must keep its value" : "slot not written that should hold a value",
                 static_cast<std::int64_t>(k));
        }
        if (changed && is_nan(slots.bits[k])) {
            fail("NaN stored", static_cast<std::int64_t>(k));
        }
        if (changed && known[k]) {
            std::uint64_t expected_bits = 0;
            std::memcpy(&expected_bits, &known_values[k], sizeof expected_bits);
            if (slots.bits[k] != expected_bits) {
                fail("plain integer stored with another value", static_cast<std::int64_t>(k));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    check_one_call(data, size);
    return 0;
}
