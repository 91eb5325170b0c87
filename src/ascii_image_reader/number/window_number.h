// SPDX-License-Identifier: MIT
// The common number read from a window of 32 bytes with few branches: a
// mask of the window's non-digit bytes gives the integer digits, the point,
// the fraction digits and the number's end at once, and the digits, with
// the point taken out, are valued in their places, whatever their count,
// with no branch on the number's length, which varies from one number to
// the next.
//
// The form taken: at most 19 digits once leading zeros (and a point among
// them) are left out, the whole text ending inside the window, with an
// optional point between the digits, and an optional exponent of 1 to 4
// digits. Anything else (more digits, a longer exponent, no digit at all) is
// left to the general reading, which starts again from the text.
//
// The digits keep their places in the window: the value comes out times
// 10^(19 - digits), and the exponent takes the difference.
//
// In front of the window, an integer or decimal short enough to end inside
// one word is read from that word alone (read_word_number).
#ifndef QUOR_ASCII_IMAGE_WINDOW_NUMBER_H
#define QUOR_ASCII_IMAGE_WINDOW_NUMBER_H

#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/bit_scan.h"
#include "base/inline_hints.h"
#include "number/word_digits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quor {

// The window of text that read_window_number looks at for the digits.
inline constexpr std::size_t k_number_window = 32;

// The bytes it may read from the text on: the window, then the exponent's
// marker, its sign and one word of its digits.
inline constexpr std::size_t k_number_reach = k_number_window + 2 + 8;

// Bit i is set when byte i of the window is not an ASCII digit.
#if defined(__SSE2__)
// SSE2 is part of every x86-64 processor; elsewhere the word-at-a-time form
// below takes its place.
inline std::uint32_t non_digit_bits_of(__m128i bytes) {
    // Moved by 0x80 - '0', the digits become the 10 smallest signed bytes.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
    const __m128i last_digit = _mm_set1_epi8(static_cast<char>(0x80 - 256 + 9));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_add_epi8(bytes, shift), last_digit)));
}

inline std::uint32_t non_digit_bits_16(const unsigned char *p) {
    return non_digit_bits_of(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}

inline std::uint32_t non_digit_mask(const unsigned char *p) {
    return non_digit_bits_16(p) | (non_digit_bits_16(p + 16) << 16);
}
#else
// Eight lanes' top bits gathered into one byte, lane 0 in bit 0: each lane's
// bit lands in its own place of the product's top byte, with no carries.
constexpr std::uint32_t gather_lane_bits(std::uint64_t top_bits) {
    return static_cast<std::uint32_t>(((top_bits >> 7) * 0x0102040810204080U) >> 56);
}

inline std::uint32_t non_digit_mask(const unsigned char *p) {
    std::uint32_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        mask |= gather_lane_bits(non_digit_lanes(load_word(p + 8 * i) ^ 0x3030303030303030U)) << (8 * i);
    }
    return mask;
}
#endif

// Where the digits of value start in a number text that ends at `end` (at
// most one byte past the window): at the first byte from `text` on that is
// neither a '0' nor a point, or at `end`.
#if defined(__SSE2__)
// Bit i is set when byte i of the 16 from p on is a '0' or a point.
inline std::uint32_t zero_or_point_bits_16(const unsigned char *p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('0')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')))));
}

inline int first_significant_byte(const unsigned char *text, int end) {
    const std::uint32_t skipped = zero_or_point_bits_16(text) | (zero_or_point_bits_16(text + 16) << 16);
    return lowest_set_bit(std::uint64_t{~skipped} | (std::uint64_t{1} << end));
}
#else
inline int first_significant_byte(const unsigned char *text, int end) {
    int first = 0;
    while (first < end && (text[first] == '0' || text[first] == '.')) {
        ++first;
    }
    return first;
}
#endif

