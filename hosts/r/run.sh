# SPDX-License-Identifier: MIT
Rscript read_sample.R sample.txt
