# SPDX-License-Identifier: MIT
# Checks the built shared library's dynamic interface: read_ascii_image is
# its only export, it needs no C++ runtime, and it has no global
# constructors of its own. Run with -DLIBRARY=<path> -DNM=<nm> -DREADELF=<readelf>.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE exports RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" export_lines "${exports}")
list(LENGTH export_lines export_count)
if(NOT export_count EQUAL 1 OR NOT exports MATCHES " T read_ascii_image\n")
  message(FATAL_ERROR "the library must export read_ascii_image alone; it exports:\n${exports}")
endif()

execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic)
if(dynamic MATCHES "libstdc\\+\\+|libc\\+\\+|libgcc_s")
  message(FATAL_ERROR "the library needs a C++ runtime:\n${dynamic}")
endif()
if(NOT dynamic MATCHES "SONAME[^\n]*libquor_ascii_image\\.so\\.[0-9]+\\]")
  message(FATAL_ERROR "the library has no versioned SONAME:\n${dynamic}")
endif()

execute_process(COMMAND ${NM} ${LIBRARY} OUTPUT_VARIABLE symbols)
if(symbols MATCHES "_GLOBAL__sub_I|_GLOBAL__sub_D|__cxa_atexit")
  message(FATAL_ERROR "the library has global constructors or destructors")
endif()
message(STATUS "exports: ${exports}")
