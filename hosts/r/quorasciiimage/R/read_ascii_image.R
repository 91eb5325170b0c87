# SPDX-License-Identifier: MIT

read_ascii_image <- function(path, fields, lines) {
  call <- sys.call()
  if (!is.character(path) || length(path) != 1L || is.na(path)) {
    refuse("path must be a single string", call)
  }
  if (missing(fields) != missing(lines)) {
    refuse("give both fields and lines, or neither to have the inspection find them", call)
  }
  if (missing(fields)) {
    fields <- NA_integer_
    lines <- NA_integer_
  } else {
    fields <- count_argument(fields, "fields", call)
    lines <- count_argument(lines, "lines", call)
  }
  result <- .Call(C_read_ascii_image, enc2native(path.expand(path)), fields, lines)
  status <- result[[2L]]
  if (status == -101L) { # ASCII_IMAGE_HOST_REFUSED: no counts read every number, no read was made
    stop(errorCondition(result[[4L]], path = path, status = NA_integer_, status_name = NA_character_,
                        class = c("quor_ascii_image_counts_error", "quor_ascii_image_error"), call = call))
  }
  if (status != 0L) {
    name <- result[[3L]]
    stop(errorCondition(result[[4L]], path = path, status = status, status_name = name,
                        class = c(name, "quor_ascii_image_error"), call = call))
  }
  result[[1L]]
}

inspect_ascii_image <- function(path) {
  call <- sys.call()
  if (!is.character(path) || length(path) != 1L || is.na(path)) {
    refuse("path must be a single string", call)
  }
  result <- .Call(C_inspect_ascii_image, enc2native(path.expand(path)))
  if (is.null(result)) {
    stop(errorCondition(sprintf("%s: ASCII_IMAGE_OPEN_FAILED: the file could not be opened for reading", path),
                        path = path, status = -1L, status_name = "ASCII_IMAGE_OPEN_FAILED",
                        class = c("ASCII_IMAGE_OPEN_FAILED", "quor_ascii_image_error"), call = call))
  }
  counts <- as.list(result[[1L]])
  info <- counts[c("lines", "header_lines", "first_data_line", "data_lines", "trailing_lines", "fields_first",
                   "fields_most_common", "fields_min", "fields_max", "fields_first_change_line", "fields",
                   "fields_without_number")]
  info$mistakes <- data.frame(name = result[[4L]], first_line = result[[5L]], lines = result[[6L]],
                              explanation = result[[7L]], fix = result[[8L]], stringsAsFactors = FALSE)
  info$advice <- result[[2L]]
  info$reads_all <- identical(result[[2L]], "reads_all")
  info$blocking <- result[[3L]]
  info$blocking_line <- counts$blocking_line
  info$fields_per_line <- counts$suggested_fields_per_line
  info$data_line_count <- counts$suggested_data_line_count
  c(info, counts[c("numbers", "numbers_read", "numbers_left_out", "left_out_from_line")])
}

# A count is a single whole number from 0 to the largest integer, the largest
# count the library takes.
count_argument <- function(value, name, call) {
  if (!is.numeric(value) || length(value) != 1L || is.na(value)) {
    refuse(sprintf("%s must be a single number", name), call)
  }
  if (value < 0 || value > .Machine$integer.max || value != trunc(value)) {
    refuse(sprintf("%s must be a whole number from 0 to %d", name, .Machine$integer.max), call)
  }
  as.integer(value)
}

refuse <- function(message, call) {
  stop(errorCondition(message, class = "quor_ascii_image_argument_error", call = call))
}
