% SPDX-License-Identifier: MIT
\name{inspect_ascii_image}
\alias{inspect_ascii_image}
\title{What an ASCII Image File Holds, and the Counts that Read It}
\description{
Reads an ASCII image file once, front to back, through the
\file{quor_ascii_image_inspection} library, which sees it exactly as
\code{\link{read_ascii_image}} reads it: its lines, the fields per data line,
the likely mistakes with their lines and fixes, and the counts that read
every number of it, if any do.
}
\usage{
inspect_ascii_image(path)
}
\arguments{
  \item{path}{the name of the file, a single string; \code{~} is expanded.}
}
\value{
A list. Lines are counted from 1 as the reader reads them; 0 means none.
\describe{
  \item{\code{lines}, \code{header_lines}, \code{first_data_line},
    \code{data_lines}, \code{trailing_lines}}{the lines of the file: the
    header lines, then the counted data lines (up to the last one with a
    number), then the lines after them.}
  \item{\code{fields_first}, \code{fields_most_common}, \code{fields_min},
    \code{fields_max}, \code{fields_first_change_line}}{the fields per
    counted data line: the first line's, the most common, the fewest, the
    most, and the first line whose count differs from the first one's.}
  \item{\code{fields}, \code{fields_without_number}}{all fields of the
    counted data lines, and those without a number.}
  \item{\code{mistakes}}{the likely mistakes in line order: a data frame of
    \code{name}, \code{first_line}, \code{lines}, \code{explanation} (what it
    does to a read) and \code{fix} (what to change in the file).}
  \item{\code{advice}}{\code{"reads_all"}, \code{"reads_part"},
    \code{"no_counts"} or \code{"nothing_to_read"}; \code{reads_all} is
    \code{TRUE} where \code{read_ascii_image(path)} reads every number.}
  \item{\code{blocking}, \code{blocking_line}}{the mistake that prevents a
    whole read and its line (\code{""} and 0 where none does).}
  \item{\code{fields_per_line}, \code{data_line_count}}{the suggested
    counts, 0 and 0 where none are suggested.}
  \item{\code{numbers}, \code{numbers_read}, \code{numbers_left_out},
    \code{left_out_from_line}}{the numbers of the data lines, those a read
    with the suggested counts stores, the others, and the line of the first
    of them.}
}
}
\section{Errors}{
A file that cannot be opened signals an error of classes
\code{"ASCII_IMAGE_OPEN_FAILED"} and \code{"quor_ascii_image_error"}.
}
\seealso{
\code{\link{read_ascii_image}}.
}
\examples{
path <- tempfile(fileext = ".txt")
writeLines(c("1 2", "", "3 4"), path)
info <- inspect_ascii_image(path)
info$advice
info$mistakes[, c("name", "first_line", "fix")]
unlink(path)
}
