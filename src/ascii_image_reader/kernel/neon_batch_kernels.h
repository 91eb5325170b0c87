// SPDX-License-Identifier: MIT
// The batch kernels (batch_kernels.h) by 64-bit ARM's NEON, which every
// such processor has: a stretch classified with one de-interleaving load
// of 64 bytes, whose four registers hold bytes 4j to 4j + 3 in lane j, a
// compare per byte sought, and the compare results packed into one bit a
// byte by shifts that insert (each register's bit beside the others') and
// one that narrows: the movemask that NEON lacks. 62 instructions per 64
// bytes, the return included, against the portable set's 157 (g++ 12 -O2).
//
// The short-number valuation stays the portable one: the reader values on
// the baseline in turn (batch_kernels.h), and this set finds the field
// index of the inspection (src/ascii_image_inspection/word_road.cpp).
#ifndef QUOR_ASCII_IMAGE_NEON_BATCH_KERNELS_H
#define QUOR_ASCII_IMAGE_NEON_BATCH_KERNELS_H

#include <arm_neon.h>

#include <cstdint>

#include "base/byte_masks.h"
#include "kernel/batch_kernels.h"
#include "kernel/instruction_set.h"

#if !QUOR_USE_NEON
#error "neon_batch_kernels.h needs QUOR_USE_NEON (kernel/instruction_set.h)"
#endif

namespace quor {

struct neon_batch_kernels : portable_batch_kernels {
    static constexpr const char *name = "neon_batch_kernels";

    // Bit 4j + k of the result: lane j of bytes[k] (each all ones or zero).
    static std::uint64_t packed_bits(uint8x16x4_t bytes) {
        const uint8x16_t pairs_low = vsriq_n_u8(bytes.val[1], bytes.val[0], 1);
        const uint8x16_t pairs_high = vsriq_n_u8(bytes.val[3], bytes.val[2], 1);
        const uint8x16_t quads = vsriq_n_u8(pairs_high, pairs_low, 2);
        const uint8x16_t twice = vsriq_n_u8(quads, quads, 4);
        return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(twice), 4)), 0);
    }

    // ':' and ';' differ in the lowest bit alone.
    static uint8x16_t delimiters(uint8x16_t b) {
        return vorrq_u8(vorrq_u8(vceqq_u8(b, vdupq_n_u8(' ')), vceqq_u8(b, vdupq_n_u8(','))),
                        vceqq_u8(vorrq_u8(b, vdupq_n_u8(1)), vdupq_n_u8(';')));
    }

    static byte_masks classify_stretch(const unsigned char *p) {
        const uint8x16x4_t b = vld4q_u8(p);
        const uint8x16_t line_feed = vdupq_n_u8('\n');
        return byte_masks{
            packed_bits({{delimiters(b.val[0]), delimiters(b.val[1]), delimiters(b.val[2]), delimiters(b.val[3])}}),
            packed_bits({{vceqq_u8(b.val[0], line_feed), vceqq_u8(b.val[1], line_feed), vceqq_u8(b.val[2], line_feed),
                          vceqq_u8(b.val[3], line_feed)}}),
            packed_bits({{vceqzq_u8(b.val[0]), vceqzq_u8(b.val[1]), vceqzq_u8(b.val[2]), vceqzq_u8(b.val[3])}})};
    }
};

} // namespace quor

#endif
