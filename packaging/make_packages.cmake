# SPDX-License-Identifier: MIT
# Makes every release artefact of version VERSION into OUTPUT_DIR, from the
# finished Linux build BUILD_DIR (release build, configured by the packages
# preset):
#   quor_ascii_image-VERSION-linux-x86_64.tar.gz   the install, stripped
#   libquor-ascii-image1_VERSION_amd64.deb          Debian runtime package (both libraries)
#   libquor-ascii-image-dev_VERSION_amd64.deb       Debian development package
#   quor-ascii-image-tools_VERSION_amd64.deb        Debian package of the tool
#   quor_ascii_image-VERSION-windows-x64.zip        the DLL and what links it,
#   quor_ascii_image-VERSION-windows-x86.zip        MSVC and mingw-w64 alike
#   quor_ascii_image-VERSION-py3-none-manylinux2014_x86_64.whl
#   SHA256SUMS                                      for `sha256sum -c`
# The Debian and Windows builds are made in trees of their own under
# BUILD_DIR. packaging/check_toolchains.cmake has checked every tool they
# need; DLLTOOL, OBJCOPY and GIT are the paths it found.
#
# The artefacts are reproducible: one commit gives the same bytes in any
# folder on any day, with the same toolchain. Every time in them is
# SOURCE_DATE_EPOCH (the last commit's, unless set), the builds keep their
# folders out of the binaries (QUOR_REPRODUCIBLE_BUILD) and the archives are
# written in a fixed order with fixed owners and modes.
#
# They are made in a folder of the build tree and take the place of
# OUTPUT_DIR only once all are made: a failure leaves no OUTPUT_DIR, rather
# than some artefacts that look like a release.
cmake_minimum_required(VERSION 3.25)

set(work "${BUILD_DIR}/artefacts")
set(staging "${work}/packages")
set(linux_name "quor_ascii_image-${VERSION}-linux-x86_64")
file(REMOVE_RECURSE "${OUTPUT_DIR}" "${work}")
file(MAKE_DIRECTORY "${staging}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "failed (${result}): ${command}")
  endif()
endfunction()

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  if(NOT GIT)
    find_program(GIT git)
  endif()
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" log -1 --format=%ct OUTPUT_VARIABLE epoch
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${SOURCE_DIR} is no git checkout: set SOURCE_DATE_EPOCH to the release's time")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
message(STATUS "SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH}")

# pack(tar.gz|zip PARENT FOLDER ARCHIVE): ARCHIVE of PARENT/FOLDER, with
# FOLDER as its one top folder.
function(pack format parent folder archive)
  run("${PYTHON}" "${SOURCE_DIR}/packaging/deterministic_archive.py" ${format} "${archive}" "${parent}" "${folder}")
endfunction()

function(build_tree binary) # further arguments: cache settings
  run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${binary}" -G "${GENERATOR}" -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
      -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQUOR_WARNINGS_AS_ERRORS=ON -DQUOR_REPRODUCIBLE_BUILD=ON
      ${ARGN})
  run("${CMAKE_COMMAND}" --build "${binary}")
endfunction()

# Linux tarball: the install of BUILD_DIR into a folder of the package's name.
# BUILD_DIR's sources library has no decompressors (the packages preset):
# Debian's libzstd and liblzma need glibc 2.34, so they could not come
# along, and the tarball needs nothing but the C library.
message(STATUS "Linux tarball")
set(linux_root "${work}/linux/${linux_name}")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${linux_root}" --strip)
run("${CMAKE_COMMAND}" -DFOLDER=${linux_root} -DOBJCOPY=${OBJCOPY} -P "${SOURCE_DIR}/packaging/remove_unneeded_sections.cmake")
# Every library the tarball carries (and so the wheel, which takes them from
# it) must load on glibc 2.17.
file(GLOB linux_libraries RELATIVE "${linux_root}/lib" "${linux_root}/lib/lib*.so.1")
if(NOT linux_libraries)
  message(FATAL_ERROR "no library in ${linux_root}/lib")
endif()
foreach(library IN LISTS linux_libraries)
  run("${CMAKE_COMMAND}" -DLIBRARY=${linux_root}/lib/${library} -DOBJDUMP=${OBJDUMP} -DMAX=2.17
      -P "${SOURCE_DIR}/tests/packaging/check_glibc_baseline.cmake")
endforeach()
pack(tar.gz "${work}/linux" "${linux_name}" "${staging}/${linux_name}.tar.gz")

