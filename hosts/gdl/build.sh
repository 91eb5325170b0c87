# SPDX-License-Identifier: MIT
libdir=$(pkg-config --variable=libdir quor_ascii_image)
cc -shared -fPIC $(pkg-config --cflags quor_ascii_image) -I../shared read_ascii_image_glue.c wrapper_glue.c \
  ../shared/ascii_image_host.c $(pkg-config --libs quor_ascii_image) -lquor_ascii_image_inspection \
  -Wl,-rpath,"$libdir" -o read_ascii_image_glue.so
