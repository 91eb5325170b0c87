// SPDX-License-Identifier: MIT
// The floating-point environment of a read: round to nearest, every
// exception masked, no flush to zero, set on entry and the caller's own
// restored exactly on return, flags included. In between, one IEEE division
// of two doubles that hold their operands exactly is correctly rounded,
// whatever mode the caller runs in, and any flag it raises is dropped with
// the restore: the caller sees neither.
//
// Only where the kernel set has such a scope: where the processor's double
// arithmetic is SSE2's, whose whole state is the one MXCSR register
// (x86-64). Elsewhere the conversion uses integer arithmetic alone and the
// environment is left untouched.
#ifndef QUOR_ASCII_IMAGE_NEAREST_ROUNDING_H
#define QUOR_ASCII_IMAGE_NEAREST_ROUNDING_H

#include "kernel/kernels.h"

namespace quor {

inline constexpr bool k_has_nearest_rounding_scope = kernels::has_nearest_rounding_scope;

inline float_environment enter_nearest_rounding() { return kernels::enter_nearest_rounding(); }

inline void leave_nearest_rounding(float_environment caller) { kernels::leave_nearest_rounding(caller); }

} // namespace quor

#endif
