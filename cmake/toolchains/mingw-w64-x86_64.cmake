# SPDX-License-Identifier: MIT
# Cross build for 64-bit Windows (x86-64) with Debian's mingw-w64 compilers
# (g++-mingw-w64-x86-64); programs run under Wine.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(QUOR_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
