// SPDX-License-Identifier: MIT
#include "value_output.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "output_buffer.h"

namespace quor {
namespace {

// The shortest text that reads back to the same double, straight from the
// bits (std::to_chars: no search loop). An infinity is written as a number
// too large for a double, which this library (it knows no word "inf"),
// numpy and Python all read back as that infinity; nan is a slot the read
// left alone.
char *write_value(char *p, double value) {
    if (std::isnan(value)) {
        std::memcpy(p, "nan", 3);
        return p + 3;
    }
    if (std::isinf(value)) {
        const char *const text = value < 0 ? "-1e999" : "1e999";
        const std::size_t length = value < 0 ? 6 : 5;
        std::memcpy(p, text, length);
        return p + length;
    }
    return std::to_chars(p, p + output_buffer::k_chunk - 1, value).ptr;
}

bool write_rows(output_buffer *out, char separator, const double *values, std::int64_t fields, std::int64_t lines) {
    for (std::int64_t i = 0; i < lines && fields > 0; ++i) {
        char *p = out->reserve();
        for (std::int64_t j = 0;;) {
            p = write_value(p, values[j * lines + i]);
            if (++j == fields) {
                break;
            }
            *p++ = separator;
            out->commit(p);
            p = out->reserve();
        }
        *p++ = '\n';
        out->commit(p);
    }
    return out->flush();
}

// Version 1.0 of the format: magic, version, a header of Python literal
// text padded with spaces to a multiple of 64 bytes, then the raw values.
std::string npy_header(std::int64_t fields, std::int64_t lines) {
    const char *const type = std::endian::native == std::endian::little ? "<f8" : ">f8";
    std::string dictionary = std::string("{'descr': '") + type + "', 'fortran_order': False, 'shape': (" +
                             std::to_string(fields) + ", " + std::to_string(lines) + "), }";
    const std::size_t preamble = 10; // magic (6), version (2), header length (2)
    const std::size_t unpadded = preamble + dictionary.size() + 1;
    dictionary.append((64 - unpadded % 64) % 64, ' ');
    dictionary.push_back('\n');
    const std::size_t length = dictionary.size();
    std::string header("\x93NUMPY\x01\x00", 8);
    header.push_back(static_cast<char>(length & 0xFF));
    header.push_back(static_cast<char>(length >> 8));
    return header + dictionary;
}

bool write_npy(std::FILE *stream, const double *values, std::int64_t fields, std::int64_t lines) {
    const std::string header = npy_header(fields, lines);
    if (std::fwrite(header.data(), 1, header.size(), stream) != header.size()) {
        return false;
    }
    const auto count = static_cast<std::size_t>(fields) * static_cast<std::size_t>(lines);
    return count == 0 || std::fwrite(values, sizeof(double), count, stream) == count;
}

} // namespace

bool write_values(std::FILE *stream, value_format format, const double *values, std::int64_t fields,
                  std::int64_t lines) {
    fields = fields > 0 ? fields : 0;
    lines = lines > 0 ? lines : 0;
    if (format == value_format::npy) {
        return write_npy(stream, values, fields, lines);
    }
    output_buffer out(stream);
    return write_rows(&out, format == value_format::csv ? ',' : ' ', values, fields, lines);
}

} // namespace quor
