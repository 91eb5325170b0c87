// SPDX-License-Identifier: MIT
#include "stream_format.h"

namespace {

using quor::format_guess;
using quor::stream_format;

struct signature {
    stream_format format;
    const char *bytes;
    std::size_t size;
};

// gzip: the magic, deflate as its method, then a flag byte whose three
// reserved bits are clear (checked below). bzip2: "BZh", the block size
// '1' to '9' (checked below), then the magic of a first block or, for an
// empty stream, of the stream's end.
constexpr signature k_signatures[] = {
    {stream_format::gzip, "\x1f\x8b\x08", 3},
    {stream_format::xz, "\xfd\x37\x7a\x58\x5a\x00", 6},
    {stream_format::zstd, "\x28\xb5\x2f\xfd", 4},
    {stream_format::bzip2, "BZh?\x31\x41\x59\x26\x53\x59", 10},
    {stream_format::bzip2, "BZh?\x17\x72\x45\x38\x50\x90", 10},
};

// Whether byte `at` of a content may be byte `at` of `known`, whose '?' in
// bzip2's fourth place stands for the block size.
bool matches(const signature &known, std::size_t at, unsigned char byte) {
    if (known.format == stream_format::bzip2 && at == 3) {
        return byte >= '1' && byte <= '9';
    }
    return byte == static_cast<unsigned char>(known.bytes[at]);
}

// gzip's byte after the signature is its flags, of which the top three bits
// are reserved: a text that happens to begin with the magic still reads as
// text unless these agree too.
constexpr std::size_t k_gzip_flags_at = 3;
constexpr unsigned char k_gzip_reserved_flags = 0xe0;

} // namespace

format_guess quor::guess_stream_format(const unsigned char *bytes, std::size_t size, bool ended) {
    bool open = false;
    for (const signature &known : k_signatures) {
        std::size_t at = 0;
        while (at < known.size && at < size && matches(known, at, bytes[at])) {
            ++at;
        }
        if (at == known.size) {
            if (known.format != stream_format::gzip) {
                return {known.format, true};
            }
            if (size <= k_gzip_flags_at) {
                open = true;
                continue;
            }
            if ((bytes[k_gzip_flags_at] & k_gzip_reserved_flags) == 0) {
                return {known.format, true};
            }
        } else if (at == size) {
            open = true;
        }
    }
    return {stream_format::plain, ended || !open};
}
