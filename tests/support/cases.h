// Names of table cases: GoogleTest needs alphanumeric names, the tables carry titles.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

inline std::string titleToName(const std::string& title) {
    std::string name;
    for (char c : title) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for cases with a `title`.
struct CaseTitle {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return titleToName(info.param.title);
    }
};
