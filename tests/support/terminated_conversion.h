// SPDX-License-Identifier: MIT
// Test support: the conversion of a field with no limit, for the tests, the
// fuzz target and the benchmark of the conversion, never the library. It
// reads each byte only once the one before it is known to belong to the
// number, so the field's own end (a delimiter, a zero byte, its line feed)
// is the only bound it needs; the library's bounded conversion
// (number/convert_field.h) is held to it. Built as an object library of
// the project's settings (quor_terminated_conversion), so that it rounds as
// the library does.
#ifndef QUOR_TESTS_TERMINATED_CONVERSION_H
#define QUOR_TESTS_TERMINATED_CONVERSION_H

#include "number/convert_field.h"

namespace quor {

// As the entries of number/convert_field.h, for a field that ends in its
// terminator, with no limit.
field_conversion convert_field(const unsigned char *field, double *slot);

} // namespace quor

#endif
