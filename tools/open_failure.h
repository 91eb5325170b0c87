// SPDX-License-Identifier: MIT
// Why a file could not be opened for reading, in the operating system's
// words: the read itself says only ASCII_IMAGE_OPEN_FAILED.
#ifndef QUOR_ASCII_IMAGE_DUMP_OPEN_FAILURE_H
#define QUOR_ASCII_IMAGE_DUMP_OPEN_FAILURE_H

#include <string>

namespace quor {

std::string open_failure_reason(const char *path);

} // namespace quor

#endif
