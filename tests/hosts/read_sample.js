// SPDX-License-Identifier: MIT
// Reads an ASCII image of three fields and 2 x 2 data lines with koffi (npm install koffi).
const koffi = require('koffi');

const library = koffi.load(process.platform === 'win32' ? 'quor_ascii_image.dll' : 'libquor_ascii_image.so.1');
const readAsciiImage = library.func('int32_t read_ascii_image(const char *path, int32_t field_count_1, ' +
    'int32_t field_count_2, int32_t field_count_3, int32_t extent_1, int32_t extent_2, _Out_ double *values)');

const values = new Float64Array(3 * 4); // 1 + 1 + 1 fields, 2 * 2 data lines: plane j is values[j * 4 ..]
const status = readAsciiImage(process.argv[2], 1, 1, 1, 2, 2, values);
console.log(`status ${status}, plane 1: ${values.slice(4, 8).join(' ')}`);
process.exitCode = status === 0 ? 0 : 1;
