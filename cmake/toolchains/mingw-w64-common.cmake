# SPDX-License-Identifier: MIT
# Shared part of the mingw-w64 cross toolchains. The including file sets
# QUOR_MINGW_TRIPLET and CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Windows)

# The -posix compilers use the POSIX thread model, which GoogleTest's
# std::mutex and std::thread need; the library itself uses no threads.
set(CMAKE_C_COMPILER ${QUOR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUOR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUOR_MINGW_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${QUOR_MINGW_TRIPLET}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${QUOR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs are linked statically (C and C++ runtime, libgcc, winpthread), so
# that they run under Wine, or on a Windows machine, with nothing but the
# system's own DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest, and GoogleTest's test discovery, run the programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