// The lanes below `count` (0 to 8) of a word.
constexpr std::uint64_t low_lanes(int count) {
    return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

// 32 bytes of ones, then 32 of zeros: the bytes from lanes_below(n) on
// have their first n (0 to 32) set, the lanes below n of a mask of the
// window, read with no product of the row's size.
struct lane_prefix_masks {
    unsigned char byte[2 * k_number_window];
};

constexpr lane_prefix_masks make_lane_prefix_masks() {
    lane_prefix_masks masks{};
    for (std::size_t i = 0; i < k_number_window; ++i) {
        masks.byte[i] = 0xFF;
    }
    return masks;
}

inline constexpr lane_prefix_masks k_lane_prefix_masks = make_lane_prefix_masks();

inline const unsigned char *lanes_below(int count) {
    return k_lane_prefix_masks.byte + static_cast<std::ptrdiff_t>(k_number_window) - count;
}

struct window_number {
    bool taken;          // the number has this form; otherwise the rest means nothing
    std::uint64_t value; // the digits as one integer, placed (placed_digits_value) when read from the window
    int exponent;        // value * 10^exponent
    int length;          // of the number text from `text` on
};

// The bytes that the digits' valuing reads from the first digit on: 16
// and 16 from one byte on, then 8 and 8 from one byte on.
inline constexpr std::size_t k_valued_bytes = 25;

// The value of a number's `digits` (0 to 19) digits, the point (at
// `point`, 0 to 32, or none there) taken out, times 10^(19 - digits): a
// 19-digit integer (below 10^19, it fits a word).
//
// The digits are valued alike, whatever their count: they stay where they
// are, lane i standing for 10^(18 - i), and the lanes from `digits` on are
// cleared, so no shift follows the digits' count
// (placed_digits_value(text, digits, point), below).

#if defined(__SSE2__)
// The value of 19 digit lanes (0-9 each), lanes 0 to 15 in `low` and 16
// to 18 in the first three bytes of `high` (the rest of which are 0): the
// 24 lanes in two registers, valued pairs, then quadruples, then eights at
// a time by multiply-adds of 16-bit lanes; lanes 16 to 18, the last three
// that count, get weights of their own, 100, 10 and 1.
QUOR_ALWAYS_INLINE std::uint64_t nineteen_lane_value(__m128i low, __m128i high) {
    // Pairs: the first digit of each 16-bit lane is its low byte.
    const __m128i low_byte = _mm_set1_epi16(0x00FF);
    const __m128i low_pairs =
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(low, low_byte), _mm_set1_epi16(10)), _mm_srli_epi16(low, 8));
    const __m128i high_pairs =
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(high, low_byte), _mm_setr_epi16(10, 1, 0, 0, 0, 0, 0, 0)),
                      _mm_srli_epi16(high, 8));
    // Quadruples in 32-bit lanes; lane 16 to 18's three digits in the first.
    const __m128i low_quads = _mm_madd_epi16(low_pairs, _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
    const __m128i high_quads = _mm_madd_epi16(high_pairs, _mm_setr_epi16(10, 1, 0, 0, 0, 0, 0, 0));
    // At most 9999, the quadruples fit 16-bit lanes again.
    const __m128i eights =
        _mm_madd_epi16(_mm_packs_epi32(low_quads, high_quads), _mm_setr_epi16(10000, 1, 10000, 1, 1, 0, 0, 0));
    const auto first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
    const auto second = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
    const auto last = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 8)));
    // Two products side by side, not one after the other.
    return std::uint64_t{first} * 100000000000 + std::uint64_t{second} * 1000 + last;
}

// The digit lanes of bytes 0-15 of a text (wanted_low_lanes) or 16-23
// (wanted_high_lanes, the rest 0), with the lanes from `digits` on cleared.
QUOR_ALWAYS_INLINE __m128i wanted_low_lanes(__m128i text_bytes, int digits) {
    return _mm_and_si128(_mm_sub_epi8(text_bytes, _mm_set1_epi8('0')),
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(lanes_below(digits))));
}

QUOR_ALWAYS_INLINE __m128i wanted_high_lanes(__m128i text_bytes, int digits) {
    return _mm_and_si128(_mm_sub_epi8(text_bytes, _mm_set1_epi8('0')),
                         _mm_loadl_epi64(reinterpret_cast<const __m128i *>(lanes_below(digits) + 16)));
}

