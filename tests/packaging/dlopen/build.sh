# SPDX-License-Identifier: MIT
cc -std=c99 -Wall -Wextra -Wpedantic -Werror load_by_name.c $(pkg-config --cflags quor_ascii_image) -ldl -o load_by_name
