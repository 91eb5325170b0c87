// SPDX-License-Identifier: MIT
// How a source's content is stored, told by its first bytes: the signature
// of a gzip, xz, zstd or bzip2 stream, or none (plain text). Only the bytes
// count, never a file name.
#ifndef QUOR_ASCII_IMAGE_SOURCES_STREAM_FORMAT_H
#define QUOR_ASCII_IMAGE_SOURCES_STREAM_FORMAT_H

#include <cstddef>
#include <cstdint>

namespace quor {

// The values of the public header's ASCII_IMAGE_PLAIN_TEXT and following.
enum class stream_format : std::uint8_t { plain, gzip, xz, zstd, bzip2 };

// The most bytes a signature takes.
inline constexpr std::size_t k_signature_size = 10;

struct format_guess {
    stream_format format;
    bool decided; // false: `bytes` begin a signature that more bytes may complete
};

// The format of a content that begins with `bytes`; with `ended`, no more
// bytes follow, so the guess is always decided.
format_guess guess_stream_format(const unsigned char *bytes, std::size_t size, bool ended);

} // namespace quor

#endif
