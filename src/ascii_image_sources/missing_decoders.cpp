// SPDX-License-Identifier: MIT
// The decoders of a build without the decompression libraries (the
// QUOR_SOURCES_DECOMPRESSORS=OFF build, for packages that cannot ship
// them): each opens, decodes nothing and says so, so that a compressed
// source ends at its first byte with a status of its own rather than being
// read as text.
#include "stream_decoder.h"

namespace {

using quor::decode_buffers;
using quor::decode_status;

decode_status refuse_to_decode(void * /*state*/, decode_buffers * /*buffers*/) { return decode_status::unsupported; }

void close_nothing(void * /*state*/) {}

bool open_missing_decoder(quor::stream_decoder *decoder) {
    *decoder = quor::stream_decoder{nullptr, refuse_to_decode, close_nothing};
    return true;
}

} // namespace

bool quor::open_gzip_decoder(stream_decoder *decoder) { return open_missing_decoder(decoder); }
bool quor::open_zstd_decoder(stream_decoder *decoder) { return open_missing_decoder(decoder); }
bool quor::open_xz_decoder(stream_decoder *decoder) { return open_missing_decoder(decoder); }
bool quor::open_bzip2_decoder(stream_decoder *decoder) { return open_missing_decoder(decoder); }
