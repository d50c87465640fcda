// Parameterised tests whose cases carry a name: each case is named by its `name` field, in the
// test's name (the same in every build) and where GoogleTest prints the parameter.
#ifndef LEXOMAT_TESTS_NAMED_CASES_H
#define LEXOMAT_TESTS_NAMED_CASES_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace lexomat_test {

template <class Case> std::string case_name(const ::testing::TestParamInfo<Case> &info) {
    return std::string(info.param.name);
}

} // namespace lexomat_test

// Instantiates the parameterised test `suite` over `cases` (a generator such as
// ::testing::ValuesIn), each named by its name field. Used once per case type, at namespace
// scope beside the type.
#define LEXOMAT_NAMED_CASES(prefix, suite, cases)                                                  \
    inline void PrintTo(const suite::ParamType &c, std::ostream *os) {                             \
        *os << c.name;                                                                             \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(prefix, suite, cases, lexomat_test::case_name<suite::ParamType>)

#endif // LEXOMAT_TESTS_NAMED_CASES_H
