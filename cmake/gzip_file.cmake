# SPDX-License-Identifier: MIT
# quor_gzip_file(SOURCE OUTPUT): OUTPUT is SOURCE compressed as Debian wants
# its manual pages and change logs, `gzip -9n`: the header names no file and
# no time, so the same text gives the same bytes on any day. CMake's own
# gzip writes the current time into the header whatever MTIME says; it
# serves only where there is no gzip.
find_program(QUOR_GZIP gzip)
function(quor_gzip_file source output)
  get_filename_component(folder "${output}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  if(QUOR_GZIP)
    execute_process(COMMAND "${QUOR_GZIP}" -9nc "${source}" OUTPUT_FILE "${output}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "gzip failed (${result}) on ${source}")
    endif()
  else()
    file(ARCHIVE_CREATE OUTPUT "${output}" PATHS "${source}" FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9 MTIME 0)
  endif()
endfunction()
