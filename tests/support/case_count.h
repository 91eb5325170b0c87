// SPDX-License-Identifier: MIT
// How many random cases a randomised test runs: its full count, or a tenth
// under a sanitizer. Every case still runs the same checks; only the number
// of random draws shrinks. (Under qemu-user the full counts take seconds.)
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

namespace quor_test {

#if defined(QUOR_TEST_SANITIZED)
inline constexpr std::size_t k_sanitizer_divisor = 10;
#else
inline constexpr std::size_t k_sanitizer_divisor = 1;
#endif

// `full` cases, divided as above, and never fewer than one.
constexpr std::size_t case_count(std::size_t full) {
    return full / k_sanitizer_divisor > 0 ? full / k_sanitizer_divisor : 1;
}

} // namespace quor_test

#endif
