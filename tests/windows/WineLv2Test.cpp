// The Windows build's Vesk.lv2 under wine, loaded by the framework's own LV2
// hosting built for Windows, as the Linux suite loads the Linux bundle.
#include "WineRun.h"

#include <gtest/gtest.h>

using vesk::wine::facts;
using vesk::wine::Words;

TEST (Lv2UnderWine, FrameworkHostRunsTheBundleWithItsLatencyAndAnExactBypass)
{
    vesk::wine::WineRun wine ("VESK_WINDOWS_LV2_HOST");
    const auto output = wine.run();
    ASSERT_TRUE (wine.succeeded()) << output;
    const auto f = facts (output);

    EXPECT_EQ (f.at ("found"), Words { "1" });
    EXPECT_EQ (f.at ("name"), Words { "Vesk" });
    EXPECT_EQ (f.at ("channels"), (Words { "2", "2" }));
    EXPECT_EQ (f.at ("latency"), Words { "6" });
    EXPECT_EQ (f.at ("bypass-parameter"), Words { "1" });

    // Bypassed, every sample from the seventh on is the input six before.
    EXPECT_EQ (f.at ("bypassed"), (Words { "samples", "506", "differing", "0", "mirrored", "1" }));

    const auto& processed = f.at ("processed");
    ASSERT_EQ (processed.size(), 4u);
    EXPECT_EQ (processed[1], "1");
    EXPECT_GT (std::stod (processed[3]), 0.01);
}
