// SPDX-License-Identifier: MIT
// How many random cases a randomised test runs: its full count natively, a
// tenth under a sanitizer, and the build's divisor (QUOR_TEST_CASE_DIVISOR,
// set for runs under an emulator) on top. Every case still runs the same
// checks; only the number of random draws shrinks.
#ifndef QUOR_TEST_CASE_COUNT_H
#define QUOR_TEST_CASE_COUNT_H

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define QUOR_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUOR_TEST_SANITIZED 1
#endif

#ifndef QUOR_TEST_CASE_DIVISOR
#define QUOR_TEST_CASE_DIVISOR 1
#endif

namespace quor_test {

#if defined(QUOR_TEST_SANITIZED)
inline constexpr std::size_t k_sanitizer_divisor = 10;
#else
inline constexpr std::size_t k_sanitizer_divisor = 1;
#endif

inline constexpr std::size_t k_case_divisor = k_sanitizer_divisor * QUOR_TEST_CASE_DIVISOR;

// `full` cases, divided as above, and never fewer than one.
constexpr std::size_t case_count(std::size_t full) { return full / k_case_divisor > 0 ? full / k_case_divisor : 1; }

} // namespace quor_test

#endif
