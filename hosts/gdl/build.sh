# SPDX-License-Identifier: MIT
libdir=$(pkg-config --variable=libdir quor_ascii_image)
cc -shared -fPIC $(pkg-config --cflags quor_ascii_image) read_ascii_image_glue.c $(pkg-config --libs quor_ascii_image) \
  -Wl,-rpath,"$libdir" -o read_ascii_image_glue.so
