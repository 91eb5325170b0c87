# SPDX-License-Identifier: MIT

read_ascii_image <- function(path, fields, lines) {
  call <- sys.call()
  if (!is.character(path) || length(path) != 1L || is.na(path)) {
    refuse("path must be a single string", call)
  }
  fields <- count_argument(fields, "fields", call)
  lines <- count_argument(lines, "lines", call)
  result <- .Call(C_read_ascii_image, enc2native(path.expand(path)), fields, lines)
  status <- result[[2L]]
  if (status != 0L) {
    name <- result[[3L]]
    stop(errorCondition(sprintf("%s: %s: %s", path, name, result[[4L]]),
                        path = path, status = status, status_name = name,
                        class = c(name, "quor_ascii_image_error"), call = call))
  }
  result[[1L]]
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
