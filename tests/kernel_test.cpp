// SPDX-License-Identifier: MIT
// Every kernel set this build compiles against the portable one, and the
// portable one against a plain byte-at-a-time reference, on edge cases swept
// in full and on about a million random windows from a fixed seed. Each
// input sits at the end of a heap block of exactly the bytes the kernel may
// read, so that AddressSanitizer sees a read beyond its reach.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "kernel/kernels.h"
#include "support/bits.h"
#include "support/case_count.h"

namespace {

using quor::integer_digits;
using quor::portable_kernels;

// ------------------------------------------------------------ the reference

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

std::uint32_t reference_non_digit_mask(const unsigned char *p) {
    std::uint32_t mask = 0;
    for (int i = 0; i < 32; ++i) {
        mask |= is_digit(p[i]) ? 0U : 1U << i;
    }
    return mask;
}

int reference_first_significant_byte(const unsigned char *text, int end) {
    int first = 0;
    while (first < end && (text[first] == '0' || text[first] == '.')) {
        ++first;
    }
    return first;
}

std::uint64_t reference_placed_digits_value(const unsigned char *text, int digits, int point) {
    std::uint64_t value = 0;
    for (int i = 0; i < 19; ++i) {
        const int byte = i < point ? i : i + 1;
        value = value * 10 + (i < digits ? static_cast<unsigned>(text[byte] - '0') : 0);
    }
    return value;
}

double reference_eight_lane_double(std::uint64_t lanes) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value = value * 10 + ((lanes >> (8 * i)) & 0xFF);
    }
    return static_cast<double>(value);
}

integer_digits reference_leading_integer_digits(const unsigned char *text) {
    integer_digits digits{0, 0};
    while (digits.count < 32 && is_digit(text[digits.count])) {
        digits.value = digits.value * 10 + static_cast<unsigned>(text[digits.count] - '0');
        ++digits.count;
    }
    return digits;
}

// Counts over 19 all mean "too many"; only then is the value meaningless.
bool same_integer_digits(const integer_digits &a, const integer_digits &b) {
    if (a.count > 19 || b.count > 19) {
        return a.count > 19 && b.count > 19;
    }
    return a.count == b.count && a.value == b.value;
}

// ---------------------------------------------------------------- the inputs

// A heap block of exactly `reach` bytes: the kernel's text is its start.
class exact_block {
  public:
    explicit exact_block(std::size_t reach) : bytes_(std::make_unique<unsigned char[]>(reach)), reach_(reach) {}
    unsigned char *fill(const unsigned char *from) {
        std::memcpy(bytes_.get(), from, reach_);
        return bytes_.get();
    }

  private:
    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t reach_;
};

// Bytes that matter to the kernels: digits above all, '0' and the point,
// the neighbours of the digits on either side, the exponent's marker, the
// delimiters, and bytes with the top bit set (signed lanes).
const unsigned char k_alphabet[] = {'0',  '0', '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8', '9',
                                    '9',  '.', '.',  '/',  ':',  'e',  'E',  '-',  '+',  ' ', ',',
                                    '\n', 0,   0x7F, 0x80, 0xB0, 0xB9, 0xBA, 0xAF, 0xFF, 0xD0};

struct window {
    unsigned char byte[48];
};

// A window of random bytes in which a run of digits, of random length,
// often comes first: the kernels' common inputs, and their ends.
window random_window(std::mt19937_64 &rng) {
    window w{};
    for (unsigned char &b : w.byte) {
        b = k_alphabet[rng() % sizeof k_alphabet];
    }
    const std::size_t run = rng() % 34;
    for (std::size_t i = 0; i < run; ++i) {
        w.byte[i] = static_cast<unsigned char>('0' + rng() % 10);
    }
    return w;
}

std::string shown(const unsigned char *p, std::size_t count) {
    std::ostringstream out;
    for (std::size_t i = 0; i < count; ++i) {
        out << (i == 0 ? "" : " ") << std::hex << std::setw(2) << std::setfill('0') << static_cast<unsigned>(p[i]);
    }
    return out.str();
}

// ------------------------------------------------------------ the checks

// One kernel set's results on one input, each against the portable set's,
// and the portable set's against the reference. Failures are counted, and
// only the first few reported, with their input.
struct checker {
    int failures = 0;

    void report(const char *set, const char *kernel, const std::string &input) {
        if (++failures <= 5) {
            ADD_FAILURE() << set << "::" << kernel << " differs on " << input;
        }
    }

    template <class set> void non_digit_mask(const char *name, const unsigned char *p) {
        const std::uint32_t portable = portable_kernels::non_digit_mask(p);
        if (set::non_digit_mask(p) != portable || portable != reference_non_digit_mask(p)) {
            report(name, "non_digit_mask", shown(p, 32));
        }
    }

    template <class set> void first_significant_byte(const char *name, const unsigned char *text, int end) {
        const int portable = portable_kernels::first_significant_byte(text, end);
        if (set::first_significant_byte(text, end) != portable ||
            portable != reference_first_significant_byte(text, end)) {
            report(name, "first_significant_byte", shown(text, 32) + ", end " + std::to_string(end));
        }
    }

    template <class set> void placed_digits_value(const char *name, const unsigned char *text, int digits, int point) {
        const std::uint64_t portable = portable_kernels::placed_digits_value(text, digits, point);
        if (set::placed_digits_value(text, digits, point) != portable ||
            portable != reference_placed_digits_value(text, digits, point)) {
            report(name, "placed_digits_value",
                   shown(text, quor::k_placed_digits_reach) + ", digits " + std::to_string(digits) + ", point " +
                       std::to_string(point));
        }
    }

