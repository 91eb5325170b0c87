# SPDX-License-Identifier: MIT
# The sources library's sources, for its CMakeLists.txt and for the fuzz
# target that builds them with its own instrumentation:
# - quor_sources_decoding: the signatures, the decompressors and the
#   decoded source over them, and its worker that decodes ahead;
# - quor_sources_decoding_without_decompressors: the same with decoders
#   that decode nothing, for a build without the four libraries;
# - quor_sources_entries: the exported calls.
set(quor_sources_dir ${CMAKE_CURRENT_LIST_DIR})
set(quor_sources_decoded_source
  ${quor_sources_dir}/stream_format.cpp
  ${quor_sources_dir}/decoded_source.cpp
  ${quor_sources_dir}/decode_ahead.cpp)
set(quor_sources_decoding
  ${quor_sources_decoded_source}
  ${quor_sources_dir}/gzip_decoder.cpp
  ${quor_sources_dir}/zstd_decoder.cpp
  ${quor_sources_dir}/xz_decoder.cpp
  ${quor_sources_dir}/bzip2_decoder.cpp)
set(quor_sources_decoding_without_decompressors
  ${quor_sources_decoded_source}
  ${quor_sources_dir}/missing_decoders.cpp)
set(quor_sources_entries ${quor_sources_dir}/source_entries.cpp)
