// SPDX-License-Identifier: MIT
// Whether a file is no text at all: a compressed or binary format is known
// by its first bytes (gzip, zip, bzip2, xz, zstd, HDF5, NumPy's .npy, PNG,
// TIFF), any other by the share of its first bytes that no text holds
// (control bytes but white space, bytes that break UTF-8). What the reader
// makes of such a file says nothing of it, so the inspection names it and
// nothing else.
#ifndef QUOR_ASCII_IMAGE_INSPECTION_BINARY_BYTES_H
#define QUOR_ASCII_IMAGE_INSPECTION_BINARY_BYTES_H

#include <cstddef>
#include <cstdint>

namespace quor::inspection {

// The first bytes looked at.
inline constexpr std::size_t k_text_sample_size = 4096;

struct text_sample {
    std::uint64_t bytes = 0;
    std::uint64_t odd = 0;           // bytes no text holds
    std::uint32_t continuations = 0; // UTF-8 continuation bytes still due
};

// Whether [begin, begin + length), the file's first bytes, start as a
// compressed or binary format does.
bool has_binary_signature(const unsigned char *begin, std::size_t length);

// Adds [begin, begin + length) to the sample.
void add_to_sample(text_sample *sample, const unsigned char *begin, std::size_t length);

// Whether the sample is mostly bytes that no text holds (a sample too small
// to tell is text).
bool looks_binary(const text_sample &sample);

} // namespace quor::inspection

#endif
