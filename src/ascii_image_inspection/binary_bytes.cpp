// SPDX-License-Identifier: MIT
// Whether a file is no text at all, by its first bytes.
#include "binary_bytes.h"

#include <cstring>

namespace quor::inspection {

namespace {

struct signature {
    const char *bytes;
    std::size_t length;
};

// Only the bytes before any carriage return or line feed: the line that
// holds them may have come through the text-mode translation.
constexpr signature k_signatures[] = {
    {"\x1F\x8B", 2},   // gzip
    {"PK\x03\x04", 4}, // zip
    {"PK\x05\x06", 4}, // an empty zip
    {"\xFD"
     "7zXZ\x00",
     6},                     // xz
    {"\x28\xB5\x2F\xFD", 4}, // zstd
    {"\x89HDF", 4},          // HDF5
    {"\x93NUMPY", 6},        // NumPy .npy
    {"\x89PNG", 4},          // PNG
    {"II*\x00", 4},          // TIFF, little-endian
    {"MM\x00*", 4},          // TIFF, big-endian
};

// bzip2: "BZh", the block size 1 to 9, then a block's or the end's magic.
bool has_bzip2_signature(const unsigned char *p, std::size_t length) {
    return length >= 10 && std::memcmp(p, "BZh", 3) == 0 && p[3] >= '1' && p[3] <= '9' &&
           (std::memcmp(p + 4, "1AY&SY", 6) == 0 || std::memcmp(p + 4, "\x17\x72\x45\x38\x50\x90", 6) == 0);
}

// A control byte that no text holds: all but tab, line feed, vertical tab,
// form feed and carriage return.
constexpr bool is_odd_control(unsigned char byte) {
    return (byte < 0x20 && (byte < '\t' || byte > '\r')) || byte == 0x7F;
}

// The UTF-8 continuation bytes a lead byte asks for; -1: no lead byte.
constexpr int continuations_of(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        return 1;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return 2;
    }
    return byte >= 0xF0 && byte <= 0xF4 ? 3 : -1;
}

} // namespace

bool has_binary_signature(const unsigned char *begin, std::size_t length) {
    for (const signature &known : k_signatures) {
        if (length >= known.length && std::memcmp(begin, known.bytes, known.length) == 0) {
            return true;
        }
    }
    return has_bzip2_signature(begin, length);
}

void add_to_sample(text_sample *sample, const unsigned char *begin, std::size_t length) {
    sample->bytes += length;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char byte = begin[i];
        const bool continuation = byte >= 0x80 && byte <= 0xBF;
        if (sample->continuations != 0) {
            if (continuation) {
                --sample->continuations;
                continue;
            }
            // The lead byte before was cut short.
            sample->continuations = 0;
            ++sample->odd;
        }
        if (byte < 0x80) {
            sample->odd += is_odd_control(byte) ? 1 : 0;
            continue;
        }
        const int due = continuations_of(byte);
        if (due < 0) {
            ++sample->odd;
        } else {
            sample->continuations = static_cast<std::uint32_t>(due);
        }
    }
}

bool looks_binary(const text_sample &sample) {
    // Random bytes hold about six in ten such bytes, text next to none; a
    // third tells them apart. Fewer than 16 bytes tell nothing.
    return sample.bytes >= 16 && 3 * sample.odd > sample.bytes;
}

} // namespace quor::inspection
