# SPDX-License-Identifier: MIT
# Shared part of the Linux cross toolchains: Debian's cross g++ 12
# (g++-12-<triplet>) and the target's libraries in /usr/<triplet>, programs
# run by qemu-user with that folder as their root. The including file sets
# QUOR_CROSS_TRIPLET, QUOR_QEMU and CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${QUOR_CROSS_TRIPLET}-gcc-12)
set(CMAKE_CXX_COMPILER ${QUOR_CROSS_TRIPLET}-g++-12)

set(CMAKE_FIND_ROOT_PATH /usr/${QUOR_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest, GoogleTest's test discovery and the packaging tests run the
# programs through the emulator.
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUOR_QEMU} -L /usr/${QUOR_CROSS_TRIPLET})
