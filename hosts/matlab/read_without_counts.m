% SPDX-License-Identifier: MIT
function read_without_counts(readable, refused)
  % Reads a file whose counts the inspection finds, and shows the line of
  % one that no counts read as it is meant.
  A = read_ascii_image(readable);
  fprintf('%s: %d data lines of %d fields\n', readable, size(A, 1), size(A, 2));
  try
    read_ascii_image(refused);
  catch err
    fprintf('%s: %s at %s\n', refused, err.identifier, regexp(err.message, 'line \d+ of the file', 'match', 'once'));
    info = inspect_ascii_image(refused);
    fprintf('what prevents it: %s, line %d of the file\n', info.blocking, info.blocking_line);
  end
end
