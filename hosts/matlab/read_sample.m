% SPDX-License-Identifier: MIT
function read_sample(path)
  % Reads an ASCII image of 3 fields per line and 4 data lines into a 4 x 3
  % matrix, column j holding field j; NaN where the file gives no number.
  A = read_ascii_image(path, 3, 4);
  fprintf('%g %g %g\n', A.');
  % A failed read is an error named after the library's status.
  try
    read_ascii_image([path '.missing'], 3, 4);
  catch err
    fprintf('%s\n', err.identifier);
  end
end