# Debian packages: the same sources configured for /usr, laid out by
# GNUInstallDirs for Debian (lib/x86_64-linux-gnu/). Programs in /usr/bin
# find the library where the system's loader looks, so they get no RPATH.
message(STATUS "Debian packages")
# They Depend on Debian's decompression libraries, so their sources library
# has the decompressors, which the tarball's and the wheel's cannot carry.
build_tree("${work}/debian" -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
           -DCMAKE_INSTALL_PREFIX=/usr -DQUOR_DEBIAN_PACKAGES=ON -DCMAKE_SKIP_INSTALL_RPATH=ON
           -DQUOR_BUILD_SOURCES=ON -DQUOR_SOURCES_DECOMPRESSORS=ON)
run("${CPACK}" -G DEB --config "${work}/debian/CPackConfig.cmake" -B "${work}/debian/packages")
file(GLOB debs "${work}/debian/packages/*.deb")
file(COPY ${debs} DESTINATION "${staging}")

# Windows zips: the mingw-w64 cross builds, and an MSVC import library made
# from the module definition, which names the one export.
set(def "${SOURCE_DIR}/src/ascii_image_reader/module/quor_ascii_image.def")
set(inspection_def "${SOURCE_DIR}/src/ascii_image_inspection/module/quor_ascii_image_inspection.def")
set(sources_def "${SOURCE_DIR}/src/ascii_image_sources/module/quor_ascii_image_sources.def")
foreach(arch x64 x86)
  message(STATUS "Windows ${arch} zip")
  if(arch STREQUAL "x64")
    set(toolchain mingw-w64-x86_64.cmake)
    set(machine i386:x86-64)
  else()
    set(toolchain mingw-w64-i686.cmake)
    set(machine i386)
  endif()
  set(binary "${work}/windows-${arch}")
  # The sources DLL without decompressors: Debian has none for mingw-w64.
  build_tree("${binary}" -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/toolchains/${toolchain}
             -DQUOR_BUILD_SOURCES=ON -DQUOR_SOURCES_DECOMPRESSORS=OFF)
  run("${CMAKE_COMMAND}" --install "${binary}" --prefix "${binary}/install" --strip)
  set(name "quor_ascii_image-${VERSION}-windows-${arch}")
  set(root "${work}/zip-${arch}/${name}")
  file(MAKE_DIRECTORY "${root}/bin" "${root}/include" "${root}/lib")
  file(COPY "${binary}/install/bin/quor_ascii_image.dll" "${binary}/install/bin/quor_ascii_image_inspection.dll"
       "${binary}/install/bin/quor_ascii_image_parallel.dll" "${binary}/install/bin/quor_ascii_image_sources.dll"
       "${binary}/install/bin/ascii_image_dump.exe" DESTINATION "${root}/bin")
  file(COPY "${binary}/install/include/quor_ascii_image.h" "${binary}/install/include/quor_ascii_image_inspection.h"
       "${binary}/install/include/quor_ascii_image_parallel.h" "${binary}/install/include/quor_ascii_image_sources.h"
       DESTINATION "${root}/include")
  file(COPY "${binary}/install/lib/libquor_ascii_image.dll.a" "${def}"
       "${binary}/install/lib/libquor_ascii_image_inspection.dll.a" "${inspection_def}"
       "${binary}/install/lib/libquor_ascii_image_sources.dll.a" "${sources_def}" DESTINATION "${root}/lib")
  run("${DLLTOOL}" -m ${machine} -d "${def}" -l "${root}/lib/quor_ascii_image.lib")
  run("${DLLTOOL}" -m ${machine} -d "${inspection_def}" -l "${root}/lib/quor_ascii_image_inspection.lib")
  run("${DLLTOOL}" -m ${machine} -d "${sources_def}" -l "${root}/lib/quor_ascii_image_sources.lib")
  # The README, the files it links at the same relative paths, and the
  # tool's manual page, as the install carries them.
  file(COPY "${binary}/install/share/doc/quor_ascii_image/README.md" "${binary}/install/share/doc/quor_ascii_image/docs"
       "${binary}/install/share/doc/quor_ascii_image/LICENSE" DESTINATION "${root}")
  file(COPY "${SOURCE_DIR}/tools/ascii_image_dump.1" DESTINATION "${root}/man")
  # Text files with Windows line ends, for Notepad.
  foreach(text "packaging/windows/README.txt=README.txt" "LICENSE=LICENSE.txt")
    string(REPLACE "=" ";" text "${text}")
    list(GET text 0 from)
    list(GET text 1 to)
    file(READ "${SOURCE_DIR}/${from}" content)
    string(REGEX REPLACE "(^|\n)[^\n]*SPDX-License-Identifier: [^\n]*\n" "\\1" content "${content}")
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE "${root}/${to}" "${content}")
  endforeach()
  pack(zip "${work}/zip-${arch}" "${name}" "${staging}/${name}.zip")
