# SPDX-License-Identifier: MIT
# What `cmake --install` puts into a prefix: the public header, the shared
# library (with its SONAME links where the platform has them), the host tool,
# the licence, README and change log (share/doc/quor_ascii_image/), a CMake
# package (find_package(quor_ascii_image CONFIG) gives the imported target
# quor_ascii_image::quor_ascii_image) and a pkg-config module. The
# object library that the shared library is built from stays internal: the
# shared library carries its objects and links nothing, so the export needs
# no other target.
include(CMakePackageConfigHelpers)

set(QUOR_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/quor_ascii_image)
set(QUOR_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS quor_ascii_image EXPORT quor_ascii_image_targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/include/quor_ascii_image.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
# The inspection library goes where the reader goes, in the same export: its
# imported target is quor_ascii_image::quor_ascii_image_inspection.
install(TARGETS quor_ascii_image_inspection EXPORT quor_ascii_image_targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/include/quor_ascii_image_inspection.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
# So does the parallel library (quor_ascii_image::quor_ascii_image_parallel).
install(TARGETS quor_ascii_image_parallel EXPORT quor_ascii_image_targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/include/quor_ascii_image_parallel.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
# The sources library, where it is built, beside them: the tool and the
# Python package load it at run time where it is installed. It links
# Debian's decompressors, which a Debian package names as its dependencies.
if(TARGET quor_ascii_image_sources)
  install(TARGETS quor_ascii_image_sources
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  install(FILES ${PROJECT_SOURCE_DIR}/include/quor_ascii_image_sources.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
endif()

# The tool is for people who write or check files, not for the programs that
# load the library nor for those that link it: it and its documentation are
# a component of their own (a Debian package of their own).
set(QUOR_TOOLS_COMPONENT tools)
if(TARGET ascii_image_dump)
  install(TARGETS ascii_image_dump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${QUOR_TOOLS_COMPONENT})
  # Its manual page, compressed as man expects.
  if(NOT WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/gzip_file.cmake)
    quor_gzip_file(${PROJECT_SOURCE_DIR}/tools/ascii_image_dump.1 ${PROJECT_BINARY_DIR}/man/ascii_image_dump.1.gz)
    install(FILES ${PROJECT_BINARY_DIR}/man/ascii_image_dump.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT ${QUOR_TOOLS_COMPONENT})
  endif()
  # What --help and the manual page point at: the definitions of every
  # count of --inspect, in the tool's documentation folder (Debian's is the
  # folder of the package that holds the tool).
  if(QUOR_DEBIAN_PACKAGES)
    set(quor_tool_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/quor-ascii-image-tools)
  else()
    set(quor_tool_doc_dir ${CMAKE_INSTALL_DOCDIR})
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/docs/inspect.md DESTINATION ${quor_tool_doc_dir}/docs COMPONENT ${QUOR_TOOLS_COMPONENT})
endif()

# The licence travels with the library into every install. Debian packages
# carry it as their copyright file instead (cmake/debian_packages.cmake).
if(NOT QUOR_DEBIAN_PACKAGES)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
  # The files the README links, at the same relative paths, so that its
  # links work from the install (docs/inspect.md comes with the tool).
  install(FILES ${PROJECT_SOURCE_DIR}/docs/DEVELOPING.md ${PROJECT_SOURCE_DIR}/docs/read_bench.png
                ${PROJECT_SOURCE_DIR}/docs/plane.png
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT runtime)
endif()

install(EXPORT quor_ascii_image_targets
  NAMESPACE quor_ascii_image::
  FILE quor_ascii_imageTargets.cmake
  DESTINATION ${QUOR_PACKAGE_DIR} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/quor_ascii_imageConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/quor_ascii_imageConfig.cmake
  INSTALL_DESTINATION ${QUOR_PACKAGE_DIR})
# Interface breaks bump the major version (and the SONAME with it), so any
# 1.x satisfies a request for 1.y with y <= x.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/quor_ascii_imageConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/quor_ascii_imageConfig.cmake
              ${PROJECT_BINARY_DIR}/package/quor_ascii_imageConfigVersion.cmake
  DESTINATION ${QUOR_PACKAGE_DIR} COMPONENT development)

# The .pc file finds the prefix from its own place, so an install moved or
# made with `cmake --install --prefix DIR` still points at itself.
if(IS_ABSOLUTE "${QUOR_PKGCONFIG_DIR}")
  set(QUOR_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH QUOR_PC_UP "/prefix/${QUOR_PKGCONFIG_DIR}" "/prefix")
  string(REGEX REPLACE "/$" "" QUOR_PC_UP "${QUOR_PC_UP}")
  set(QUOR_PC_PREFIX "\${pcfiledir}/${QUOR_PC_UP}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(QUOR_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(QUOR_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/quor_ascii_image.pc.in ${PROJECT_BINARY_DIR}/package/quor_ascii_image.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/quor_ascii_image.pc
  DESTINATION ${QUOR_PKGCONFIG_DIR} COMPONENT development)
