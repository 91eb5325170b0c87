// SPDX-License-Identifier: MIT
// The inspection's facts handed out in the caller's versioned structs of
// the public header, for every library whose entries inspect: this one's
// over a path and the sources library's over its other sources.
#ifndef QUOR_ASCII_IMAGE_INSPECTION_INSPECTION_HAND_OUT_H
#define QUOR_ASCII_IMAGE_INSPECTION_INSPECTION_HAND_OUT_H

#include "image_inspection.h"
#include "quor_ascii_image_inspection.h"

namespace quor {

// Whether the caller's struct may be filled: not NULL, and at least as
// large as the first version.
bool takes_inspection(const ascii_image_inspection *result);
bool takes_failure(const ascii_image_failure *failure);

void hand_out_inspection(const image_inspection &facts, ascii_image_inspection *result);
void hand_out_failure(const read_failure &found, ascii_image_failure *failure);

} // namespace quor

#endif
