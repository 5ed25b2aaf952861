/*
 * Checks bk::parseResourceName against a table of resource names. Each row gives the expected
 * return value, whether the three outputs are written at all, and the stem, scale and extension
 * expected when they are. The rows set the splitting rules. A digit from 1 to 3 followed by a
 * lower-case x just before the extension is a scale, and an underscore before it is dropped. Any
 * other ending stays in the stem with scale 1. The extension is lower-cased.
 */
#include "editor-kit/ResourceName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{

struct NameCase
{
    const char* name;
    bool result;
    bool writesOutputs;
    const char* stem;
    int scale;
    const char* extension;
};

// gtest prints a failing parameter with this; an empty name would print as nothing, so it gets a
// visible label instead.
void PrintTo (const NameCase& c, std::ostream* out) { *out << (*c.name != 0 ? c.name : "(empty name)"); }

class ResourceNameSplit : public ::testing::TestWithParam<NameCase>
{};

TEST_P (ResourceNameSplit, GivesStemScaleAndType)
{
    const auto& c = GetParam();

    // Sentinels that no row expects, so the else branch can tell that a rejected name left every
    // output as it was.
    juce::String stem ("untouched"), extension ("untouched");
    int scale = 99;

    EXPECT_EQ (bk::parseResourceName (c.name, stem, scale, extension), c.result);

    // Result and writes are checked apart because "_2x_png" returns false yet still fills the
    // outputs, with an empty stem and scale 2.
    if (c.writesOutputs)
    {
        EXPECT_EQ (stem, juce::String (c.stem));
        EXPECT_EQ (scale, c.scale);
        EXPECT_EQ (extension, juce::String (c.extension));
    }
    else
    {
        EXPECT_EQ (stem, "untouched");
        EXPECT_EQ (scale, 99);
        EXPECT_EQ (extension, "untouched");
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Names, ResourceNameSplit, ::testing::Values (
    //        name             result  writes  stem       scale  extension
    NameCase { "dial2x_png",    true,   true,   "dial",     2,    "png" },
    NameCase { "art_json",      true,   true,   "art",      1,    "json" },
    NameCase { "head01x_png",   true,   true,   "head0",    1,    "png" },
    NameCase { "room1003x_png", true,   true,   "room100",  3,    "png" },
    NameCase { "dial_3x_png",   true,   true,   "dial",     3,    "png" },
    NameCase { "Logo_PNG",      true,   true,   "Logo",     1,    "png" },
    NameCase { "dial4x_png",    true,   true,   "dial4x",   1,    "png" },
    NameCase { "dial2X_png",    true,   true,   "dial2X",   1,    "png" },
    NameCase { "2x_png",        true,   true,   "2x",       1,    "png" },
    NameCase { "a1x_png",       true,   true,   "a",        1,    "png" },
    NameCase { "_2x_png",       false,  true,   "",         2,    "png" },
    NameCase { "readme",        false,  false,  "",         0,    "" },
    NameCase { "_png",          false,  false,  "",         0,    "" },
    NameCase { "",              false,  false,  "",         0,    "" }));
// clang-format on

} // namespace
