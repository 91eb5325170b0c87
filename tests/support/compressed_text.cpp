// SPDX-License-Identifier: MIT
#include "compressed_text.h"

#include <bzlib.h>
#include <isa-l/igzip_lib.h>
#include <lzma.h>
#include <zstd.h>

#include <cstdint>
#include <stdexcept>

namespace {

// Compresses a whole text in memory, with one library per format, and compress() picks the
// function. Each function allocates its output with room to spare, encodes, then cuts the string
// to the bytes written; a library failure becomes std::runtime_error. Only gzip loops, until its
// stream reaches the end state, and it throws if the output fills up first.
std::string gzip(const std::string &text) {
    std::string out(text.size() + text.size() / 8 + 1024, '\0');
    isal_zstream stream{};
    isal_deflate_init(&stream);
    stream.gzip_flag = IGZIP_GZIP;
    stream.end_of_stream = 1;
    stream.next_in = reinterpret_cast<std::uint8_t *>(const_cast<char *>(text.data()));
    stream.avail_in = static_cast<std::uint32_t>(text.size());
    stream.next_out = reinterpret_cast<std::uint8_t *>(out.data());
    stream.avail_out = static_cast<std::uint32_t>(out.size());
    while (stream.internal_state.state != ZSTATE_END) {
        if (isal_deflate(&stream) != COMP_OK || (stream.avail_out == 0 && stream.internal_state.state != ZSTATE_END)) {
            throw std::runtime_error("gzip compression failed");
        }
    }
    out.resize(stream.total_out);
    return out;
}

std::string xz(const std::string &text) {
    std::string out(lzma_stream_buffer_bound(text.size()), '\0');
    // The encoder takes this as its write position, so it must start at 0; afterwards it is the
    // compressed length.
    std::size_t size = 0;
    if (lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t *>(text.data()),
                                text.size(), reinterpret_cast<std::uint8_t *>(out.data()), &size,
                                out.size()) != LZMA_OK) {
        throw std::runtime_error("xz compression failed");
    }
    out.resize(size);
    return out;
}

std::string zstd(const std::string &text) {
    std::string out(ZSTD_compressBound(text.size()), '\0');
    const std::size_t size = ZSTD_compress(out.data(), out.size(), text.data(), text.size(), 3);
    // The return value is either a length or an error code, so it must be tested before it is used
    // to resize.
    if (ZSTD_isError(size) != 0) {
        throw std::runtime_error("zstd compression failed");
    }
    out.resize(size);
    return out;
}

std::string bzip2(const std::string &text) {
    // 1000 bytes of text get 1000 + 10 + 1024 = 2034 bytes of room.
    std::string out(text.size() + text.size() / 100 + 1024, '\0');
    // Passed in as the capacity and overwritten with the compressed length. Both lengths are
    // unsigned here, so the text must fit that type.
    auto size = static_cast<unsigned>(out.size());
    if (BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char *>(text.data()), static_cast<unsigned>(text.size()),
                                 1, 0, 0) != BZ_OK) {
        throw std::runtime_error("bzip2 compression failed");
    }
    out.resize(size);
    return out;
}

} // namespace

const char *quor_test::compression_name(compression format) {
    switch (format) {
    case compression::gzip:
        return "gzip";
    case compression::xz:
        return "xz";
    case compression::zstd:
        return "zstd";
    case compression::bzip2:
        return "bzip2";
    }
    // Reached only for a value outside the enumerators above; with no default label, compilers can
    // warn when a new one is not handled.
    return "";
}

std::string quor_test::compress(compression format, const std::string &text) {
    switch (format) {
    case compression::gzip:
        return gzip(text);
    case compression::xz:
        return xz(text);
    case compression::zstd:
        return zstd(text);
    case compression::bzip2:
        return bzip2(text);
    }
    // As in compression_name, a value outside the cases gives an empty string rather than an
    // exception.
    return {};
}
