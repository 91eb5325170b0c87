# SPDX-License-Identifier: MIT
# Reads a file whose counts the inspection finds, and shows the line of one
# that no counts read as it is meant.
library(quorasciiimage)
paths <- commandArgs(trailingOnly = TRUE)
values <- read_ascii_image(paths[1])
cat(sprintf("%s: %d data lines of %d fields\n", paths[1], nrow(values), ncol(values)))
tryCatch(read_ascii_image(paths[2]), quor_ascii_image_counts_error = function(e) {
  cat(sprintf("%s: %s at %s\n", paths[2], class(e)[1], regmatches(conditionMessage(e),
                                                                   regexpr("line [0-9]+ of the file", conditionMessage(e)))))
  info <- inspect_ascii_image(paths[2])
  cat(sprintf("what prevents it: %s, line %d of the file\n", info$blocking, info$blocking_line))
})
