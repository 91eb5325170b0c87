# SPDX-License-Identifier: MIT
libdir=$(pkg-config --variable=libdir quor_ascii_image)
mkoctfile --mex $(pkg-config --cflags quor_ascii_image) read_ascii_image.c $(pkg-config --libs quor_ascii_image) \
  -Wl,-rpath,"$libdir"
