// The Windows build of Vesk.clap, loaded under wine by the Windows build of
// the CLAP test host, held against the Linux bundle loaded in this process by
// the same host code: what a host reads, the audio, the state blocks, and the
// editor in a win32 window.
#include "ClapSession.h"
#include "WineRun.h"
#include "engine/EngineSignals.h"

#include <gtest/gtest.h>

using namespace vesk::clap::test;
using vesk::wine::facts;
using vesk::wine::Words;

namespace
{
struct WineRun : vesk::wine::WineRun
{
    WineRun()
        : vesk::wine::WineRun ("VESK_WINDOWS_CLAP_HOST")
    {}
};

Stereo drums()
{
    constexpr double rate = 48000.0, seconds = 6.0;
    return { vesk::testing::drumLoop (rate, seconds, -6.0, 1), vesk::testing::drumLoop (rate, seconds, -9.0, 7) };
}

double kWeightedLevelDb (const std::vector<float>& x)
{
    vesk::CompressorEngine weighting;
    weighting.prepare (48000.0, 1);
    return vesk::testing::powerDb (vesk::testing::kWeightedPower (weighting, x, 24000));
}

double largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double largest = 0.0;

    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::abs ((double) a[i] - (double) b[i]));

    return largest;
}
}

TEST (ClapUnderWine, HostReadsTheSameDescriptionPortsLatencyAndParameters)
{
    WineRun wine;
    const auto onWindows = wine.run ("describe");
    ASSERT_TRUE (wine.succeeded());

    EXPECT_EQ (onWindows, describePlugin());
    EXPECT_NE (onWindows.find ("\nlatency 6\n"), std::string::npos) << onWindows;
    EXPECT_NE (onWindows.find ("param "), std::string::npos) << onWindows;
}

struct AudioCase
{
    const char* name;
    double knob;
    double sampleTolerance; // 0: not compared sample by sample
    double levelToleranceDb;
};

void PrintTo (const AudioCase& c, std::ostream* out) { *out << c.name; }

class ClapUnderWineAudio : public ::testing::TestWithParam<AudioCase>
{};

TEST_P (ClapUnderWineAudio, MatchesTheLinuxBundleOnTheDrums)
{
    const auto& c = GetParam();
    const auto input = drums();
    WineRun wine;
    ASSERT_TRUE (writeFile (wine.path ("in.f32"), toBytes (input)));
    wine.run ("render " + std::to_string (c.knob) + " in.f32 out.f32");
    ASSERT_TRUE (wine.succeeded());

    const auto onWindows = fromBytes (readFile (wine.path ("out.f32")));
    const auto onLinux = render (input, c.knob);
    ASSERT_EQ (onWindows.left.size(), input.left.size());

    const std::pair<const std::vector<float>*, const std::vector<float>*> channels[] {
        { &onWindows.left, &onLinux.left }, { &onWindows.right, &onLinux.right }
    };

    for (const auto& [fromWindows, fromLinux] : channels)
    {
        // The plug-in changed the sound, so that agreeing means something.
        ASSERT_GT (largestDifference (*fromLinux, input.left) + largestDifference (*fromLinux, input.right), 1.0e-3);

        if (c.sampleTolerance > 0.0)
        {
            EXPECT_LE (largestDifference (*fromWindows, *fromLinux), c.sampleTolerance);
        }

        EXPECT_NEAR (kWeightedLevelDb (*fromWindows), kWeightedLevelDb (*fromLinux), c.levelToleranceDb);
    }
}

// Different compilers and maths libraries round differently; at 70 the
// loudness calibrator feeds its own output back and magnifies that, so only
// the level it settles at is held there.
INSTANTIATE_TEST_SUITE_P (Knobs, ClapUnderWineAudio, ::testing::Values (AudioCase { "Knob0", 0.0, 1.0e-6, 1.0e-4 }, AudioCase { "Knob35", 35.0, 1.0e-6, 1.0e-4 }, AudioCase { "Knob70", 70.0, 0.0, 0.02 }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (ClapUnderWine, StateBlocksCrossBetweenWindowsAndLinuxByteForByte)
{
    for (const double knob : { 0.0, 72.5 })
    {
        SCOPED_TRACE (knob);
        WineRun wine;

        wine.run ("state " + std::to_string (knob) + " windows.state");
        ASSERT_TRUE (wine.succeeded());
        const auto fromWindows = readFile (wine.path ("windows.state"));
        const auto fromLinux = stateAt (knob);
        ASSERT_FALSE (fromLinux.empty());
        EXPECT_EQ (fromWindows, fromLinux);

        const auto inLinux = reload (fromWindows);
        EXPECT_TRUE (inLinux.loaded);
        EXPECT_NEAR (inLinux.knob, knob, 1.0e-4);
        EXPECT_EQ (inLinux.saved, fromWindows);

        ASSERT_TRUE (writeFile (wine.path ("linux.state"), fromLinux));
        const auto inWindows = facts (wine.run ("reload linux.state again.state"));
        ASSERT_TRUE (wine.succeeded());
        const auto& loaded = inWindows.at ("loaded");
        ASSERT_EQ (loaded.size(), 3u);
        EXPECT_EQ (loaded[0], "1");
        EXPECT_NEAR (std::stod (loaded[2]), knob, 1.0e-4);
        EXPECT_EQ (readFile (wine.path ("again.state")), fromLinux);
    }
}

TEST (ClapUnderWine, EditorEmbedsInAWin32WindowAndFollowsItsSize)
{
    WineRun wine;
    const auto output = wine.run ("embed");
    ASSERT_TRUE (wine.succeeded()) << output;
    const auto f = facts (output);

    EXPECT_EQ (f.at ("preferred"), (Words { "win32", "0" }));
    EXPECT_EQ (f.at ("supported"), (Words { "1", "floating", "0", "x11", "0" }));
    EXPECT_EQ (f.at ("timerless"), Words { "1" });
    EXPECT_EQ (f.at ("created"), (Words { "1", "parented", "1", "shown", "1" }));

    // The editor is a visible child of our window, at the size it reports,
    // with the scene drawn in it.
    const auto& size = f.at ("size");
    EXPECT_EQ (f.at ("child"), (Words { "1", "visible", "1", size.at (0), size.at (1) }));
    EXPECT_GT (std::stoi (f.at ("colours").at (0)), 1000);

    // Set to a larger size the editor accepts, the window takes it.
    const auto& resized = f.at ("resized");
    ASSERT_EQ (resized.size(), 10u);
    EXPECT_EQ (resized.at (0), "1");
    EXPECT_GT (std::stoi (resized.at (2)), std::stoi (size.at (0)));
    EXPECT_EQ ((Words { resized.at (5), resized.at (6) }), (Words { resized.at (2), resized.at (3) }));
    EXPECT_EQ ((Words { resized.at (8), resized.at (9) }), (Words { resized.at (2), resized.at (3) }));

    EXPECT_EQ (f.at ("children"), (Words { "after", "destroy", "0" }));
}
