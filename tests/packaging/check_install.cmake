# SPDX-License-Identifier: MIT
# Installs the build tree BUILD_DIR into a fresh PREFIX and checks what lands
# there: exactly the header, the library, the host tool, the package files and
# the licence with the README and change log;
# on ELF platforms the SONAME links, the library's dependencies (no C++
# runtime), and that the installed tool finds the installed library by itself.
#
#   cmake -DBUILD_DIR=... -DPREFIX=... -DCONFIG=... -DLIBDIR=... -DBINDIR=...
#         -DINCLUDEDIR=... -DDOCDIR=... -DMANDIR=... -DVERSION=1.0.0 -DELF=ON|OFF -DWINDOWS=ON|OFF -DTOOL=ON|OFF
#         -DRUNTIME_FILE=<the library's file name> -DLINKER_FILE=<its import library's>
#         -DSAMPLE=... -DTABLE=... [-DEMULATOR=<runs a cross-built program>] [-DSOURCES=1 (the sources library is built)]
#         -P check_install.cmake
cmake_minimum_required(VERSION 3.25)

function(fail)
  string(JOIN "" message ${ARGN})
  message(FATAL_ERROR "${message}")
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --config "${CONFIG}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  fail("cmake --install failed: ${result}")
endif()

string(TOLOWER "${CONFIG}" config_lower)
set(package_dir "${LIBDIR}/cmake/quor_ascii_image")
set(expected
    "${INCLUDEDIR}/quor_ascii_image.h"
    "${INCLUDEDIR}/quor_ascii_image_inspection.h"
    "${INCLUDEDIR}/quor_ascii_image_parallel.h"
    "${package_dir}/quor_ascii_imageConfig.cmake"
    "${package_dir}/quor_ascii_imageConfigVersion.cmake"
    "${package_dir}/quor_ascii_imageTargets.cmake"
    "${package_dir}/quor_ascii_imageTargets-${config_lower}.cmake"
    "${LIBDIR}/pkgconfig/quor_ascii_image.pc"
    "${DOCDIR}/LICENSE"
    "${DOCDIR}/README.md"
    "${DOCDIR}/CHANGELOG.md"
    "${DOCDIR}/docs/DEVELOPING.md"
    "${DOCDIR}/docs/read_bench.png"
    "${DOCDIR}/docs/plane.png")
string(REGEX MATCH "^[0-9]+" soversion "${VERSION}")
if(TOOL)
  list(APPEND expected "${DOCDIR}/docs/inspect.md")
endif()
if(TOOL AND ELF)
  list(APPEND expected "${BINDIR}/ascii_image_dump" "${MANDIR}/man1/ascii_image_dump.1.gz")
endif()
set(modules quor_ascii_image quor_ascii_image_inspection quor_ascii_image_parallel)
if(SOURCES)
  list(APPEND modules quor_ascii_image_sources)
  list(APPEND expected "${INCLUDEDIR}/quor_ascii_image_sources.h")
endif()
if(ELF)
  foreach(module IN LISTS modules)
    list(APPEND expected
         "${LIBDIR}/lib${module}.so"
         "${LIBDIR}/lib${module}.so.${soversion}"
         "${LIBDIR}/lib${module}.so.${VERSION}")
  endforeach()
endif()

if(WINDOWS)
  # The DLL goes beside the programs, where the loader looks; the import
  # library with the other link-time files.
  list(APPEND expected "${BINDIR}/${RUNTIME_FILE}" "${LIBDIR}/${LINKER_FILE}")
  string(REPLACE "quor_ascii_image" "quor_ascii_image_inspection" inspection_runtime "${RUNTIME_FILE}")
  string(REPLACE "quor_ascii_image" "quor_ascii_image_inspection" inspection_linker "${LINKER_FILE}")
  list(APPEND expected "${BINDIR}/${inspection_runtime}" "${LIBDIR}/${inspection_linker}")
  string(REPLACE "quor_ascii_image" "quor_ascii_image_parallel" parallel_runtime "${RUNTIME_FILE}")
  string(REPLACE "quor_ascii_image" "quor_ascii_image_parallel" parallel_linker "${LINKER_FILE}")
  list(APPEND expected "${BINDIR}/${parallel_runtime}" "${LIBDIR}/${parallel_linker}")
  if(SOURCES)
    string(REPLACE "quor_ascii_image" "quor_ascii_image_sources" sources_runtime "${RUNTIME_FILE}")
    string(REPLACE "quor_ascii_image" "quor_ascii_image_sources" sources_linker "${LINKER_FILE}")
    list(APPEND expected "${BINDIR}/${sources_runtime}" "${LIBDIR}/${sources_linker}")
  endif()
  if(TOOL)
    list(APPEND expected "${BINDIR}/ascii_image_dump.exe")
  endif()
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
foreach(file IN LISTS expected)
  if(NOT file IN_LIST installed)
    fail("not installed: ${file}\ninstalled: ${installed}")
  endif()
endforeach()
if(ELF OR WINDOWS)
  foreach(file IN LISTS installed)
    if(NOT file IN_LIST expected)
      fail("installed but not part of the package: ${file}")
    endif()
  endforeach()
endif()

if(NOT ELF)
  return()
endif()

# libquor_ascii_image.so -> .so.1 -> .so.1.0.0, the last a real file.
set(link "${PREFIX}/${LIBDIR}/libquor_ascii_image.so")
foreach(target "libquor_ascii_image.so.${soversion}" "libquor_ascii_image.so.${VERSION}")
  if(NOT IS_SYMLINK "${link}")
    fail("${link} is not a symbolic link")
  endif()
  file(READ_SYMLINK "${link}" points_to)
  if(NOT points_to STREQUAL target)
    fail("${link} points to ${points_to}, not ${target}")
  endif()
  set(link "${PREFIX}/${LIBDIR}/${target}")
endforeach()
if(IS_SYMLINK "${link}")
  fail("${link} should be the library itself, not a link")
endif()

find_program(READELF NAMES readelf REQUIRED)
execute_process(COMMAND "${READELF}" -d "${link}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  fail("readelf -d ${link} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]]*\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
  if(entry MATCHES "libstdc\\+\\+|libc\\+\\+|libsupc\\+\\+|libgcc_s")
    fail("the library needs a C++ runtime: ${entry}\n${dynamic}")
  endif()
endforeach()
if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[libquor_ascii_image\\.so\\.${soversion}\\]")
  fail("the library's SONAME is not libquor_ascii_image.so.${soversion}\n${dynamic}")
endif()

if(NOT TOOL)
  return()
endif()
# The installed tool must reach the installed library through its own RPATH,
# with nothing in the environment pointing at either tree.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env --unset=LD_LIBRARY_PATH --unset=QUOR_ASCII_IMAGE_LIBRARY
          ${EMULATOR} "${PREFIX}/${BINDIR}/ascii_image_dump" "${SAMPLE}" 1 1 1 2 2
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
file(READ "${TABLE}" table)
if(NOT result EQUAL 0 OR NOT output STREQUAL "${table}")
  fail("installed ascii_image_dump: exit ${result}\n${output}${errors}")
endif()
