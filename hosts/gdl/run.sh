# SPDX-License-Identifier: MIT
gdl -quiet --no-use-wx -e "read_sample, 'sample.txt', './read_ascii_image_glue.so'"