endforeach()

# Python wheel: the package with the tarball's library beside the module,
# built offline with the Python's own setuptools. The libraries need nothing
# newer than glibc 2.17 and no library but the C library (libpthread.so.0
# is glibc's), which is what the manylinux2014 tag promises.
message(STATUS "Python wheel")
set(stage "${work}/python-stage")
file(MAKE_DIRECTORY "${stage}/include")
file(COPY "${SOURCE_DIR}/include/quor_ascii_image.h" "${SOURCE_DIR}/include/quor_ascii_image_inspection.h"
     "${SOURCE_DIR}/include/quor_ascii_image_sources.h" DESTINATION "${stage}/include")
# Only the package's sources: setup.py carries any library it finds in the
# package folder, so none but the one put there below may come along. The
# wheel keeps the files' modes, which in a checkout follow its umask: they
# are set here.
set(plain_modes FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(COPY "${SOURCE_DIR}/python/" DESTINATION "${stage}/python" ${plain_modes} PATTERN "__pycache__" EXCLUDE
     PATTERN "build" EXCLUDE PATTERN "*.egg-info" EXCLUDE PATTERN "tests" EXCLUDE PATTERN "examples" EXCLUDE
     PATTERN "*.so*" EXCLUDE PATTERN "*.dll" EXCLUDE PATTERN "*.dylib" EXCLUDE)
file(COPY "${SOURCE_DIR}/LICENSE" DESTINATION "${stage}/python" ${plain_modes})
file(COPY_FILE "${linux_root}/lib/libquor_ascii_image.so.${VERSION}"
     "${stage}/python/quor_ascii_image/libquor_ascii_image.so.1")
file(COPY_FILE "${linux_root}/lib/libquor_ascii_image_inspection.so.${VERSION}"
     "${stage}/python/quor_ascii_image/libquor_ascii_image_inspection.so.1")
file(COPY_FILE "${linux_root}/lib/libquor_ascii_image_parallel.so.${VERSION}"
     "${stage}/python/quor_ascii_image/libquor_ascii_image_parallel.so.1")
# The sources library without decompressors: the package decompresses
# gzip, xz and bzip2 with Python's own modules and hands it the content.
file(COPY_FILE "${linux_root}/lib/libquor_ascii_image_sources.so.${VERSION}"
     "${stage}/python/quor_ascii_image/libquor_ascii_image_sources.so.1")
# inspect.md, which the package's inspect() follows, travels in the wheel.
file(COPY "${SOURCE_DIR}/docs/inspect.md" DESTINATION "${stage}/python/quor_ascii_image" ${plain_modes})
file(WRITE "${stage}/python/setup.cfg" "[bdist_wheel]\nplat_name = manylinux2014_x86_64\n")
execute_process(COMMAND "${PYTHON}" -m pip wheel --no-build-isolation --no-deps --no-index --wheel-dir "${staging}" .
                WORKING_DIRECTORY "${stage}/python" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the wheel failed: ${PYTHON} needs setuptools, wheel and pip (python3-setuptools, ...)")
endif()

# Checksums of everything, in the format of sha256sum; then the artefacts
# take the place of OUTPUT_DIR (a copy where that is on another file system).
file(GLOB artefacts RELATIVE "${staging}" "${staging}/*")
list(SORT artefacts)
set(sums "")
foreach(artefact IN LISTS artefacts)
  file(SHA256 "${staging}/${artefact}" sum)
  string(APPEND sums "${sum}  ${artefact}\n")
endforeach()
file(WRITE "${staging}/SHA256SUMS" "${sums}")
get_filename_component(output_parent "${OUTPUT_DIR}" DIRECTORY)
file(MAKE_DIRECTORY "${output_parent}")
file(RENAME "${staging}" "${OUTPUT_DIR}" RESULT moved)
if(NOT moved EQUAL 0)
  file(REMOVE_RECURSE "${OUTPUT_DIR}.partial")
  file(COPY "${staging}/" DESTINATION "${OUTPUT_DIR}.partial")
  file(RENAME "${OUTPUT_DIR}.partial" "${OUTPUT_DIR}")
endif()
message(STATUS "Release packages in ${OUTPUT_DIR}:\n${sums}")
