// What an LV2 host learns of the knob from the plug-in: its value when the
// instance starts, whenever the host asks, and after every restore; and the
// saved texts that the plug-in refuses without harm.
#include "BareLv2Host.h"
#include "Lv2Loading.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace
{
using vesk::test::BareLv2Host;
using Message = BareLv2Host::Message;

/** The last value the plug-in announced in a block, or -1 if none. */
float lastOf (const std::vector<float>& announced)
{
    return announced.empty() ? -1.0f : announced.back();
}

/** A host that has run the instance once and set the knob to 70. */
struct RunningAt70 : BareLv2Host
{
    RunningAt70()
    {
        run();
        run (Message::setKnob, 70.0f);
        run();
    }
};
}

TEST (Lv2Knob, AnnouncedOnceWhenTheInstanceStarts)
{
    BareLv2Host host;
    ASSERT_TRUE (host.isRunning());

    EXPECT_EQ (lastOf (host.run()), 35.0f);
    EXPECT_TRUE (host.run().empty());
}

//==============================================================================
struct AskCase
{
    const char* name;
    Message message;
};

void PrintTo (const AskCase& c, std::ostream* os) { *os << c.name; }

class Lv2KnobOnRequest : public ::testing::TestWithParam<AskCase>
{};

TEST_P (Lv2KnobOnRequest, AnswersWithItsValue)
{
    RunningAt70 host;
    ASSERT_TRUE (host.isRunning());
    ASSERT_TRUE (host.run().empty());

    EXPECT_EQ (lastOf (host.run (GetParam().message)), 70.0f);
    EXPECT_TRUE (host.run().empty());
}

INSTANTIATE_TEST_SUITE_P (Lv2Knob, Lv2KnobOnRequest,
                          ::testing::Values (AskCase { "ForEveryProperty", Message::getAll },
                                             AskCase { "ForTheKnob", Message::getKnob }),
                          ByCaseName());

//==============================================================================
struct RestoreCase
{
    const char* name;
    float valueBeforeRestore;
};

void PrintTo (const RestoreCase& c, std::ostream* os) { *os << c.name; }

class Lv2KnobAfterRestore : public ::testing::TestWithParam<RestoreCase>
{};

TEST_P (Lv2KnobAfterRestore, AnnouncesTheRestoredValue)
{
    RunningAt70 host;
    ASSERT_TRUE (host.isRunning());
    const auto saved = host.save();

    host.run (Message::setKnob, GetParam().valueBeforeRestore);
    host.run();
    ASSERT_EQ (host.restore (saved), LV2_STATE_SUCCESS);

    // A host whose idea of the value was off must hear it even when the
    // restore did not move the knob.
    EXPECT_EQ (lastOf (host.run()), 70.0f);
    EXPECT_TRUE (host.run().empty());
}

INSTANTIATE_TEST_SUITE_P (Lv2Knob, Lv2KnobAfterRestore,
                          ::testing::Values (RestoreCase { "ThatMovesTheKnob", 20.0f },
                                             RestoreCase { "ThatLeavesTheKnobWhereItIs", 70.0f }),
                          ByCaseName());

//==============================================================================
struct BadTextCase
{
    const char* name;
    std::string (*make) (const std::string& good);
};

void PrintTo (const BadTextCase& c, std::ostream* os) { *os << c.name; }

class Lv2StateText : public ::testing::TestWithParam<BadTextCase>
{};

TEST_P (Lv2StateText, RefusedWithoutHarm)
{
    RunningAt70 host;
    ASSERT_TRUE (host.isRunning());
    const auto good = host.save();
    ASSERT_NE (good.find ('.'), std::string::npos);

    EXPECT_NE (host.restore (GetParam().make (good)), LV2_STATE_SUCCESS);

    EXPECT_EQ (host.save(), good);
    host.run();
    EXPECT_EQ (lastOf (host.run (Message::getKnob)), 70.0f);
}

namespace
{
/** The saved text's letters behind another size prefix. */
std::string withPrefix (const std::string& good, const char* prefix)
{
    return prefix + good.substr (good.find ('.') + 1);
}
}

INSTANTIATE_TEST_SUITE_P (Lv2Knob, Lv2StateText,
                          ::testing::Values (
                              BadTextCase { "NegativeSize", [] (const std::string& good) { return withPrefix (good, "-1."); } },
                              BadTextCase { "SizeOfFourGigabytes", [] (const std::string& good) { return withPrefix (good, "4294967295."); } },
                              BadTextCase { "SizeOverTheLimit", [] (const std::string& good) { return withPrefix (good, "65537."); } },
                              BadTextCase { "TextShorterThanItsSize", [] (const std::string& good) { return good.substr (0, good.size() / 2); } },
                              BadTextCase { "NoSize", [] (const std::string& good) { return withPrefix (good, ""); } }),
                          ByCaseName());

//==============================================================================
TEST (Lv2Knob, FrameworkHostReadsTheRestoredValueInAnyOrder)
{
    constexpr int blockSize = 256;
    auto vesk = vesk::test::loadVeskLv2 (48000.0, blockSize);
    ASSERT_NE (vesk, nullptr);

    juce::AudioProcessorParameter* knob = nullptr;

    for (auto* parameter : vesk->getParameters())
        if (parameter->getName (64) == "Vesk")
            knob = parameter;

    ASSERT_NE (knob, nullptr);

    // The host sends a change, and hears the plug-in, on the next block.
    const auto runBlock = [&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        vesk->processBlock (buffer, midi);
    };

    const auto set = [&] (float value) {
        knob->setValueNotifyingHost (value);
        runBlock();
    };

    struct Saved
    {
        float value;
        juce::MemoryBlock state;
    };
    std::vector<Saved> saved;
    juce::Random random (1201);

    // Set A, save, set B, restore, read A; then again with the states saved
    // so far restored in random order, now and then the one in force.
    for (int round = 0; round < 12; ++round)
    {
        set (random.nextFloat());
        saved.push_back ({ knob->getValue(), {} });
        vesk->getStateInformation (saved.back().state);

        set (random.nextFloat());

        for (int restore = 0; restore < 2; ++restore)
        {
            const auto& chosen = saved[(size_t) random.nextInt ((int) saved.size())];
            SCOPED_TRACE ("round " + std::to_string (round) + ", restoring " + std::to_string (chosen.value));
            vesk->setStateInformation (chosen.state.getData(), (int) chosen.state.getSize());
            runBlock();
            EXPECT_NEAR (knob->getValue(), chosen.value, 0.001f);
        }
    }
}
