// SPDX-License-Identifier: MIT
// The tests' conversion of a field with no limit (terminated_conversion.h).
#include "support/terminated_conversion.h"

#include "number/general_reading.h"

namespace quor {

field_conversion convert_field(const unsigned char *field, double *slot) {
    return general_reading::convert_number<false>(field, nullptr, slot);
}

} // namespace quor
