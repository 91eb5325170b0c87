// SPDX-License-Identifier: MIT
// Test support: bytes compressed in one of the formats the sources library
// reads, by the same libraries it links, so that a test or fuzz target can
// hold any text's compressed read to its plain read.
#ifndef QUOR_TESTS_COMPRESSED_TEXT_H
#define QUOR_TESTS_COMPRESSED_TEXT_H

#include <string>

namespace quor_test {

enum class compression { gzip, xz, zstd, bzip2 };

inline constexpr compression k_compressions[] = {compression::gzip, compression::xz, compression::zstd,
                                                 compression::bzip2};

const char *compression_name(compression format);

// `text` as one stream (one gzip member, zstd frame, xz or bzip2 stream).
std::string compress(compression format, const std::string &text);

} // namespace quor_test

#endif
