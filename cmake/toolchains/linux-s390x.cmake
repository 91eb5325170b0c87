# SPDX-License-Identifier: MIT
# Cross build for big-endian IBM Z Linux (g++-s390x-linux-gnu); programs run
# under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(QUOR_CROSS_TRIPLET s390x-linux-gnu)
set(QUOR_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
