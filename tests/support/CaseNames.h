#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace lexitally::testnames {

// A test name made of a case's `name`: letters and digits kept, everything
// else an underscore, as GoogleTest accepts in names.
struct ByCaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        std::string name;
        for (const char* p = info.param.name; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    }
};

}  // namespace lexitally::testnames
