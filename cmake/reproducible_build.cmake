# SPDX-License-Identifier: MIT
# QUOR_REPRODUCIBLE_BUILD: binaries that depend only on the sources and the
# toolchain, not on where the tree lies or when it was built, as the release
# artefacts must be. The compilers write the source folder as "." and the
# build folder as "build" wherever they would write a path (__FILE__, debug
# information); the later map wins, so the build folder maps right also
# when it lies inside the source folder. mingw-w64's linker stamps the build
# time into every DLL and program unless told not to.
if(NOT QUOR_REPRODUCIBLE_BUILD)
  return()
endif()
if(CMAKE_C_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
                      "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
endif()
if(MINGW)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
