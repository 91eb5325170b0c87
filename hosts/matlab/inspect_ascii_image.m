% SPDX-License-Identifier: MIT

%  info = inspect_ascii_image(path)
%
%  What the ASCII image file PATH holds, by the quor_ascii_image inspection
%  library: its lines, the fields per data line, the likely mistakes with
%  their lines and fixes, and the counts that read it (the advice). The
%  fields of INFO are listed in the help of read_ascii_image.
%
%  Example:
%    info = inspect_ascii_image('glass.dat');
%    if ~info.reads_all, disp(info.mistakes(1).fix), end
%
%  See also read_ascii_image.
