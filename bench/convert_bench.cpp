// SPDX-License-Identifier: MIT
// The number conversion against fast_float, the C library's strtod (C
// locale) and std::from_chars, on the same strings in the same run. Each
// string sits in one buffer as the reader's fields do, followed by a
// delimiter, eight to a line; every parser gets the string's start, and
// fast_float and from_chars its end, ours as a read runs it the buffer's end
// (the reader lets it read to its block's end, well past the line).
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fast_float/fast_float.h>

#include "base/inline_hints.h"
#include "number/convert_field.h"
#include "support/number_texts.h"
#include "support/terminated_conversion.h"

namespace {

using quor_test::generator;
using quor_test::midpoint_text;
using quor_test::random_digits;
using quor_test::random_finite;
using quor_test::shortest;

struct data_set {
    std::string name;
    std::vector<unsigned char> buffer; // the strings, each followed by ' ' or '\n'
    std::vector<std::size_t> begin;
    std::vector<std::size_t> end;
    std::size_t text_bytes = 0;
};

std::string with_point(const std::string &digits, std::size_t position) {
    return digits.substr(0, position) + "." + digits.substr(position);
}

constexpr int k_strings_per_set = 10000;
constexpr int k_strings_per_line = 8;

data_set make_set(const std::string &name, const std::function<std::string(generator &)> &make) {
    generator rng(12345);
    data_set set;
    set.name = name;
    for (int i = 0; i < k_strings_per_set; ++i) {
        const std::string text = make(rng);
        set.begin.push_back(set.buffer.size());
        set.buffer.insert(set.buffer.end(), text.begin(), text.end());
        set.end.push_back(set.buffer.size());
        set.buffer.push_back(i % k_strings_per_line == k_strings_per_line - 1 ? '\n' : ' ');
        set.text_bytes += text.size();
    }
    set.buffer.push_back(0);
    return set;
}

std::vector<data_set> make_sets() {
    std::vector<data_set> sets;
    sets.push_back(make_set("shortest", [](generator &rng) { return shortest(random_finite(rng)); }));
    sets.push_back(
        make_set("unit_interval", [](generator &rng) { return shortest(static_cast<double>(rng() >> 11) * 0x1p-53); }));
    sets.push_back(make_set("short_decimal", [](generator &rng) {
        return std::to_string(rng() % 1000) + "." + std::to_string(100 + rng() % 900);
    }));
    sets.push_back(make_set("integer", [](generator &rng) { return std::to_string(rng() >> (rng() % 64)); }));
    sets.push_back(make_set("digits_20_40", [](generator &rng) {
        const std::string digits = random_digits(rng, 20 + rng() % 21);
        return with_point(digits, 1 + rng() % (digits.size() - 1));
    }));
    sets.push_back(make_set("midpoint_100", [](generator &rng) { return midpoint_text(rng, 100); }));
    sets.push_back(make_set("digits_348", [](generator &rng) {
        const std::string digits = random_digits(rng, 348);
        return with_point(digits, 1 + rng() % 40);
    }));
    return sets;
}

// The parser is a template argument, not a pointer, and inlined: each
// parser gets its own loop, with no call in it, as the reader's loop holds
// its conversion.
template <auto parse, bool in_nearest_rounding = false> void run(benchmark::State &state, const data_set &set) {
    const unsigned char *base = set.buffer.data();
    const unsigned char *limit = base + set.buffer.size();
    // As a read does, once for all its numbers.
    const quor::float_environment caller =
        in_nearest_rounding ? quor::enter_nearest_rounding() : quor::float_environment{};
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < set.begin.size(); ++i) {
            const double value = parse(base + set.begin[i], base + set.end[i], limit);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            sum += bits;
        }
        benchmark::DoNotOptimize(sum);
    }
    if (in_nearest_rounding) {
        quor::leave_nearest_rounding(caller);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(set.begin.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(set.text_bytes));
}

// The reader's conversion as it stands: it knows nothing beyond the field.
QUOR_ALWAYS_INLINE double parse_ours(const unsigned char *begin, const unsigned char * /*end*/,
                                     const unsigned char * /*limit*/) {
    double value = 0;
    quor::convert_field(begin, &value);
    return value;
}

// The conversion as a read runs it: told how far it may read, inside the
// read's nearest-rounding scope.
QUOR_ALWAYS_INLINE double parse_ours_in_read(const unsigned char *begin, const unsigned char * /*end*/,
                                             const unsigned char *limit) {
    double value = 0;
    quor::convert_field<true>(begin, limit, &value);
    return value;
}

QUOR_ALWAYS_INLINE double parse_fast_float(const unsigned char *begin, const unsigned char *end,
                                           const unsigned char * /*limit*/) {
    double value = 0;
    fast_float::from_chars(reinterpret_cast<const char *>(begin), reinterpret_cast<const char *>(end), value);
    return value;
}

QUOR_ALWAYS_INLINE double parse_strtod(const unsigned char *begin, const unsigned char * /*end*/,
                                       const unsigned char * /*limit*/) {
    return std::strtod(reinterpret_cast<const char *>(begin), nullptr);
}

QUOR_ALWAYS_INLINE double parse_from_chars(const unsigned char *begin, const unsigned char *end,
                                           const unsigned char * /*limit*/) {
    double value = 0;
    std::from_chars(reinterpret_cast<const char *>(begin), reinterpret_cast<const char *>(end), value);
    return value;
}

// The same strings give the same bits in every parser, or the comparison
// means nothing.
bool parsers_agree(const data_set &set) {
    const unsigned char *base = set.buffer.data();
    for (std::size_t i = 0; i < set.begin.size(); ++i) {
        const unsigned char *begin = base + set.begin[i];
        const unsigned char *end = base + set.end[i];
        const unsigned char *limit = base + set.buffer.size();
        const double ours = parse_ours(begin, end, limit);
        const quor::float_environment caller = quor::enter_nearest_rounding();
        const double in_read = parse_ours_in_read(begin, end, limit);
        quor::leave_nearest_rounding(caller);
        const double reference = parse_strtod(begin, end, limit);
        if (std::memcmp(&ours, &reference, sizeof ours) != 0 || std::memcmp(&in_read, &reference, sizeof ours) != 0) {
            std::fprintf(stderr, "%s: string %zu differs from strtod\n", set.name.c_str(), i);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    static const std::vector<data_set> sets = make_sets();
    for (const data_set &set : sets) {
        if (!parsers_agree(set)) {
            return 1;
        }
        benchmark::RegisterBenchmark((set.name + "/ours").c_str(),
                                     [&set](benchmark::State &state) { run<parse_ours>(state, set); });
        benchmark::RegisterBenchmark((set.name + "/ours_in_read").c_str(),
                                     [&set](benchmark::State &state) { run<parse_ours_in_read, true>(state, set); });
        benchmark::RegisterBenchmark((set.name + "/fast_float").c_str(),
                                     [&set](benchmark::State &state) { run<parse_fast_float>(state, set); });
        benchmark::RegisterBenchmark((set.name + "/strtod").c_str(),
                                     [&set](benchmark::State &state) { run<parse_strtod>(state, set); });
        benchmark::RegisterBenchmark((set.name + "/from_chars").c_str(),
                                     [&set](benchmark::State &state) { run<parse_from_chars>(state, set); });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
