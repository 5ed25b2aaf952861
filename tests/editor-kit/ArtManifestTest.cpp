/*
 * Tests ArtManifest, which keeps JSON object documents in the order added. It answers dotted-path
 * queries with the value from the last document holding that complete path, and a null value falls
 * through to earlier documents. The typed helpers built on this are layout rectangles, frame
 * counts, glyph order, knob angles and design size. Each is checked to return its fallback when a
 * value is missing or malformed, and to clamp counts and angles into usable ranges.
 */
#include "editor-kit/ArtManifest.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>

namespace
{

// Adds the strings in list order, so later entries override earlier ones.
bk::ArtManifest manifestOf (std::initializer_list<std::string> documents)
{
    bk::ArtManifest manifest;

    for (const auto& text : documents)
        manifest.addDocument (text.data(), (int) text.size());

    return manifest;
}

// Degrees-to-radians factor (pi / 180 as a float), used to state the expected knob angles.
constexpr float degrees = 0.017453292f;

TEST (ArtManifest, KeepsOnlyJsonObjects)
{
    // Arrays, strings, numbers, broken text and empty text are all dropped, leaving only the one
    // top-level object; a null pointer and a zero size add nothing either.
    auto manifest = manifestOf ({ "[{\"a\": 3}]", "\"text\"", "42", "{ not json", "", "{\"a\": 1}", "[]" });
    manifest.addDocument (nullptr, 10);
    manifest.addDocument ("{\"a\": 2}", 0);

    EXPECT_EQ (manifest.documents.size(), 1);
    EXPECT_EQ ((int) manifest.getPath ("a"), 1);
}

TEST (ArtManifest, LaterDocumentsWinPerCompletePath)
{
    // Override works per complete path, not per object. The second document replaces frames.lamp
    // but keeps the first's frames.toggle, and its null knob does not hide knob.startDegrees.
    const auto manifest = manifestOf ({ R"({"frames": {"toggle": 2, "lamp": 3}, "knob": {"startDegrees": 10}})",
                                        R"({"frames": {"lamp": 5}, "knob": null})" });

    EXPECT_EQ ((int) manifest.getPath ("frames.lamp"), 5);
    EXPECT_EQ ((int) manifest.getPath ("frames.toggle"), 2);
    EXPECT_EQ ((int) manifest.getPath ("knob.startDegrees"), 10);
    EXPECT_TRUE (manifest.getPath ("frames.missing").isVoid());
    // Path segments match case-sensitively.
    EXPECT_TRUE (manifest.getPath ("Frames.lamp").isVoid());
}

TEST (ArtManifest, NullFallsThroughToAnEarlierDocument)
{
    const auto manifest = manifestOf ({ R"({"frames": {"lamp": 3}})",
                                        R"({"frames": {"lamp": null}})" });

    // A null leaf counts as absent, so the earlier 3 wins rather than the fallback 7.
    EXPECT_EQ (manifest.frameCount ("lamp", 7), 3);
}

TEST (ArtManifest, PathsNameObjectMembersOnly)
{
    const auto manifest = manifestOf ({ R"({"layout": {"a": [1, 2, 3, 4]}})",
                                        R"({"layout": {"b": [5, 6, 7, 8]},  "x": 1})" });

    // The whole object of the last document that has one, not a merge.
    const auto layout = manifest.getPath ("layout");
    ASSERT_TRUE (layout.isObject());
    EXPECT_TRUE (layout.hasProperty ("b"));
    EXPECT_FALSE (layout.hasProperty ("a"));

    // Array indices are not path steps, and an empty segment from a double dot finds nothing. The
    // empty path names the top-level object of the last document, and with no documents it is
    // void.
    EXPECT_TRUE (manifest.getPath ("layout.b.0").isVoid());
    EXPECT_TRUE (manifest.getPath ("layout..b").isVoid());
    EXPECT_TRUE (manifest.getPath ("").hasProperty ("x"));
    EXPECT_TRUE (bk::ArtManifest().getPath ("").isVoid());
}

TEST (ArtManifest, LayoutRectNeedsFourNumbers)
{
    const auto manifest = manifestOf ({ R"({"layout": {
        "three": [1, 2, 3],
        "five": [1, 2, 3, 4, 5],
        "point": [10.5, 20.25, 0, 0],
        "text": "1, 2, 3, 4",
        "object": {"x": 1}}})" });

    // Negative fallback values cannot be mistaken for any parsed rectangle.
    const juce::Rectangle<float> fallback (-1, -2, -3, -4);

