# SPDX-License-Identifier: MIT
# Reads an ASCII image of 3 fields per line and 4 data lines into a 4 x 3
# matrix, a column per field; NA where the file gives no number.
library(quorasciiimage)
path <- commandArgs(trailingOnly = TRUE)[1]
values <- read_ascii_image(path, 3, 4)
write.table(values, stdout(), row.names = FALSE, col.names = FALSE)
# A failed read is an error whose class is the library's status name.
tryCatch(read_ascii_image(paste0(path, ".missing"), 3, 4),
         ASCII_IMAGE_OPEN_FAILED = function(e) cat(conditionMessage(e), "\n", sep = ""))
