#pragma once

#include <string>

/** Names each case of a parameterised suite after its parameter's `name`,
    for INSTANTIATE_TEST_SUITE_P. */
struct ByCaseName
{
    template <typename Info>
    std::string operator() (const Info& testInfo) const
    {
        return std::string (testInfo.param.name);
    }
};
