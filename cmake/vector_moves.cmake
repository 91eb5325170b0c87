# SPDX-License-Identifier: MIT
# The AVX2 and AVX-512 batch kernels (src/ascii_image_reader/kernel) on
# 64-bit Windows built by gcc: there gcc keeps the stack aligned to 16
# bytes only and does not realign it for the 32- and 64-byte registers it
# spills, yet writes aligned moves for them, which fault. The assembler
# (binutils 2.38 and later) is told to write every such move as the
# unaligned one, which costs nothing on aligned data. An assembler that
# cannot leaves the two sets out, and every read takes the baseline.
if(MINGW AND CMAKE_SIZEOF_VOID_P EQUAL 8 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-Wa,-muse-unaligned-vector-move")
  check_cxx_source_compiles("int main() { return 0; }" QUOR_ASSEMBLER_UNALIGNED_VECTOR_MOVES)
  unset(CMAKE_REQUIRED_FLAGS)
  if(QUOR_ASSEMBLER_UNALIGNED_VECTOR_MOVES)
    add_compile_options(-Wa,-muse-unaligned-vector-move)
  else()
    message(STATUS "The assembler cannot write unaligned vector moves: no AVX2 or AVX-512 batch kernels")
    add_compile_definitions(QUOR_USE_AVX2=0 QUOR_USE_AVX512=0)
  endif()
endif()
