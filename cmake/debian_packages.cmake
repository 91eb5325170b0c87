# SPDX-License-Identifier: MIT
# Three Debian packages made by CPack from the install's components, for a
# build configured with QUOR_DEBIAN_PACKAGES=ON and CMAKE_INSTALL_PREFIX=/usr
# (which puts the library into lib/<multiarch triplet>/):
#   libquor-ascii-image1       the runtime component: the shared library;
#   libquor-ascii-image-dev    the development component: the header, the .so
#                              link, the CMake and pkg-config files;
#   quor-ascii-image-tools     the tools component: ascii_image_dump and its
#                              manual page.
# Each carries the licence as its copyright file and a change log, where
# Debian's policy wants them. packaging/make_packages.cmake runs it.
set(QUOR_DEBIAN_RUNTIME libquor-ascii-image${PROJECT_VERSION_MAJOR})
set(QUOR_DEBIAN_DEVELOPMENT libquor-ascii-image-dev)
set(QUOR_DEBIAN_TOOLS quor-ascii-image-tools)
set(QUOR_PACKAGE_MAINTAINER "The quor_ascii_image authors <quor-ascii-image@example.org>"
    CACHE STRING "The Maintainer field of the Debian packages")

# The licence's text, from LICENSE below its copyright line, in the form of a
# control file's continuation lines.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE QUOR_DEBIAN_LICENSE)
string(REGEX REPLACE "^.*\nCopyright[^\n]*\n\n" "" QUOR_DEBIAN_LICENSE "${QUOR_DEBIAN_LICENSE}")
string(STRIP "${QUOR_DEBIAN_LICENSE}" QUOR_DEBIAN_LICENSE)
string(REPLACE "\n\n" "\n.\n" QUOR_DEBIAN_LICENSE "${QUOR_DEBIAN_LICENSE}")
string(REPLACE "\n" "\n " QUOR_DEBIAN_LICENSE " ${QUOR_DEBIAN_LICENSE}")
# SOURCE_DATE_EPOCH, where set, makes the change log's date reproducible.
string(TIMESTAMP QUOR_DEBIAN_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
include(${CMAKE_CURRENT_LIST_DIR}/gzip_file.cmake)
set(QUOR_DEBIAN_COMPONENTS runtime development ${QUOR_TOOLS_COMPONENT})
foreach(component IN LISTS QUOR_DEBIAN_COMPONENTS)
  if(component STREQUAL "runtime")
    set(package ${QUOR_DEBIAN_RUNTIME})
  elseif(component STREQUAL "development")
    set(package ${QUOR_DEBIAN_DEVELOPMENT})
  else()
    set(package ${QUOR_DEBIAN_TOOLS})
  endif()
  set(QUOR_DEBIAN_PACKAGE ${package})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${PROJECT_BINARY_DIR}/debian/${package}/copyright
                 @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/${package}/changelog
                 @ONLY)
  quor_gzip_file(${PROJECT_BINARY_DIR}/debian/${package}/changelog ${PROJECT_BINARY_DIR}/debian/${package}/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/debian/${package}/copyright ${PROJECT_BINARY_DIR}/debian/${package}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()
# lintian's overrides, each with the reason it does not apply.
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/runtime.lintian-overrides.in
               ${PROJECT_BINARY_DIR}/debian/${QUOR_DEBIAN_RUNTIME}/lintian-overrides @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/debian/${QUOR_DEBIAN_RUNTIME}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${QUOR_DEBIAN_RUNTIME} COMPONENT runtime)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quor-ascii-image)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUOR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
# strip keeps the compiler's .comment section, which Debian's packages drop.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/remove_unneeded_sections.cmake)
set(CPACK_QUOR_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_COMPONENTS_ALL ${QUOR_DEBIAN_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tool links the inspection library, which the runtime package holds:
# dpkg-shlibdeps, run in each component's staging folder, finds it in the
# runtime component's folder beside it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "../runtime${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${QUOR_DEBIAN_RUNTIME})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# shlibs and symbols files, so that packages linked against the library
# depend on this one: any 1.x from the version that brought the symbol on
# (only a new major version changes the interface). The trigger runs
# ldconfig once dpkg is done. CPack also calls ldconfig from postinst and
# postrm, which the trigger makes redundant (lintian's two warnings
# maintscript-calls-ldconfig, overridden in the package).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The sources library's symbols where it is built: its exports list, one
# symbol a line.
set(QUOR_DEBIAN_SOURCES_SYMBOLS "")
if(TARGET quor_ascii_image_sources)
  file(STRINGS ${PROJECT_SOURCE_DIR}/src/ascii_image_sources/module/exports.map quor_sources_exports
       REGEX "^    [a-z_]+;$")
  list(TRANSFORM quor_sources_exports REPLACE "^    ([a-z_]+);$" " \\1@Base ${PROJECT_VERSION}")
  list(SORT quor_sources_exports)
  list(PREPEND quor_sources_exports
       "libquor_ascii_image_sources.so.${PROJECT_VERSION_MAJOR} ${QUOR_DEBIAN_RUNTIME} #MINVER#"
       "* Build-Depends-Package: ${QUOR_DEBIAN_DEVELOPMENT}")
  list(JOIN quor_sources_exports "\n" QUOR_DEBIAN_SOURCES_SYMBOLS)
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/symbols.in ${PROJECT_BINARY_DIR}/debian/control/symbols @ONLY)
file(WRITE ${PROJECT_BINARY_DIR}/debian/control/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/control/symbols
                                               ${PROJECT_BINARY_DIR}/debian/control/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debian's synopsis is the project's description, shared by the packages;
# these are the extended descriptions, each opening with the same paragraph.
set(quor_debian_about "quor_ascii_image is a small C library that reads a plain-text numeric table
(header lines, then lines of numbers) into an array of doubles owned by the
caller, grouped by field.")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "${quor_debian_about} Every number is correctly rounded, whatever the
locale or floating-point settings, and any input gives a status code.

This package holds the shared libraries: the reader, its inspection, and
the reader of compressed files and memory where it is built.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${QUOR_DEBIAN_DEVELOPMENT})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${QUOR_DEBIAN_RUNTIME} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "${quor_debian_about}

This package holds the development files: the C header, the CMake package
and pkg-config module for linking.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${QUOR_DEBIAN_TOOLS})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
# The tool loads the library by name at run time, so dpkg-shlibdeps cannot
# see it; it is built from the same version's reader, hence the exact one.
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${QUOR_DEBIAN_RUNTIME} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "${quor_debian_about}

This package holds the tool ascii_image_dump, which prints what the library
reads from a file, and how it sees the file's header and data lines.")

include(CPack)
