% SPDX-License-Identifier: MIT
function test_read_ascii_image(sample)
  % Checks the MEX function on the sample, on each failed status and on the
  % arguments it must refuse; errors at the first case that goes wrong.
  A = read_ascii_image(sample, 3, 4);
  expect_equal(A, [1 10 100; 2 20 200; 3 30 300; 4 40 NaN], 'the sample');
  expect_equal(read_ascii_image(sample, int32(2), uint8(1)), [1 10], 'integer counts');
  expect_equal(size(read_ascii_image(sample, 0, 4)), [4 0], 'no fields');
  expect_equal(size(read_ascii_image(sample, 3, 0)), [0 3], 'no lines');

  folder = tempname();
  mkdir(folder);
  headers_only = write_file(folder, 'headers_only.txt', '# a header\n* another\n');
  short_file = write_file(folder, 'short.txt', '1 2\n3 4\n');
  gap = write_file(folder, 'gap.txt', '1 2 3\n4\n');
  table = write_file(folder, 'table.txt', '# x y\n1 2\n3 4\n5 6\n');
  blank = write_file(folder, 'blank.txt', '1 2\n\n3 4\n');
  % Each failure names its status and, where the file falls short, the line
  % of the file; 1 x 4e8 on a 12-byte file fails so without 3.2 GB of NaN.
  statuses = {
    {{[folder '/missing.txt'], 3, 4}, 'quor:openFailed', 'ASCII_IMAGE_OPEN_FAILED'}
    {{folder, 3, 4}, 'quor:openFailed', 'ASCII_IMAGE_OPEN_FAILED'}
    {{'', 3, 4}, 'quor:openFailed', 'ASCII_IMAGE_OPEN_FAILED'}
    {{headers_only, 3, 4}, 'quor:noDataLine', 'ASCII_IMAGE_NO_DATA_LINE'}
    {{short_file, 2, 3}, 'quor:shortFile', 'ASCII_IMAGE_SHORT_FILE: the file has 2 data lines after 0 header lines, 3'}
    {{short_file, 1, 4e8}, 'quor:shortFile', 'ends before line 3 of the file'}
    {{gap, 3, 2}, 'quor:missingField', 'line 2 of the file (data line 2 of 2) has 1 field'}
    {{gap, 2^20, 1}, 'quor:missingField', 'line 1 of the file (data line 1 of 1) has 3 fields'}
    {{headers_only}, 'quor:noDataLine', 'ASCII_IMAGE_NO_DATA_LINE'}
    {{[folder '/missing.txt']}, 'quor:openFailed', 'ASCII_IMAGE_OPEN_FAILED'}
    {{gap}, 'quor:noCounts', 'line 2 of the file'}
    {{blank}, 'quor:noCounts', 'line 2 of the file'}
  };
  for k = 1:numel(statuses)
    c = statuses{k};
    expect_error(@() read_ascii_image(c{1}{:}), c{2}, c{3});
  end

  % Without counts: the inspection's, where they read every number.
  expect_equal(read_ascii_image(table), [1 2; 3 4; 5 6], 'a table without counts');
  info = inspect_ascii_image(table);
  expect_equal([info.header_lines, info.first_data_line, info.data_lines], [1 2 3], 'the lines of the table');
  expect_equal({info.advice, info.reads_all, info.fields_per_line, info.data_line_count}, {'reads_all', true, 2, 3}, ...
               'the advice on the table');
  expect_equal(size(info.mistakes), [0 1], 'no mistake in the table');
  info = inspect_ascii_image(blank);
  expect_equal({info.advice, info.blocking, info.blocking_line}, {'reads_part', 'line_without_number', 2}, ...
               'the advice on a blank line among the data');
  expect_equal({info.mistakes(1).name, info.mistakes(1).first_line}, {'line_without_number', 2}, 'its mistake');
  if isempty(info.mistakes(1).fix) || isempty(info.mistakes(1).explanation)
    error('test:failed', 'the mistake has no words');
  end
  expect_error(@() inspect_ascii_image([folder '/missing.txt']), 'quor:openFailed', 'ASCII_IMAGE_OPEN_FAILED');
  delete(headers_only, short_file, gap, table, blank);
  rmdir(folder);

  refused = {
    {sample, 3}, 'one or three arguments'
    {sample, 3, 4, 5}, 'one or three arguments'
    {42, 3, 4}, 'path must be a character row vector'
    {[sample; sample], 3, 4}, 'path must be a character row vector'
    {[sample char(0)], 3, 4}, 'zero character'
    {sample, '3', 4}, 'fields must be a real numeric scalar'
    {sample, true, 4}, 'fields must be a real numeric scalar'
    {sample, [3 3], 4}, 'fields must be a real numeric scalar'
    {sample, 3 + 1i, 4}, 'fields must be a real numeric scalar'
    {sample, 3, []}, 'lines must be a real numeric scalar'
    {sample, 2.5, 4}, 'fields must be a whole number'
    {sample, -1, 4}, 'fields must be a whole number'
    {sample, NaN, 4}, 'fields must be a whole number'
    {sample, 3, Inf}, 'lines must be a whole number'
    {sample, 3, 2^31}, 'lines must be a whole number'
    {sample, 3, -4}, 'lines must be a whole number'
  };
  for k = 1:size(refused, 1)
    call_arguments = refused{k, 1};
    expect_error(@() read_ascii_image(call_arguments{:}), 'quor:badArgument', refused{k, 2});
  end
  expect_error(@() two_results(sample), 'quor:badArgument', 'one result');
  expect_error(@() inspect_ascii_image(42), 'quor:badArgument', 'path must be a character row vector');
  expect_error(@() inspect_ascii_image(sample, 3), 'quor:badArgument', 'one argument');
  disp('read_ascii_image: every case passed');
end

function two_results(sample)
  [a, b] = read_ascii_image(sample, 3, 4);
end

function path = write_file(folder, name, text)
  path = [folder '/' name];
  file = fopen(path, 'w');
  fprintf(file, text);
  fclose(file);
end

function expect_equal(actual, expected, what)
  if ~isequaln(actual, expected)
    error('test:failed', '%s: got %s, expected %s', what, mat2str(actual), mat2str(expected));
  end
end

function expect_error(call, identifier, text)
  try
    call();
  catch err
    if ~strcmp(err.identifier, identifier) || isempty(strfind(err.message, text))
      error('test:failed', 'expected %s with "%s", got %s: %s', identifier, text, err.identifier, err.message);
    end
    return;
  end
  error('test:failed', 'expected %s with "%s", got no error', identifier, text);
end