    struct RectCase
    {
        const char* name;
        juce::Rectangle<float> expected;
        bool present;
    };

    // clang-format off
    for (const auto& c : { RectCase { "three",   fallback,                   false },
                           RectCase { "five",    { 1, 2, 3, 4 },             true },
                           RectCase { "point",   { 10.5f, 20.25f, 0, 0 },    true },
                           RectCase { "text",    fallback,                   false },
                           RectCase { "object",  fallback,                   false },
                           RectCase { "missing", fallback,                   false } })
    // clang-format on
    {
        // The first four numbers are used, so a longer array is cut to four, and a zero-size
        // rectangle still counts as present. Three numbers, a string or an object fall back and
        // report absent.
        EXPECT_EQ (manifest.layoutRect (c.name, fallback), c.expected) << c.name;
        EXPECT_EQ (manifest.hasLayoutRect (c.name), c.present) << c.name;
    }
}

TEST (ArtManifest, FrameCountIsAtLeastOneUnlessAbsent)
{
    const auto manifest = manifestOf ({ R"({"frames": {
        "zero": 0, "negative": -3, "text": "many", "fraction": 2.9, "numericText": "4",
        "huge": 1e20, "hugeNegative": -1e20, "bigInteger": 9000000000, "overflow": 1e400}})" });

    // Any present value gives at least 1: zero, negatives and non-numeric text become 1, fractions
    // truncate (2.9 gives 2), and numeric text parses. Values beyond int range, including an
    // overflowing literal, clamp to INT_MAX. Only an absent entry returns the fallback unchanged,
    // even 0 or -2.
    struct CountCase
    {
        const char* name;
        int fallback;
        int expected;
    };

    // clang-format off
    for (const auto& c : { CountCase { "zero",         5, 1 },
                           CountCase { "negative",     5, 1 },
                           CountCase { "text",         5, 1 },
                           CountCase { "fraction",     5, 2 },
                           CountCase { "numericText",  5, 4 },
                           CountCase { "huge",         5, INT_MAX },
                           CountCase { "hugeNegative", 5, 1 },
                           CountCase { "bigInteger",   5, INT_MAX },
                           CountCase { "overflow",     5, INT_MAX },
                           CountCase { "absent",       0, 0 },
                           CountCase { "absent",      -2, -2 } })
        // clang-format on
        EXPECT_EQ (manifest.frameCount (c.name, c.fallback), c.expected) << c.name;
}

TEST (ArtManifest, GlyphOrderFallsBackWhenAbsent)
{
    // A present order string replaces the fallback; an empty glyphs object leaves the fallback in
    // place.
    EXPECT_EQ (manifestOf ({ R"({"glyphs": {"order": "AB"}})" }).glyphOrder ("01"), "AB");
    EXPECT_EQ (manifestOf ({ R"({"glyphs": {}})" }).glyphOrder ("01"), "01");
}

TEST (ArtManifest, KnobAnglesNeedBothEndsAndNeverRunBackwards)
{
    const std::pair<float, float> fallback { -1.0f, 1.0f };

    // Degrees in the manifest come back as radians.
    const auto sweep = manifestOf ({ R"({"knob": {"startDegrees": -150, "endDegrees": 150}})" }).knobAngles (fallback);
    EXPECT_FLOAT_EQ (sweep.first, -150.0f * degrees);
    EXPECT_FLOAT_EQ (sweep.second, 150.0f * degrees);

    // An end before the start is raised to the start, giving a zero sweep rather than a reversed
    // one.
    const auto reversed = manifestOf ({ R"({"knob": {"startDegrees": 90, "endDegrees": 45}})" }).knobAngles (fallback);
    EXPECT_FLOAT_EQ (reversed.first, 90.0f * degrees);
    EXPECT_FLOAT_EQ (reversed.second, 90.0f * degrees);

    // With only one end given, the whole fallback pair comes back rather than a mix.
    EXPECT_EQ (manifestOf ({ R"({"knob": {"startDegrees": 90}})" }).knobAngles (fallback), fallback);
}

TEST (ArtManifest, DesignSizeNeedsBothSides)
{
    const std::pair<int, int> fallback { 1, 2 };

    EXPECT_EQ (manifestOf ({ R"({"design": {"width": 560, "height": 420}})" }).designSize (fallback),
               std::make_pair (560, 420));
    // A missing height returns the fallback for both sides.
    EXPECT_EQ (manifestOf ({ R"({"design": {"width": 560}})" }).designSize (fallback), fallback);
}

} // namespace
