// SPDX-License-Identifier: MIT
// The kernel layer's one interface: the few routines on a window of text
// that have a form per instruction set, gathered in a kernel set (a struct
// of static functions), and `kernels`, the set this build runs. The number
// readers call kernels::name(...) and never ask which set it is.
//
// Every set gives, for `text` the bytes of a number after its sign:
//
//   std::uint32_t non_digit_mask(p)        bit i set when p[i], i < 32, is
//                                          not an ASCII digit
//   int first_significant_byte(text, end)  the first i < end with text[i]
//                                          neither '0' nor '.', else end
//                                          (end <= 32)
//   std::uint64_t placed_digits_value(text, digits, point)
//                                          the first `digits` (0 to 19)
//                                          digits of text with the byte at
//                                          `point` (0 to 32) left out, lane
//                                          i standing for 10^(18 - i);
//                                          reads k_placed_digits_reach bytes
//   double eight_lane_double(lanes)        eight digit lanes (0-9 each, the
//                                          first in the low byte) valued
//   integer_digits leading_integer_digits(text, first_lanes)
//                                          the digits that lead a text whose
//                                          first 8 bytes are digits, with
//                                          `first_lanes` their lanes; reads
//                                          32 bytes
//   has_nearest_rounding_scope, enter_nearest_rounding(),
//   leave_nearest_rounding(caller)         the read's floating-point scope
//                                          (nearest_rounding.h)
//
// A set is a struct that derives from the set below it and redefines only
// the kernels that it does better: sse2_kernels from portable_kernels. A
// new set goes in a file of its own beside them, is added to
// compiled_kernel_sets below (which the kernel test walks) and, where the
// build allows it, chosen as `kernels` here: nowhere else. A choice at run
// time passes a set as a template argument; a set holds no state.
#ifndef QUOR_ASCII_IMAGE_KERNELS_H
#define QUOR_ASCII_IMAGE_KERNELS_H

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "kernel/instruction_set.h"
#include "kernel/portable_kernels.h"
#if QUOR_USE_SSE2
#include "kernel/sse2_kernels.h"
#endif

namespace quor {

// The bytes that placed_digits_value reads from `text` on: 16 and 16 from
// one byte on, then 8 and 8 from one byte on.
inline constexpr std::size_t k_placed_digits_reach = 25;

// The bytes that non_digit_mask, first_significant_byte and
// leading_integer_digits read from their text on.
inline constexpr std::size_t k_window_kernel_reach = k_number_window;

template <class set>
concept kernel_set = requires(const unsigned char *text, std::uint64_t lanes, int count, float_environment caller) {
    { set::name } -> std::convertible_to<const char *>;
    { set::non_digit_mask(text) } -> std::same_as<std::uint32_t>;
    { set::first_significant_byte(text, count) } -> std::same_as<int>;
    { set::placed_digits_value(text, count, count) } -> std::same_as<std::uint64_t>;
    { set::eight_lane_double(lanes) } -> std::same_as<double>;
    { set::leading_integer_digits(text, lanes) } -> std::same_as<integer_digits>;
    { set::has_nearest_rounding_scope } -> std::convertible_to<bool>;
    { set::enter_nearest_rounding() } -> std::same_as<float_environment>;
    set::leave_nearest_rounding(caller);
};

template <class... sets> struct kernel_set_list {};

#if QUOR_USE_SSE2
using kernels = sse2_kernels;
using compiled_kernel_sets = kernel_set_list<portable_kernels, sse2_kernels>;
#else
using kernels = portable_kernels;
using compiled_kernel_sets = kernel_set_list<portable_kernels>;
#endif

// Whether `set` is among those the kernel test walks.
template <class set, class... sets> constexpr bool is_listed(kernel_set_list<sets...> /*list*/) {
    return (std::is_same_v<set, sets> || ...);
}

static_assert(kernel_set<portable_kernels>);
static_assert(kernel_set<kernels>);
static_assert(is_listed<kernels>(compiled_kernel_sets{}), "the kernel test must hold the chosen set");

} // namespace quor

#endif
