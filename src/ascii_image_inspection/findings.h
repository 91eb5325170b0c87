// SPDX-License-Identifier: MIT
// The findings: once the last line is in, the tallies become the report's
// counts and its likely mistakes (an unmarked header and the lines without
// a number among the first data lines are judged only now), and the advice
// is given.
#ifndef QUOR_ASCII_IMAGE_INSPECTION_FINDINGS_H
#define QUOR_ASCII_IMAGE_INSPECTION_FINDINGS_H

#include "tallies.h"

namespace quor::inspection {

// `ended_by_end_of_file_byte`: the reader stopped at a byte 0x1A.
void finish(inspector *state, bool ended_by_end_of_file_byte);

} // namespace quor::inspection

#endif
