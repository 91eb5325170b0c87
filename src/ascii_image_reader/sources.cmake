# SPDX-License-Identifier: MIT
# The reader's sources, in three lists, for src/CMakeLists.txt and for the
# fuzz targets that build the reader with their own instrumentation:
# - quor_reader_sources: every unit of the read but the file layer and the
#   export, which a module beside the reader is built from;
# - quor_reader_file_layer: the platform's file layer (platform/file_source.h);
# - quor_reader_export: the exported call, read_ascii_image.
set(quor_reader_dir ${CMAKE_CURRENT_LIST_DIR})
set(quor_reader_sources
  ${quor_reader_dir}/exact/exact_decimal.cpp
  ${quor_reader_dir}/number/convert_field.cpp
  ${quor_reader_dir}/text/line_reader.cpp
  ${quor_reader_dir}/lines/data_lines.cpp
  ${quor_reader_dir}/read_image.cpp)
if(WIN32)
  set(quor_reader_file_layer ${quor_reader_dir}/platform/file_source_win32.cpp)
else()
  set(quor_reader_file_layer ${quor_reader_dir}/platform/file_source_posix.cpp)
endif()
set(quor_reader_export ${quor_reader_dir}/read_ascii_image.cpp)
