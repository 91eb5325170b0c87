// SPDX-License-Identifier: MIT
// The numeric field conversion's general reading, bounded by the field's
// limit (number/general_reading.h).
#include "number/convert_field.h"

#include "number/general_reading.h"

namespace quor {

field_conversion convert_field_in_general(const unsigned char *field, const unsigned char *limit, double *slot) {
    return general_reading::convert_number<true>(field, limit, slot);
}

} // namespace quor
