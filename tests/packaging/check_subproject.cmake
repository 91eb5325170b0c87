# SPDX-License-Identifier: MIT
# Configures the subproject consumer with GoogleTest made impossible to find
# (any lookup of it fails the configure), builds it and runs its program on
# SAMPLE, which must print TABLE.
#
#   cmake -DSOURCE_DIR=... -DQUOR_SOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=...
#         -DMAKE_PROGRAM=... -DCXX_COMPILER=... -DSAMPLE=... -DTABLE=...
#         [-DTOOLCHAIN_FILE=... -DEMULATOR=...] -P check_subproject.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run_or_fail.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
set(options -DQUOR_SOURCE_DIR=${QUOR_SOURCE_DIR} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_BUILD_TYPE=Release)
if(TOOLCHAIN_FILE)
  list(APPEND options -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
else()
  list(APPEND options -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()
if(MAKE_PROGRAM)
  list(APPEND options -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}" -G "${GENERATOR}" ${options})
run("${CMAKE_COMMAND}" --build "${WORK_DIR}")

execute_process(COMMAND ${EMULATOR} "${WORK_DIR}/read_sample" "${SAMPLE}" RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE errors)
file(READ "${TABLE}" table)
if(NOT result EQUAL 0 OR NOT output STREQUAL table)
  message(FATAL_ERROR "read_sample ${SAMPLE}: exit ${result}\n${output}${errors}\nexpected:\n${table}")
endif()
