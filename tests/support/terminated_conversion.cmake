# SPDX-License-Identifier: MIT
# quor_terminated_conversion: the tests' conversion of a field with no limit
# (terminated_conversion.h), an object library of the project's settings
# for the tests, the benchmarks and the fuzz targets' replay; the fuzz build
# compiles the source into its own instrumented reader instead.
if(NOT TARGET quor_terminated_conversion)
  quor_object_library(quor_terminated_conversion
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminated_conversion.cpp
    USES quor_reader_headers)
  target_include_directories(quor_terminated_conversion PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
endif()
