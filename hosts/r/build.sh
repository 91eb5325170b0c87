# SPDX-License-Identifier: MIT
# The package takes the science hosts' shared helper into its sources.
cp ../shared/ascii_image_host.c ../shared/ascii_image_host.h quorasciiimage/src/
R CMD build quorasciiimage
R CMD check --no-manual quorasciiimage_*.tar.gz
R CMD INSTALL quorasciiimage_*.tar.gz
