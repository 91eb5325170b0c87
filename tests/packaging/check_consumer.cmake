# SPDX-License-Identifier: MIT
# Configures and builds the consumer project SOURCE_DIR against the install in
# PREFIX (found only there), runs its program PROGRAM on SAMPLE and compares
# what it prints with TABLE. Then asks the package for a few versions to
# check its compatibility rule.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DPREFIX=... -DPROGRAM=read_sample
#         -DGENERATOR=... -DMAKE_PROGRAM=... -DC_COMPILER=... -DCXX_COMPILER=...
#         -DCONFIG=... -DLIBDIR=... -DBINDIR=... -DVERSION_PROBE_DIR=... -DVERSION=1.0.0
#         -DSAMPLE=... -DTABLE=... [-DTOOLCHAIN_FILE=... -DEMULATOR=...]
#         -P check_consumer.cmake
# A cross build passes its toolchain file and the emulator that runs its
# programs (Wine for Windows).
cmake_minimum_required(VERSION 3.25)

set(package_dir "${PREFIX}/${LIBDIR}/cmake/quor_ascii_image")
# Only the install under test may be found: no package registry, no other
# prefix.
set(isolated -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
             -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF -DCMAKE_BUILD_TYPE=${CONFIG})
if(MAKE_PROGRAM)
  list(APPEND isolated -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
if(TOOLCHAIN_FILE)
  # A toolchain confines the package search to its own root, as cross builds
  # do; the package is then named directly, the way such a build gets it.
  list(APPEND isolated -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -Dquor_ascii_image_DIR=${package_dir})
else()
  list(APPEND isolated -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()

include(${CMAKE_CURRENT_LIST_DIR}/run_or_fail.cmake)

function(configure source binary)
  file(REMOVE_RECURSE "${binary}")
  run("${CMAKE_COMMAND}" -S "${source}" -B "${binary}" -G "${GENERATOR}" ${isolated} ${ARGN})
endfunction()

configure("${SOURCE_DIR}" "${WORK_DIR}/consumer")
file(STRINGS "${WORK_DIR}/consumer/CMakeCache.txt" found_dir REGEX "^quor_ascii_image_DIR:")
string(REGEX REPLACE "^[^=]*=" "" found_dir "${found_dir}")
if(NOT found_dir STREQUAL package_dir)
  message(FATAL_ERROR "the package was not found in the install under test: ${found_dir}")
endif()
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/consumer" --config "${CONFIG}")

find_program(program NAMES "${PROGRAM}" "${PROGRAM}.exe" PATHS "${WORK_DIR}/consumer" "${WORK_DIR}/consumer/${CONFIG}" NO_DEFAULT_PATH
             REQUIRED)
# The program finds the library through its build RPATH. Windows has none
# and looks for the DLL in PATH (WINEPATH under Wine).
set(environment --unset=LD_LIBRARY_PATH "WINEPATH=${PREFIX}/${BINDIR}")
if(CMAKE_HOST_WIN32)
  list(APPEND environment --modify "PATH=path_list_prepend:${PREFIX}/${BINDIR}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${environment} ${EMULATOR} "${program}" "${SAMPLE}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(REPLACE "\r\n" "\n" output "${output}") # Windows text-mode output
file(READ "${TABLE}" table)
if(NOT result EQUAL 0 OR NOT output STREQUAL table)
  message(FATAL_ERROR "${PROGRAM} ${SAMPLE}: exit ${result}\n${output}${errors}\nexpected:\n${table}")
endif()

# Same major version: any 1.x serves a request for 1.y with y <= x, and
# nothing else does.
string(REGEX MATCH "^[0-9]+" major "${VERSION}")
math(EXPR next_major "${major} + 1")
set(probes "${major}=TRUE" "${VERSION}=TRUE" "${major}.999=FALSE" "${next_major}=FALSE")
if(major GREATER 0)
  math(EXPR previous_major "${major} - 1")
  list(APPEND probes "${previous_major}.9=FALSE")
endif()
foreach(probe IN LISTS probes)
  string(REPLACE "=" ";" probe "${probe}")
  list(GET probe 0 requested)
  list(GET probe 1 expect_found)
  configure("${VERSION_PROBE_DIR}" "${WORK_DIR}/version_probe" -DREQUESTED=${requested} -DEXPECT_FOUND=${expect_found})
endforeach()
