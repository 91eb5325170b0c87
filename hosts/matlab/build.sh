# SPDX-License-Identifier: MIT
# Both MEX functions, each with the hosts' shared helper and both libraries.
libdir=$(pkg-config --variable=libdir quor_ascii_image)
for function in read_ascii_image inspect_ascii_image; do
  mkoctfile --mex $(pkg-config --cflags quor_ascii_image) -I../shared "$function.c" ../shared/ascii_image_host.c \
    $(pkg-config --libs quor_ascii_image) -lquor_ascii_image_inspection -Wl,-rpath,"$libdir"
done
