# SPDX-License-Identifier: MIT
# Checks a built shared library's dynamic interface: its exports are
# exactly EXPORTS (read_ascii_image alone, unless given), it needs no C++
# runtime, its SONAME is versioned, and it has no global constructors of its
# own. Run with -DLIBRARY=<path> -DNM=<nm> -DREADELF=<readelf>
# [-DEXPORTS=a;b;c -DMODULE=<module name, quor_ascii_image unless given>
#  -DNEEDED=<the libraries it needs besides the C library, as libz for libz.so.1;
#  none unless given>].
if(NOT EXPORTS)
  set(EXPORTS read_ascii_image)
endif()
if(NOT MODULE)
  set(MODULE quor_ascii_image)
endif()
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE exports RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL " T [^\n]+" found "${exports}")
string(REPLACE " T " "" found "${found}")
string(REGEX MATCHALL "[^\n]+" export_lines "${exports}")
list(LENGTH export_lines export_count)
list(LENGTH EXPORTS expected_count)
list(SORT found)
list(SORT EXPORTS)
if(NOT export_count EQUAL expected_count OR NOT found STREQUAL EXPORTS)
  message(FATAL_ERROR "the library must export ${EXPORTS} alone; it exports:\n${exports}")
endif()

execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic)
if(dynamic MATCHES "libstdc\\+\\+|libc\\+\\+|libgcc_s")
  message(FATAL_ERROR "the library needs a C++ runtime:\n${dynamic}")
endif()
# Only the sources library links a library beyond the C library's.
string(REGEX MATCHALL "NEEDED[^\n]*\\[[^]]+\\]" needed "${dynamic}")
list(TRANSFORM needed REPLACE ".*\\[(.+)\\]" "\\1")
list(TRANSFORM needed REPLACE "\\.so.*" "")
list(FILTER needed EXCLUDE REGEX "^(libc|libm|libdl|libpthread|ld-linux.*)$")
list(SORT needed)
set(allowed ${NEEDED})
list(SORT allowed)
if(NOT "${needed}" STREQUAL "${allowed}")
  message(FATAL_ERROR "the library needs ${needed}, not ${allowed}:\n${dynamic}")
endif()
if(NOT dynamic MATCHES "SONAME[^\n]*lib${MODULE}\\.so\\.[0-9]+\\]")
  message(FATAL_ERROR "the library has no versioned SONAME:\n${dynamic}")
endif()

execute_process(COMMAND ${NM} ${LIBRARY} OUTPUT_VARIABLE symbols)
if(symbols MATCHES "_GLOBAL__sub_I|_GLOBAL__sub_D|__cxa_atexit")
  message(FATAL_ERROR "the library has global constructors or destructors")
endif()
message(STATUS "exports: ${exports}")
