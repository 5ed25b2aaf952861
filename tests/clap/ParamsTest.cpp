// The one parameter as a host sees it: its description, its value, its text,
// and values set outside process().

#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace vesk::clap::test;

namespace
{
// Each test gets a fresh host and one initialised instance, which stays inactive unless the test
// activates it. p and params are declared after vesk, so they are bound to that instance.
struct ParamsFixture : ::testing::Test
{
    TestHost host;
    Instance vesk { host };
    const clap_plugin_t& p = vesk.plugin();
    const clap_plugin_params_t& params = vesk.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);

    // Formats through value_to_text into a zeroed 64-byte buffer. A failure is recorded, but
    // whatever the buffer holds is still returned.
    std::string text (double value)
    {
        char buffer[64] {};
        EXPECT_TRUE (params.value_to_text (&p, vesk.knobId(), value, buffer, sizeof (buffer)));
        return buffer;
    }

    // When the caller passes no OutputEvents, a local one is supplied, so the plug-in always gets
    // a valid output list.
    void flush (const InputEvents& in, OutputEvents* out = nullptr)
    {
        OutputEvents ignored;
        params.flush (&p, in.list(), (out != nullptr ? out : &ignored)->list());
    }
};
}

TEST_F (ParamsFixture, DescribesTheKnob)
{
    ASSERT_EQ (params.count (&p), 1u);

    clap_param_info_t info {};
    ASSERT_TRUE (params.get_info (&p, 0, &info));
    // Index 1 is past the only parameter, and a null info pointer must be refused.
    EXPECT_FALSE (params.get_info (&p, 1, &info));
    EXPECT_FALSE (params.get_info (&p, 0, nullptr));

    ASSERT_TRUE (params.get_info (&p, 0, &info));
    EXPECT_STREQ (info.name, "Vesk");
    EXPECT_STREQ (info.module, "");
    EXPECT_EQ (info.min_value, 0.0);
    EXPECT_EQ (info.max_value, 100.0);
    EXPECT_NEAR (info.default_value, 35.0, 1.0e-4);
    EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
    EXPECT_EQ (info.flags & (CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_READONLY | CLAP_PARAM_IS_HIDDEN), 0u);
    EXPECT_NE (info.id, CLAP_INVALID_ID);

    // The id is the host's key into saved automation: it must not move.
    TestHost otherHost;
    // A second instance under its own host must report the same id.
    Instance other (otherHost);
    EXPECT_EQ (other.knobId(), info.id);
}

TEST_F (ParamsFixture, StartsAtTheDefault)
{
    double value = -1.0;
    EXPECT_TRUE (params.get_value (&p, vesk.knobId(), &value));
    EXPECT_NEAR (value, 35.0, 1.0e-4);
    // An id one past the knob's is unknown.
    EXPECT_FALSE (params.get_value (&p, vesk.knobId() + 1, &value));
    EXPECT_FALSE (params.get_value (&p, vesk.knobId(), nullptr));
}

TEST_F (ParamsFixture, TextIsTheParametersOwnNumber)
{
    // The text keeps at most one decimal and drops a trailing zero, so 12.34 gives "12.3" and 35.0
    // gives "35". A value of 250 is held to the 0..100 range first, giving "100".
    const std::pair<double, const char*> cases[] {
        { 0.0, "0" },
        { 35.0, "35" },
        { 72.5, "72.5" },
        { 100.0, "100" },
        { 12.34, "12.3" },
        { 250.0, "100" },
    };

    for (const auto& [value, expected] : cases)
        EXPECT_EQ (text (value), expected) << value;
}

TEST_F (ParamsFixture, TextRoundTrips)
{
    // Every value here has at most one decimal, so it survives the trip through text and back
    // within 1e-4.
    for (const double value : { 0.0, 0.1, 35.0, 49.9, 72.5, 99.9, 100.0 })
    {
        double back = -1.0;
        ASSERT_TRUE (params.text_to_value (&p, vesk.knobId(), text (value).c_str(), &back)) << value;
        EXPECT_NEAR (back, value, 1.0e-4);
    }
}

