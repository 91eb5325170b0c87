// Placeholder conversion: the grammar is complete, the value is not yet
// correctly rounded. Replaced by the exact integer conversion.
#include "convert_field.h"

#include "byte_class.h"

namespace quor {

field_conversion convert_field(const unsigned char *field, double *slot) {
    const unsigned char *p = field;
    // The space is white space but also a delimiter, which ends the field.
    while (*p != '\n' && has_class(*p, k_white_space) && !has_class(*p, k_delimiter)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    double value = 0;
    int digits = 0;
    int fraction = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        value = value * 10 + (*p - '0');
    }
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p, ++digits, ++fraction) {
            value = value * 10 + (*p - '0');
        }
    }
    if (digits == 0) {
        return field_conversion{p, false};
    }
    int exponent = 0;
    if (*p == 'e' || *p == 'E') {
        ++p;
        const bool exponent_negative = *p == '-';
        if (*p == '-' || *p == '+') {
            ++p;
        }
        for (; *p >= '0' && *p <= '9'; ++p) {
            exponent = exponent < 10000 ? exponent * 10 + (*p - '0') : exponent;
        }
        exponent = exponent_negative ? -exponent : exponent;
    }
    for (int e = exponent - fraction; e > 0; --e) {
        value *= 10;
    }
    for (int e = exponent - fraction; e < 0; ++e) {
        value /= 10;
    }
    *slot = negative ? -value : value;
    return field_conversion{p, true};
}

} // namespace quor
