# SPDX-License-Identifier: MIT
# quor_object_library(NAME SOURCES... [USES targets...] [OPTIONS flags...])
# An object library with the settings every object of a shipped library of
# this project is built with, so that a module made of several object
# libraries is built one way throughout:
# - position-independent, every symbol hidden but what a module's exports
#   list names;
# - plain C++, with nothing that needs the C++ runtime library when loaded
#   (no exceptions, no RTTI, no guarded statics);
# - no multiply and add fused into one rounding: the conversion compiled
#   into the AVX2 and AVX-512 batch loops (and on 64-bit ARM) must round
#   each operation as the baseline does;
# - the project's warnings.
# USES names interface libraries whose include folders and definitions the
# objects are built with, and passes on to what links them. OPTIONS are
# further compile options, e.g. the fuzz targets' instrumentation.
function(quor_object_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES;OPTIONS")
  add_library(${name} OBJECT ${arg_SOURCES} ${arg_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${name} PRIVATE
    $<$<NOT:$<CXX_COMPILER_ID:MSVC>>:-fno-exceptions -fno-rtti -fno-threadsafe-statics -ffp-contract=off>
    ${arg_OPTIONS})
  target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE quor_warnings)
endfunction()
