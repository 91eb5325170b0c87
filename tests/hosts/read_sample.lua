-- SPDX-License-Identifier: MIT
-- Reads an ASCII image of three fields and 2 x 2 data lines through LuaJIT's FFI.
local ffi = require("ffi")
ffi.cdef [[
int32_t read_ascii_image(const char *path, int32_t field_count_1, int32_t field_count_2, int32_t field_count_3,
                         int32_t extent_1, int32_t extent_2, double *values);
]]
local library = ffi.load(ffi.os == "Windows" and "quor_ascii_image.dll" or "libquor_ascii_image.so.1")

local values = ffi.new("double[?]", 3 * 4) -- 1 + 1 + 1 fields, 2 * 2 data lines: plane j at values[j * 4]
local status = library.read_ascii_image(arg[1], 1, 1, 1, 2, 2, values)
print(string.format("status %d, plane 1: %g %g %g %g", status, values[4], values[5], values[6], values[7]))
os.exit(status == 0 and 0 or 1)