QUOR_ALWAYS_INLINE std::uint64_t placed_digits_value(const unsigned char *text, int digits, int point) {
    const unsigned char *const kept = lanes_below(point);
    const __m128i kept_low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kept));
    const __m128i kept_high = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(kept + 16));
    const __m128i low_text =
        _mm_or_si128(_mm_and_si128(kept_low, _mm_loadu_si128(reinterpret_cast<const __m128i *>(text))),
                     _mm_andnot_si128(kept_low, _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 1))));
    const __m128i high_text =
        _mm_or_si128(_mm_and_si128(kept_high, _mm_loadl_epi64(reinterpret_cast<const __m128i *>(text + 16))),
                     _mm_andnot_si128(kept_high, _mm_loadl_epi64(reinterpret_cast<const __m128i *>(text + 17))));
    return nineteen_lane_value(wanted_low_lanes(low_text, digits), wanted_high_lanes(high_text, digits));
}
#else
// Word i of the digits with the point taken out, as digit lanes: the lanes
// before the point stay, the later ones come from one byte further on.
inline std::uint64_t digits_without_point(const unsigned char *p, int word, int point) {
    const std::uint64_t kept = load_word(lanes_below(point) + static_cast<std::ptrdiff_t>(8) * word);
    const unsigned char *const lanes = p + static_cast<std::ptrdiff_t>(8) * word;
    return ((load_word(lanes) & kept) | (load_word(lanes + 1) & ~kept)) ^ 0x3030303030303030U;
}

QUOR_ALWAYS_INLINE std::uint64_t placed_digits_value(const unsigned char *text, int digits, int point) {
    // The lanes before `digits` alone.
    const std::uint64_t low = digits_without_point(text, 0, point) & load_word(lanes_below(digits));
    const std::uint64_t middle = digits_without_point(text, 1, point) & load_word(lanes_below(digits) + 8);
    const std::uint64_t high = digits_without_point(text, 2, point) & load_word(lanes_below(digits) + 16);
    // Lanes 16 to 18 moved to the top of a word read as its last three digits.
    return (eight_lane_value(low) * 100000000 + eight_lane_value(middle)) * 1000 + eight_lane_value(high << 40);
}
#endif

// The short number whose text and the byte after it lie in one word (`word`,
// loaded from the text): up to 7 digits, or digits and a point in at most 7
// bytes, with no exponent. Everything comes from the one load, with no mask
// over the window; any other number is left untaken, for the window.
struct word_number {
    bool taken;          // the number has this form; otherwise the rest means nothing
    std::uint64_t lanes; // its digits, the point taken out, as eight digit lanes (eight_lane_value)
    int exponent;        // the digits' value times 10^exponent (0 to -6)
    int length;          // of the number text
    int point; // untaken: where the point is, when the word showed it with digits after it to its end; else -1
};
// Untaken with a length of 8, the word is eight digits, and `lanes` holds
// them as they are (read_long_integer takes them on).

QUOR_ALWAYS_INLINE word_number read_word_number(std::uint64_t word) {
    const std::uint64_t lanes = word ^ 0x3030303030303030U;
    const std::uint64_t non_digits = non_digit_lanes(lanes);
    // Bit 8 * n + 7 for the first non-digit, byte n; 64 when there is none.
    const int first = std::countr_zero(non_digits);
    const unsigned char after_integer = static_cast<unsigned char>(word >> ((first - 7) & 63));
    if (after_integer != '.') {
        const bool taken = first > 7 && first < 64 && (after_integer | 0x20U) != 'e';
        // Eight digits (first is 64) keep their lanes as they are.
        return word_number{taken, lanes << ((71 - first) & 56), 0, first >> 3, -1};
    }
    // The point's lane cleared, the lowest lane left ends the fraction.
    const std::uint64_t after_point = non_digits & (non_digits - 1);
    if (after_point == 0) {
        return word_number{false, 0, 0, 0, first >> 3}; // a longer fraction
    }
    const int end = lowest_set_bit(after_point);
    const unsigned char after_fraction = static_cast<unsigned char>(word >> ((end - 7) & 63));
    const int digits = (end >> 3) - 1;
    const bool taken = digits > 0 && (after_fraction | 0x20U) != 'e';
    // The fraction's lanes moved down onto the point's.
    const std::uint64_t integer_lanes = low_lanes(first >> 3);
    const std::uint64_t joined = (lanes & integer_lanes) | ((lanes >> 8) & ~integer_lanes);
    return word_number{taken, joined << ((64 - 8 * digits) & 63), (first >> 3) - (end >> 3) + 1, end >> 3, -1};
}

// The value of eight digit lanes as a double, which holds it exactly (it is
// below 10^8).
#if defined(__SSE2__)
// Widened to 16-bit lanes and joined by multiply-adds, pairs, quadruples,
// then the whole, and converted from the 32-bit lane with no trip through a
// general register.
QUOR_ALWAYS_INLINE double eight_lane_double(std::uint64_t lanes) {
#if defined(__x86_64__) || defined(_M_X64)
    const __m128i packed = _mm_cvtsi64_si128(static_cast<long long>(lanes));
#else
    const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&lanes));
