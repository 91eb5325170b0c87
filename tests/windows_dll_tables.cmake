# SPDX-License-Identifier: MIT
# Checks the tables of quor_ascii_image.dll with the toolchain's objdump:
#   - the export table holds read_ascii_image, undecorated, at ordinal 1, and
#     nothing else;
#   - the DLL has no entry point, so loading it runs none of its code;
#   - the import table names system DLLs only (no libstdc++, libgcc or
#     winpthread DLL);
#   - with CHECK_RETURNS (32-bit x86), every return of read_ascii_image is a
#     plain ret, not ret N: the caller removes the arguments;
#   - with CHECK_VECTOR_MOVES (64-bit x86), no move of a 32- or 64-byte
#     register demands an aligned address: the stack of Windows is aligned
#     to 16 bytes only (cmake/vector_moves.cmake).
#
#   cmake -DOBJDUMP=... -DDLL=... [-DCHECK_RETURNS=1] [-DCHECK_VECTOR_MOVES=1] -P windows_dll_tables.cmake
# With -DEXPORTS=a;b;c (another DLL of the project) the export table holds
# exactly those names, at ordinals 1 to N; the other checks are the same.
if(NOT EXPORTS)
  set(EXPORTS read_ascii_image)
endif()
list(LENGTH EXPORTS export_count)

function(run_objdump result)
  execute_process(COMMAND ${OBJDUMP} ${ARGN} ${DLL} OUTPUT_VARIABLE output ERROR_VARIABLE errors
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} ${ARGN} failed: ${errors}")
  endif()
  set(${result} "${output}" PARENT_SCOPE)
endfunction()

function(fail text)
  message(FATAL_ERROR "${DLL}: ${text}")
endfunction()

run_objdump(headers -p)

# Export table.
# (if(... MATCHES ...) resets CMAKE_MATCH_n: each match is copied first.)
string(REGEX MATCH "Ordinal Base[ \t]+([0-9]+)" ignored "${headers}")
set(ordinal_base "${CMAKE_MATCH_1}")
if(NOT ordinal_base STREQUAL "1")
  fail("ordinal base is '${ordinal_base}', not 1")
endif()
string(REGEX MATCH "Export Address Table[ \t]+([0-9a-fA-F]+)" ignored "${headers}")
set(address_count "${CMAKE_MATCH_1}")
# objdump prints the count in hexadecimal.
math(EXPR address_count_decimal "0x${address_count}")
if(NOT address_count_decimal EQUAL export_count)
  fail("the export address table has 0x${address_count} entries, not ${export_count}")
endif()
string(REGEX MATCHALL "\\[ *[0-9]+\\] \\+base\\[ *[0-9]+\\] [0-9a-fA-F]+" addresses "${headers}")
list(LENGTH addresses listed_count)
if(NOT listed_count EQUAL export_count OR NOT addresses MATCHES "\\+base\\[ *1\\] ([0-9a-fA-F]+)")
  fail("exported addresses are '${addresses}', not ${export_count} from ordinal 1")
endif()
set(export_rva ${CMAKE_MATCH_1})
string(FIND "${headers}" "[Ordinal/Name Pointer] Table" names_start)
if(names_start LESS 0)
  fail("no export name table")
endif()
string(SUBSTRING "${headers}" ${names_start} -1 names)
string(REGEX MATCH "^[^\n]*\n(([ \t]+\\[[^\n]*\n)*)" ignored "${names}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" names "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\\[ *[0-9]+\\] " "" names "${names}")
list(SORT names)
set(expected_names ${EXPORTS})
list(SORT expected_names)
if(NOT names STREQUAL expected_names)
  fail("exported names are '${names}', not ${EXPORTS} alone")
endif()
message(STATUS "exports: ${EXPORTS} (ordinal 1 at RVA 0x${export_rva})")

# No entry point: loading and unloading the DLL run none of its code.
string(REGEX MATCH "AddressOfEntryPoint[ \t]+([0-9a-fA-F]+)" ignored "${headers}")
set(entry_point "${CMAKE_MATCH_1}")
if(NOT entry_point MATCHES "^0+$")
  fail("the DLL has an entry point, at 0x${entry_point}")
endif()
message(STATUS "entry point: none")

# Import table.
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT imports)
  fail("no imported DLL found")
endif()
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" name "${import}")
  string(TOLOWER "${name}" lower)
  if(NOT lower MATCHES "^(kernel32\\.dll|msvcrt\\.dll|api-ms-win-.*\\.dll)$")
    fail("imports ${name}, which is not a system DLL")
  endif()
  message(STATUS "imports: ${name}")
endforeach()

# Returns of the function on 32-bit x86: the disassembly of the function that
# the export points to, up to the blank line that ends it.
if(CHECK_RETURNS)
  string(REGEX MATCH "ImageBase[ \t]+([0-9a-fA-F]+)" ignored "${headers}")
  math(EXPR exported "0x${CMAKE_MATCH_1} + 0x${export_rva}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" exported "${exported}")
  string(TOLOWER "${exported}" exported)
  run_objdump(disassembly -d)
  string(REGEX MATCH "\n0*${exported} <([^>\n]+)>:\n(([^\n]+\n)*)" ignored "${disassembly}")
  set(function_name "${CMAKE_MATCH_1}")
  set(function_code "${CMAKE_MATCH_2}")
  if(NOT function_name STREQUAL "_read_ascii_image")
    fail("the export points to 0x${exported}, '${function_name}', not the C function _read_ascii_image")
  endif()
  string(REGEX MATCHALL "\t(rep[a-z]* )?ret[wlq]?[^\n]*" returns "${function_code}")
  list(LENGTH returns return_count)
  if(return_count EQUAL 0)
    fail("read_ascii_image has no ret instruction to check")
  endif()
  foreach(return IN LISTS returns)
    if(return MATCHES "\\$")
      fail("read_ascii_image returns with '${return}': the callee removes its arguments")
    endif()
  endforeach()
  message(STATUS "read_ascii_image: ${return_count} plain ret, the caller removes the arguments")
endif()

# Aligned moves of the AVX registers, which fault on a stack slot that gcc
# thinks aligned to 32 or 64 bytes and Windows aligns to 16.
if(CHECK_VECTOR_MOVES)
  run_objdump(disassembly -d)
  string(REGEX MATCHALL "\tv(movdqa(32|64)?|movap[sd]|movntdq|movntp[sd])[ \t]+[^\n]*%[yz]mm[^\n]*" aligned
         "${disassembly}")
  string(REGEX MATCHALL "\tv[a-z0-9]+[ \t]+[^\n]*%[yz]mm" vector_code "${disassembly}")
  list(LENGTH vector_code vector_count)
  if(aligned)
    list(GET aligned 0 first)
    fail("moves AVX registers by aligned addresses, first '${first}'")
  endif()
  message(STATUS "AVX registers: ${vector_count} instructions, no aligned move")
endif()
