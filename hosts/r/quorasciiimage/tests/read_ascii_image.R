# SPDX-License-Identifier: MIT
# The function on a small image, on each failed status and on the arguments
# it must refuse.
library(quorasciiimage)

folder <- tempfile("quorasciiimage")
dir.create(folder)
write_file <- function(name, lines) {
  path <- file.path(folder, name)
  writeLines(lines, path)
  path
}
sample <- write_file("sample.txt", c("# sample image, 2 x 2", "* columns: x y v", "1 10 100",
                                     "2 ,, 20 ; 200 999", "3:30:300", "4;40", "# trailer"))

expected <- matrix(c(1, 2, 3, 4, 10, 20, 30, 40, 100, 200, 300, NA), nrow = 4)
stopifnot(identical(read_ascii_image(sample, 3, 4), expected),
          identical(read_ascii_image(sample, 2L, 1L), matrix(c(1, 10), nrow = 1)),
          identical(dim(read_ascii_image(sample, 0, 4)), c(4L, 0L)),
          identical(dim(read_ascii_image(sample, 3, 0)), c(0L, 3L)))

expect_error <- function(expression, class, text) {
  condition <- tryCatch({
    expression
    NULL
  }, error = function(e) e)
  if (is.null(condition) || !inherits(condition, class) || !grepl(text, conditionMessage(condition), fixed = TRUE)) {
    stop(sprintf("expected an error of class %s with \"%s\", got: %s", class, text,
                 if (is.null(condition)) "no error" else conditionMessage(condition)))
  }
  condition
}

failures <- list(
  list(file.path(folder, "missing.txt"), 3, 4, "ASCII_IMAGE_OPEN_FAILED", -1L),
  list(folder, 3, 4, "ASCII_IMAGE_OPEN_FAILED", -1L),
  list(write_file("headers.txt", c("# a header", "* another")), 3, 4, "ASCII_IMAGE_NO_DATA_LINE", -2L),
  list(write_file("short.txt", c("1 2", "3 4")), 2, 3, "ASCII_IMAGE_SHORT_FILE", -3L),
  list(write_file("gap.txt", c("1 2 3", "4")), 3, 2, "ASCII_IMAGE_MISSING_FIELD", -4L))
for (case in failures) {
  condition <- expect_error(read_ascii_image(case[[1]], case[[2]], case[[3]]), case[[4]], case[[4]])
  stopifnot(inherits(condition, "quor_ascii_image_error"), identical(condition$status, case[[5]]),
            identical(condition$status_name, case[[4]]), identical(condition$path, case[[1]]))
}

# Where the file falls short, the message names the line of the file; counts
# that a 8-byte file cannot fill (3.2 GB of NA) fail at once without the
# matrix.
short <- file.path(folder, "short.txt")
gap <- file.path(folder, "gap.txt")
located <- list(
  list(short, 2, 3, "ASCII_IMAGE_SHORT_FILE", "the file has 2 data lines after 0 header lines, 3 were asked for"),
  list(short, 1, 4e8, "ASCII_IMAGE_SHORT_FILE", "ends before line 3 of the file"),
  list(gap, 3, 2, "ASCII_IMAGE_MISSING_FIELD", "line 2 of the file (data line 2 of 2) has 1 field"),
  list(gap, 2^20, 1, "ASCII_IMAGE_MISSING_FIELD", "line 1 of the file (data line 1 of 1) has 3 fields"))
for (case in located) {
  expect_error(read_ascii_image(case[[1]], case[[2]], case[[3]]), case[[4]], case[[5]])
}

# Without counts: the inspection's, where they read every number; else a
# refusal that names the line at fault.
table <- write_file("table.txt", c("# x y", "1 2", "3 4", "5 6"))
blank <- write_file("blank.txt", c("1 2", "", "3 4"))
stopifnot(identical(read_ascii_image(table), matrix(c(1, 3, 5, 2, 4, 6), nrow = 3)))
for (case in list(list(gap, "line 2 of the file"), list(blank, "line 2 of the file"), list(sample, "line"))) {
  condition <- expect_error(read_ascii_image(case[[1]]), "quor_ascii_image_counts_error", case[[2]])
  stopifnot(inherits(condition, "quor_ascii_image_error"), is.na(condition$status))
}
expect_error(read_ascii_image(file.path(folder, "headers.txt")), "ASCII_IMAGE_NO_DATA_LINE", "ASCII_IMAGE_NO_DATA_LINE")
expect_error(read_ascii_image(file.path(folder, "missing.txt")), "ASCII_IMAGE_OPEN_FAILED", "ASCII_IMAGE_OPEN_FAILED")

info <- inspect_ascii_image(table)
stopifnot(identical(c(info$header_lines, info$first_data_line, info$data_lines), c(1, 2, 3)),
          identical(info$advice, "reads_all"), isTRUE(info$reads_all),
          identical(c(info$fields_per_line, info$data_line_count), c(2, 3)), nrow(info$mistakes) == 0L)
info <- inspect_ascii_image(blank)
stopifnot(identical(info$advice, "reads_part"), !info$reads_all, identical(info$blocking, "line_without_number"),
          identical(info$blocking_line, 2), identical(info$mistakes$name[1], "line_without_number"),
          identical(info$mistakes$first_line[1], 2), nzchar(info$mistakes$fix[1]),
          nzchar(info$mistakes$explanation[1]))
expect_error(inspect_ascii_image(file.path(folder, "missing.txt")), "ASCII_IMAGE_OPEN_FAILED", "missing.txt")

refused <- list(
  list(list(42, 3, 4), "path must be a single string"),
  list(list(c(sample, sample), 3, 4), "path must be a single string"),
  list(list(NA_character_, 3, 4), "path must be a single string"),
  list(list(sample, "3", 4), "fields must be a single number"),
  list(list(sample, TRUE, 4), "fields must be a single number"),
  list(list(sample, c(3, 3), 4), "fields must be a single number"),
  list(list(sample, NA_real_, 4), "fields must be a single number"),
  list(list(sample, 3, 1i), "lines must be a single number"),
  list(list(sample, 2.5, 4), "fields must be a whole number"),
  list(list(sample, -1, 4), "fields must be a whole number"),
  list(list(sample, 3, Inf), "lines must be a whole number"),
  list(list(sample, 3, 2^31), "lines must be a whole number"),
  list(list(sample, 3), "give both fields and lines"),
  list(list(sample, lines = 4), "give both fields and lines"))
for (case in refused) {
  expect_error(do.call(read_ascii_image, case[[1]]), "quor_ascii_image_argument_error", case[[2]])
}
expect_error(inspect_ascii_image(42), "quor_ascii_image_argument_error", "path must be a single string")

unlink(folder, recursive = TRUE)