    template <class set> void eight_lane_double(const char *name, std::uint64_t lanes) {
        const double portable = portable_kernels::eight_lane_double(lanes);
        if (quor_test::bits_of(set::eight_lane_double(lanes)) != quor_test::bits_of(portable) ||
            quor_test::bits_of(portable) != quor_test::bits_of(reference_eight_lane_double(lanes))) {
            std::ostringstream input;
            input << std::hex << lanes;
            report(name, "eight_lane_double", input.str());
        }
    }

    template <class set> void leading_integer_digits(const char *name, const unsigned char *text) {
        const std::uint64_t first_lanes = quor::load_word(text) ^ 0x3030303030303030U;
        const integer_digits portable = portable_kernels::leading_integer_digits(text, first_lanes);
        if (!same_integer_digits(set::leading_integer_digits(text, first_lanes), portable) ||
            !same_integer_digits(portable, reference_leading_integer_digits(text))) {
            report(name, "leading_integer_digits", shown(text, 32));
        }
    }
};

// Sets the window up for placed_digits_value: the `digits` bytes it values,
// around the one at `point` that it leaves out, are digits.
void make_placeable(window *w, int digits, int point) {
    for (int i = 0; i < digits; ++i) {
        unsigned char &b = w->byte[i < point ? i : i + 1];
        if (!is_digit(b)) {
            b = static_cast<unsigned char>('0' + (b % 10));
        }
    }
}

// Sets the window up for leading_integer_digits: eight digits first.
void make_integer(window *w) {
    for (int i = 0; i < 8; ++i) {
        if (!is_digit(w->byte[i])) {
            w->byte[i] = static_cast<unsigned char>('1' + (w->byte[i] % 9));
        }
    }
}

std::uint64_t random_lanes(std::mt19937_64 &rng) {
    std::uint64_t lanes = 0;
    for (int i = 0; i < 8; ++i) {
        lanes |= (rng() % 10) << (8 * i);
    }
    return lanes;
}

template <class set> void check_edges(const char *name, checker *check) {
    exact_block window_block(quor::k_window_kernel_reach);
    exact_block placed_block(quor::k_placed_digits_reach);
    // Every byte value at every place of a window of digits.
    for (int place = 0; place < 32; ++place) {
        for (int value = 0; value < 256; ++value) {
            window w{};
            std::memset(w.byte, '7', sizeof w.byte);
            w.byte[place] = static_cast<unsigned char>(value);
            check->non_digit_mask<set>(name, window_block.fill(w.byte));
            if (place >= 8) { // its text starts with eight digits
                check->leading_integer_digits<set>(name, window_block.fill(w.byte));
            }
            std::memset(w.byte, '0', place);
            for (int end = 0; end <= 32; ++end) {
                check->first_significant_byte<set>(name, window_block.fill(w.byte), end);
            }
        }
    }
    // Every count of digits and place of the point, over nines, over
    // zeros, and over digits whose neighbours beyond the count are digits
    // too (a lane from the count on must not count).
    for (const unsigned char digit : {'9', '0', '5'}) {
        for (int digits = 0; digits <= 19; ++digits) {
            for (int point = 0; point <= 32; ++point) {
                window w{};
                std::memset(w.byte, digit == '5' ? '8' : 'x', sizeof w.byte);
                for (int i = 0; i <= digits; ++i) {
                    w.byte[i] = i == point ? '.' : digit;
                }
                check->placed_digits_value<set>(name, placed_block.fill(w.byte), digits, point);
            }
        }
    }
    for (const std::uint64_t lanes : {std::uint64_t{0}, std::uint64_t{0x0909090909090909U},
                                      std::uint64_t{0x0100000000000000U}, std::uint64_t{0x0000000000000001U}}) {
        check->eight_lane_double<set>(name, lanes);
    }
}

template <class set> void check_random(const char *name, checker *check, std::size_t cases) {
    std::mt19937_64 rng(20261224);
    exact_block window_block(quor::k_window_kernel_reach);
    exact_block placed_block(quor::k_placed_digits_reach);
    for (std::size_t k = 0; k < cases && check->failures == 0; ++k) {
        window w = random_window(rng);
        check->non_digit_mask<set>(name, window_block.fill(w.byte));
        check->first_significant_byte<set>(name, window_block.fill(w.byte), static_cast<int>(rng() % 33));
        make_integer(&w);
        check->leading_integer_digits<set>(name, window_block.fill(w.byte));
        const int digits = static_cast<int>(rng() % 20);
        const int point = static_cast<int>(rng() % 33);
        w = random_window(rng);
        make_placeable(&w, digits, point);
        check->placed_digits_value<set>(name, placed_block.fill(w.byte), digits, point);
        check->eight_lane_double<set>(name, random_lanes(rng));
    }
}

template <class... sets> void check_every_set(quor::kernel_set_list<sets...> /*list*/, checker *check) {
    // Five kernels checked per case: about a million checks in all.
    const std::size_t cases = quor_test::case_count(200000);
    (check_edges<sets>(sets::name, check), ...);
    (check_random<sets>(sets::name, check, cases), ...);
}

TEST(Kernels, EveryCompiledSetAgreesWithThePortableOne) {
    checker check;
    check_every_set(quor::compiled_kernel_sets{}, &check);
    EXPECT_EQ(check.failures, 0);
}

} // namespace
