// SPDX-License-Identifier: MIT
// The floating-point environment of a read: round to nearest, every
// exception masked, no flush to zero, set on entry and the caller's own
// restored exactly on return, flags included. In between, one IEEE division
// of two doubles that hold their operands exactly is correctly rounded,
// whatever mode the caller runs in, and any flag it raises is dropped with
// the restore: the caller sees neither.
//
// Only where the processor's double arithmetic is SSE2's, whose whole state
// is the one MXCSR register (x86-64); elsewhere the conversion uses integer
// arithmetic alone and the environment is left untouched.
#ifndef QUOR_ASCII_IMAGE_NEAREST_ROUNDING_H
#define QUOR_ASCII_IMAGE_NEAREST_ROUNDING_H

#include <cstdint>

#if defined(__SSE2__) && (defined(__x86_64__) || defined(_M_X64))
#include <xmmintrin.h>
#define QUOR_NEAREST_ROUNDING_SCOPE 1
#else
#define QUOR_NEAREST_ROUNDING_SCOPE 0
#endif

namespace quor {

inline constexpr bool k_has_nearest_rounding_scope = QUOR_NEAREST_ROUNDING_SCOPE != 0;

struct float_environment {
    std::uint32_t saved; // the caller's MXCSR
};

#if QUOR_NEAREST_ROUNDING_SCOPE
// All six exceptions masked (bits 7 to 12), flags clear, round to nearest
// (bits 13 and 14 clear), no denormals-are-zero (bit 6) nor flush-to-zero
// (bit 15): the processor's own state at reset.
inline constexpr std::uint32_t k_nearest_rounding_mxcsr = 0x1F80;

inline float_environment enter_nearest_rounding() {
    const float_environment caller{_mm_getcsr()};
    _mm_setcsr(k_nearest_rounding_mxcsr);
    return caller;
}

inline void leave_nearest_rounding(float_environment caller) { _mm_setcsr(caller.saved); }
#else
inline float_environment enter_nearest_rounding() { return float_environment{0}; }
inline void leave_nearest_rounding(float_environment /*caller*/) {}
#endif

} // namespace quor

#endif