#endif
    const __m128i wide = _mm_unpacklo_epi8(packed, _mm_setzero_si128());
    const __m128i pairs = _mm_madd_epi16(wide, _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1));
    const __m128i quads = _mm_madd_epi16(_mm_packs_epi32(pairs, pairs), _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
    const __m128i whole =
        _mm_madd_epi16(_mm_packs_epi32(quads, quads), _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
    return _mm_cvtsd_f64(_mm_cvtepi32_pd(whole));
}
#else
inline double eight_lane_double(std::uint64_t lanes) {
    return static_cast<double>(static_cast<std::int64_t>(eight_lane_value(lanes)));
}
#endif

// The number read on from its digits (`digits` of them from `digit_text`,
// the point at `value_point` from there): their value, placed as
// placed_digits_value does, and the exponent after the text's end, `end`.
// number.exponent is the placed value's already.
QUOR_ALWAYS_INLINE window_number finish_window_number(const unsigned char *text, int end, window_number number,
                                                      const unsigned char *digit_text, int digits, int value_point) {
    number.value = placed_digits_value(digit_text, digits, value_point);
    if ((text[end] | 0x20U) == 'e') {
        const unsigned char *p = text + end + 1;
        const bool negative = *p == '-';
        p += (*p == '-' || *p == '+') ? 1 : 0;
        const word_digits exponent = leading_digits(p);
        number.taken = exponent.count > 0 && exponent.count <= 4;
        number.exponent += negative ? -static_cast<int>(exponent.value) : static_cast<int>(exponent.value);
        number.length = static_cast<int>(p + exponent.count - text);
    }
    return number;
}

// `text` follows the sign; k_number_reach bytes from it may be read.
// `known_point`, when not -1, is where the point is, the word reading
// having found it (with only digits after it to the word's end).
QUOR_ALWAYS_INLINE window_number read_window_number(const unsigned char *text, int known_point) {
    // The bits above the window stand for whatever follows it, so every
    // count below stays within one byte past it, and no scan meets a zero
    // word (32 digits and a point still leave bits set after the point).
    const std::uint64_t non_digits = non_digit_mask(text) | ~std::uint64_t{0xFFFFFFFFU};
    int integer_digits = known_point;
    int point = 1;
    if (known_point < 0) {
        integer_digits = lowest_set_bit(non_digits);
        point = text[integer_digits] == '.' ? 1 : 0;
    }
    const int fraction_start = integer_digits + point;
    const int end = fraction_start + (point != 0 ? lowest_set_bit(non_digits >> fraction_start) : 0);
    const int digits = end - point;
    // In the placed value, digit i stands for 10^(18 - i), so the last one
    // before the point for 10^(19 - integer_digits): the number is the
    // placed value times 10^(integer_digits - 19), whatever the fraction's
    // length (with no point, integer_digits counts all the digits). Known
    // with the point, the exponent waits for no scan.
    window_number number{digits > 0, 0, integer_digits - k_short_number_digits, end};
    if (digits > k_short_number_digits) {
        // Leading zeros carry no value, nor does a point among them: a
        // small number's 17 digits often follow a few, as in 0.000123.
        // A path of its own, so that the common one keeps its registers.
        const int first_digit = first_significant_byte(text, end);
        const bool point_passed = point != 0 && first_digit > integer_digits;
        const int significant = end - first_digit - (point_passed ? 0 : point);
        number.exponent = -(end - fraction_start) - (k_short_number_digits - significant);
        // The text must end inside the window, or more digits may follow;
        // and the digits' valuing must read within the reach.
        number.taken = significant <= k_short_number_digits && end < static_cast<int>(k_number_window) &&
                       first_digit <= static_cast<int>(k_number_reach - k_valued_bytes);
        if (!number.taken) {
            return number;
        }
        return finish_window_number(text, end, number, text + first_digit, significant,
                                    point_passed ? static_cast<int>(k_number_window) : integer_digits - first_digit);
    }
    if (!number.taken) {
        return number;
    }
    return finish_window_number(text, end, number, text, digits, integer_digits);
}

} // namespace quor

#endif
