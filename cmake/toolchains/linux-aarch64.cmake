# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM Linux (g++-aarch64-linux-gnu); programs run
# under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUOR_CROSS_TRIPLET aarch64-linux-gnu)
set(QUOR_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
