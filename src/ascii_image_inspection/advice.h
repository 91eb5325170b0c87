// SPDX-License-Identifier: MIT
// The advice: from the tallies and the mistakes found, the counts to pass,
// the numbers a read with them stores, and the first mistake that keeps any
// counts from reading every number as it is meant.
#ifndef QUOR_ASCII_IMAGE_INSPECTION_ADVICE_H
#define QUOR_ASCII_IMAGE_INSPECTION_ADVICE_H

#include "tallies.h"

namespace quor::inspection {

// Fills state->result->advice; the mistakes are filled already.
void advise(inspector *state);

} // namespace quor::inspection

#endif
