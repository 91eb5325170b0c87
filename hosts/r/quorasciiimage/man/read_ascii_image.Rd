% SPDX-License-Identifier: MIT
\name{read_ascii_image}
\alias{read_ascii_image}
\title{Read an ASCII Image into a Matrix}
\description{
Reads \code{fields} numbers from each of the first \code{lines} data lines of
an ASCII image file into a numeric matrix with one row per data line and one
column per field, through the \file{quor_ascii_image} library. Without
\code{fields} and \code{lines}, the inspection (\code{\link{inspect_ascii_image}})
finds them, and the file is read only where they read every number of it as
it is meant.
}
\usage{
read_ascii_image(path, fields, lines)
}
\arguments{
  \item{path}{the name of the file, a single string; \code{~} is expanded and
    a relative name is taken relative to the working directory.}
  \item{fields}{the number of fields to take from each data line, a whole
    number from 0 to \code{.Machine$integer.max}; may be left out, with
    \code{lines}.}
  \item{lines}{the number of data lines to read, a whole number in the same
    range; may be left out, with \code{fields}.}
}
\details{
The file holds header lines (lines that contain \samp{#} or \samp{*}), then
data lines of numbers separated by spaces, commas, semicolons or colons. Every
number is correctly rounded, whatever the locale. Fields after the first
\code{fields} of a line and lines after the first \code{lines} data lines are
not read.

A data line may lack its last field: that element stays \code{NA}, as does
every element whose field holds no number. A data line that lacks an earlier
field is an error.

Without \code{fields} and \code{lines}, the counts are those the inspection
suggests, used only where its advice is \code{"reads_all"}; otherwise the
call reads nothing and signals an error of class
\code{"quor_ascii_image_counts_error"} whose message names the line of the
file at fault, what it does to a read, what to change in the file and the
counts that read a part of it, which may be given to read that part all the
same. A file that is not a regular file (a pipe, a device) needs the counts.

Counts that a file of its size cannot fill (every line is at least one
byte) fail at once with the status of the read, without the matrix being
allocated.
}
\value{
A \code{lines} by \code{fields} double matrix: column \emph{j} holds field
\emph{j} of every data line, in file order. The library fills it in place.
}
\section{Errors}{
A failed read signals an error condition whose message names the line of
the file at fault (lines counted from 1) and what the inspection suggests,
whose classes are the library's status name, \code{"quor_ascii_image_error"}, \code{"error"} and
\code{"condition"}, and whose fields \code{path}, \code{status} (the
library's status code) and \code{status_name} describe it:
\describe{
  \item{\code{ASCII_IMAGE_OPEN_FAILED}}{the file could not be opened for
    reading (status -1);}
  \item{\code{ASCII_IMAGE_NO_DATA_LINE}}{the file holds no data line
    (status -2);}
  \item{\code{ASCII_IMAGE_SHORT_FILE}}{the file ended before the last data
    line (status -3);}
  \item{\code{ASCII_IMAGE_MISSING_FIELD}}{a data line lacks a field before its
    last one (status -4).}
}
A read without counts that finds none signals an error of class
\code{"quor_ascii_image_counts_error"} (and \code{"quor_ascii_image_error"})
whose \code{status} and \code{status_name} are \code{NA}.
Arguments that the call cannot take signal an error of class
\code{"quor_ascii_image_argument_error"} before the file is opened.
}
\seealso{
\code{\link{inspect_ascii_image}}, what a file holds and the counts that read it.
}
\examples{
path <- tempfile(fileext = ".txt")
writeLines(c("# x y height", "1 10 100", "2, 20, 200", "3;30;300", "4 40"), path)
read_ascii_image(path, 3, 4)

# the counts found by the inspection
writeLines(c("# x y", "1 10", "2 20", "3 30"), path)
read_ascii_image(path)

# a missing file
tryCatch(read_ascii_image(file.path(tempdir(), "missing.txt"), 3, 4),
         ASCII_IMAGE_OPEN_FAILED = function(e) conditionMessage(e))
unlink(path)
}
