# SPDX-License-Identifier: MIT
# The library must load on glibc MAX (2.17, what manylinux2014 targets) and
# every later one: no symbol it imports may carry a newer GLIBC_ version.
#
#   cmake -DLIBRARY=... -DOBJDUMP=objdump -DMAX=2.17 -P check_glibc_baseline.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${OBJDUMP}" -T "${LIBRARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -T ${LIBRARY} failed")
endif()
string(REGEX MATCHALL "[^\n]*\\(GLIBC_[0-9.]+\\)[^\n]*" imports "${symbols}")
set(newest 0)
set(too_new "")
foreach(line IN LISTS imports)
  string(REGEX REPLACE ".*\\(GLIBC_([0-9.]+)\\).*" "\\1" version "${line}")
  if(version VERSION_GREATER newest)
    set(newest ${version})
  endif()
  if(version VERSION_GREATER MAX)
    string(APPEND too_new "  ${line}\n")
  endif()
endforeach()
if(too_new)
  message(FATAL_ERROR "${LIBRARY} needs a glibc newer than ${MAX}:\n${too_new}")
endif()
message(STATUS "${LIBRARY}: newest glibc symbol version GLIBC_${newest} (at most ${MAX})")
