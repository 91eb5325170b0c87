# SPDX-License-Identifier: MIT
cc -std=c99 -Wall -Wextra -Wpedantic -Werror read_sample.c $(pkg-config --cflags --libs quor_ascii_image) -o read_sample
