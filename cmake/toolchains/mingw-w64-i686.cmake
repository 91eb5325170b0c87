# SPDX-License-Identifier: MIT
# Cross build for 32-bit Windows (x86) with Debian's mingw-w64 compilers
# (g++-mingw-w64-i686); programs run under Wine.
set(CMAKE_SYSTEM_PROCESSOR X86)
set(QUOR_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
