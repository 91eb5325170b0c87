# SPDX-License-Identifier: MIT
R CMD build quorasciiimage
R CMD check --no-manual quorasciiimage_*.tar.gz
R CMD INSTALL quorasciiimage_*.tar.gz
