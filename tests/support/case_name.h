// SPDX-License-Identifier: MIT
// The name of a parameterised test's instance: its case's own `name`, so
// that a failing row of a table names itself.
#ifndef QUOR_TESTS_CASE_NAME_H
#define QUOR_TESTS_CASE_NAME_H

#include <string>

#include <gtest/gtest.h>

namespace quor_test {

// An object rather than a function template, so that it can be named as
// the last argument of INSTANTIATE_TEST_SUITE_P for a table of any type.
struct case_name_of_param {
    template <typename test_case> std::string operator()(const testing::TestParamInfo<test_case> &info) const {
        return info.param.name;
    }
};
inline constexpr case_name_of_param case_name{};

} // namespace quor_test

#endif
