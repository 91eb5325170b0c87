% SPDX-License-Identifier: MIT

%  A = read_ascii_image(path)
%  A = read_ascii_image(path, fields, lines)
%  info = inspect_ascii_image(path)
%
%  Reads the ASCII image file PATH, a text table of header lines (lines
%  holding '#' or '*') and then data lines of numbers separated by spaces,
%  commas, semicolons or colons, through the quor_ascii_image library: every
%  number correctly rounded, whatever the locale.
%
%  A is a LINES x FIELDS double matrix: column j holds field j of every
%  data line, row i data line i. An element whose field holds no number,
%  or a missing last field, is NaN.
%
%  Without FIELDS and LINES the file is inspected first and read only where
%  the counts found read every number of it as it is meant; otherwise the
%  error quor:noCounts names the line of the file at fault, what it does to
%  a read and what to change in the file, and the counts that read a part
%  of it. Give FIELDS and LINES to read that part all the same.
%
%  A failed read is an error whose identifier names the library's status:
%    quor:openFailed    the file cannot be opened for reading
%    quor:noDataLine    the file holds no data line
%    quor:shortFile     the file has fewer data lines than LINES
%    quor:missingField  a data line lacks a field before its last
%  Its message names the line of the file (lines from 1) and what the
%  inspection suggests. Counts that a file of its size cannot fill fail so
%  at once, without the matrix being allocated. Arguments the call cannot
%  take are the error quor:badArgument.
%
%  INFO = inspect_ascii_image(PATH) tells what the file holds, without
%  reading a number into an array: a struct with the lines of the file
%  (lines, header_lines, first_data_line, data_lines, trailing_lines), the
%  fields per data line (fields_first, fields_most_common, fields_min,
%  fields_max, fields_first_change_line, fields, fields_without_number),
%  the likely mistakes in line order (mistakes: a struct array of name,
%  first_line, lines, explanation and fix), the advice ('reads_all',
%  'reads_part', 'no_counts' or 'nothing_to_read'; reads_all is true where
%  read_ascii_image(PATH) reads every number), the mistake that prevents a
%  whole read and its line (blocking, blocking_line), the suggested counts
%  (fields_per_line, data_line_count) and what they read (numbers,
%  numbers_read, numbers_left_out, left_out_from_line). Lines are counted
%  from 1; 0 means none.
%
%  Example:
%    A = read_ascii_image('moli3.dat');        % counts found by the inspection
%    A = read_ascii_image('sample.txt', 3, 4); % 3 fields of 4 data lines
%    info = inspect_ascii_image('glass.dat');
%    disp(info.mistakes(1).fix)
%
%  See also inspect_ascii_image.