TEST_F (ParamsFixture, TextThatIsNoValueIsRefused)
{
    double value = -1.0;

    for (const char* bad : { "", "   ", "loud", "vesk" })
        EXPECT_FALSE (params.text_to_value (&p, vesk.knobId(), bad, &value)) << '"' << bad << '"';

    EXPECT_FALSE (params.text_to_value (&p, vesk.knobId(), nullptr, &value));
    EXPECT_FALSE (params.text_to_value (&p, vesk.knobId() + 1, "50", &value));

    // A 4-byte buffer cannot hold "72.5" with its terminator. Formatting must still succeed, cut
    // short, with the last byte a terminator and no overrun.
    char small[4] {};
    EXPECT_FALSE (params.value_to_text (&p, vesk.knobId(), 50.0, small, 0));
    EXPECT_FALSE (params.value_to_text (&p, vesk.knobId(), 50.0, nullptr, 16));
    EXPECT_TRUE (params.value_to_text (&p, vesk.knobId(), 72.5, small, sizeof (small)));
    EXPECT_EQ (small[sizeof (small) - 1], '\0');
}

TEST_F (ParamsFixture, FlushSetsValuesWhileInactiveWithoutEchoingThem)
{
    InputEvents in;
    // Both values fall at time 0, and the later one in the list wins, so the knob ends at 88.8.
    in.paramValue (0, vesk.knobId(), 12.0).paramValue (0, vesk.knobId(), 88.8);
    OutputEvents out;
    flush (in, &out);

    EXPECT_NEAR (vesk.knob(), 88.8, 1.0e-4);
    // Values the host itself sent must not come back as output events, and they must raise no
    // flush request.
    EXPECT_TRUE (out.received.empty()) << "the host's own values came back to it";
    EXPECT_EQ (host.flushRequests, 0);
}

TEST_F (ParamsFixture, FlushWhileActiveAppliesToo)
{
    ASSERT_TRUE (vesk.activate());
    InputEvents in;
    in.paramValue (0, vesk.knobId(), 5.5);
    flush (in);
    EXPECT_NEAR (vesk.knob(), 5.5, 1.0e-4);
}

TEST_F (ParamsFixture, FlushSurvivesMissingLists)
{
    // Null lists must be tolerated and leave the knob at its default of 35.
    params.flush (&p, nullptr, nullptr);
    EXPECT_NEAR (vesk.knob(), 35.0, 1.0e-4);
}

TEST_F (ParamsFixture, AudioThreadValuesAreAnnouncedOnTheMainThreadWithoutComingBack)
{
    ASSERT_TRUE (vesk.activate());
    std::vector<float> left (128, 0.0f), right (128, 0.0f);
    InputEvents in;
    // Two values land in one 128-frame block, at frames 0 and 64. The knob ends at the later one,
    // 77.7.
    in.paramValue (0, vesk.knobId(), 64.0).paramValue (64, vesk.knobId(), 77.7);
    OutputEvents out;
    ASSERT_EQ (vesk.process (left, right, in, &out), CLAP_PROCESS_CONTINUE);

    EXPECT_NEAR (vesk.knob(), 77.7, 1.0e-4);
    // The change arrived on the audio thread, so the plug-in asks the host for exactly one
    // main-thread callback.
    EXPECT_EQ (host.callbackRequests, 1) << "the main thread was not asked to announce the value";

    // Runs that callback as a host would. After it, neither a flush nor the next process may send
    // the host's own value back.
    p.on_main_thread (&p);
    InputEvents none;
    flush (none, &out);
    ASSERT_EQ (vesk.process (left, right, none, &out), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (out.received.empty()) << "the host's own values came back to it";
    EXPECT_EQ (host.flushRequests, 0);

    // What the parameter store saves follows the host's value.
    const auto& state = vesk.extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    std::vector<uint8_t> saved;
    // The write callback appends every byte to saved and reports the full size as written, so save
    // never sees a short write.
    clap_ostream_t stream { &saved, [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
                               auto& bytes = *static_cast<std::vector<uint8_t>*> (s->ctx);
                               bytes.insert (bytes.end(), static_cast<const uint8_t*> (data), static_cast<const uint8_t*> (data) + size);
                               return (int64_t) size;
                           } };
    ASSERT_TRUE (state.save (&p, &stream));
    // The saved text must hold a value attribute starting with 77.7, showing the stored state
    // follows the value set on the audio thread.
    EXPECT_NE (std::string (saved.begin(), saved.end()).find ("value=\"77.7"), std::string::npos);
}
