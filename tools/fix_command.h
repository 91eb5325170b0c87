// SPDX-License-Identifier: MIT
// ascii_image_dump --fix -o OUT IN: a corrected copy of IN, by the
// inspection library's fix_ascii_image(), put in place as OUT whole or not
// at all (output_stream.h), never over IN; then the inspection of the copy,
// whose counts read it.
#ifndef QUOR_ASCII_IMAGE_DUMP_FIX_COMMAND_H
#define QUOR_ASCII_IMAGE_DUMP_FIX_COMMAND_H

#include <string>

namespace quor {

// Writes the copy and its report to stdout. Returns true, or false with
// *error saying why (nothing written then, and IN untouched either way).
bool run_fix_command(const char *input, const char *output, std::string *error);

} // namespace quor

#endif
