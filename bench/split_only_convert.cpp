// A stand-in for the number conversion that converts nothing: it hands the
// whole field back to the splitter, which then skips it. A library built with
// it measures the reading and splitting alone.
#include "convert_field.h"

namespace quor {

field_conversion convert_field(const unsigned char *field, double * /*slot*/) { return field_conversion{field, false}; }

} // namespace quor
