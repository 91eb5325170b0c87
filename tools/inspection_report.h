// SPDX-License-Identifier: MIT
// An inspection written for a person (text) or for a program (JSON, with
// the keys docs/inspect.md defines).
#ifndef QUOR_ASCII_IMAGE_DUMP_INSPECTION_REPORT_H
#define QUOR_ASCII_IMAGE_DUMP_INSPECTION_REPORT_H

#include <cstdio>

#include "quor_ascii_image_inspection.h"

namespace quor {

// Both return false when a write failed; errno tells why.
bool write_inspection_text(std::FILE *stream, const char *path, const ascii_image_inspection &inspection);
bool write_inspection_json(std::FILE *stream, const char *path, const ascii_image_inspection &inspection);

} // namespace quor

#endif
