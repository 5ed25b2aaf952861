// The built LV2 bundle as hosts read it: its description through lilv, the
// class the framework's LV2 hosting lists it under, and which copy a test
// loads when another Vesk is installed.
#include "Lv2Loading.h"
#include "support/CaseNames.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

// The lilv header is included between these macros so that GCC-like compilers do not report its
// zero-as-null-pointer and sign-conversion warnings while compiling this file.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wzero-as-null-pointer-constant", "-Wsign-conversion")
#include <lilv/lilv.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <functional>

namespace
{
/** lilv's world holding only the bundle of this build. */
class BundleWorld
{
public:
    // The search path is set before lilv_world_load_all, because that call is what scans it. The
    // world therefore sees only the build's bundle folder and not the user's or system LV2
    // folders. plugin stays null if no plug-in in that folder has VESK_LV2_URI.
    BundleWorld()
    {
        auto* path = lilv_new_string (world, VESK_LV2_SEARCH_PATH);
        lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path);
        lilv_node_free (path);
        lilv_world_load_all (world);

        auto* uri = lilv_new_uri (world, VESK_LV2_URI);
        // The plug-in pointer belongs to the world's collection. It is not freed here and is valid
        // only while world lives.
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
    }

    ~BundleWorld()
    {
        // Freeing the world also frees the plug-in that plugin points at, so no check may keep it
        // past the BundleWorld.
        lilv_world_free (world);
    }

    /** The values of a property of the plug-in, or of another subject, as text. */
    juce::StringArray values (const char* property, const LilvNode* subject = nullptr) const
    {
        // The predicate node is made afresh on each call and freed before returning, so callers
        // pass plain URI text.
        auto* predicate = lilv_new_uri (world, property);

        // Asking the plug-in first makes lilv load its data files.
        auto* nodes = subject == nullptr ? lilv_plugin_get_value (plugin, predicate)
                                         : lilv_world_find_nodes (world, subject, predicate, nullptr);
        juce::StringArray result;

        LILV_FOREACH (nodes, i, nodes)
        result.add (lilv_node_as_string (lilv_nodes_get (nodes, i)));

        // Both lookups return a collection that the caller frees. An empty collection simply gives
        // an empty array.
        lilv_nodes_free (nodes);
        lilv_node_free (predicate);
        return result;
    }

    // The world is created in the member initialiser, so it exists before the constructor body
    // sets its options.
    LilvWorld* const world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
};

constexpr auto lv2 = "http://lv2plug.in/ns/lv2core#";
constexpr auto doap = "http://usefulinc.com/ns/doap#";

juce::String ns (const char* prefix, const char* name)
{
    return juce::String (prefix) + name;
}

// The name is what PrintTo prints for the case. check runs against a world that already holds a
// plug-in.
struct DescriptionCase
{
    const char* name;
    std::function<void (const BundleWorld&)> check;
};

// GoogleTest calls this overload when it prints a parameter, so a failure shows the case name
// rather than the bytes of the std::function.
void PrintTo (const DescriptionCase& c, std::ostream* os) { *os << c.name; }

/** A folder of its own for a test, removed with everything in it. */
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    // getNonexistentChildFile picks a name that is not yet taken under the temp folder. Tests
    // running at the same time therefore never share a folder.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("vesk-scratch", {}, false);
};
}

class Lv2BundleDescription : public ::testing::TestWithParam<DescriptionCase>
{};

TEST_P (Lv2BundleDescription, ReadsAsIntended)
{
    // Each case builds its own world, so no case sees data another case made lilv load.
    const BundleWorld bundle;
    // ASSERT ends the case here, so no check is ever handed a null plugin.
    ASSERT_NE (bundle.plugin, nullptr);
    GetParam().check (bundle);
}

INSTANTIATE_TEST_SUITE_P (Lv2Bundle, Lv2BundleDescription, ::testing::Values (DescriptionCase { "IsACompressor", [] (const BundleWorld& bundle) {
                                                                                                   EXPECT_TRUE (bundle.values ("http://www.w3.org/1999/02/22-rdf-syntax-ns#type").contains (ns (lv2, "CompressorPlugin")));
                                                                                               } },
                                                                              DescriptionCase { "OffersNoPresets", [] (const BundleWorld& bundle) {
                                                                                                   auto* preset = lilv_new_uri (bundle.world, "http://lv2plug.in/ns/ext/presets#Preset");
                                                                                                   // This asks for every resource of type pset:Preset
                                                                                                   // that is linked to the plug-in. A bundle with none
                                                                                                   // gives a collection of size 0.
                                                                                                   auto* presets = lilv_plugin_get_related (bundle.plugin, preset);
                                                                                                   EXPECT_EQ (lilv_nodes_size (presets), 0u);
                                                                                                   lilv_nodes_free (presets);
                                                                                                   lilv_node_free (preset);
                                                                                               } },
                                                                              DescriptionCase { "GivesNoMakerEmail", [] (const BundleWorld& bundle) {
                                                                                                   auto* email = lilv_plugin_get_author_email (bundle.plugin);
                                                                                                   // The streamed message is evaluated only when the
                                                                                                   // comparison fails, that is, when email is non-null,
                                                                                                   // so lilv_node_as_string always gets a node.
                                                                                                   EXPECT_EQ (email, nullptr) << lilv_node_as_string (email);
                                                                                                   lilv_node_free (email);
                                                                                               } },
                                                                              DescriptionCase { "NamesItsMaker", [] (const BundleWorld& bundle) {
                                                                                                   auto* maker = lilv_plugin_get_author_name (bundle.plugin);
                                                                                                   ASSERT_NE (maker, nullptr);
                                                                                                   // The maker's name must match this text exactly,
                                                                                                   // with no trimming or case folding.
                                                                                                   EXPECT_STREQ (lilv_node_as_string (maker), "Brennick");
                                                                                                   lilv_node_free (maker);
                                                                                               } },
                                                                              DescriptionCase { "IsVersionZeroPointOne", [] (const BundleWorld& bundle) {
                                                                                                   // LV2 numbers a plug-in's versions minor.micro: 0.1.0 is 1.0.
                                                                                                   EXPECT_EQ (bundle.values (ns (lv2, "minorVersion").toRawUTF8()), juce::StringArray ("1"));
                                                                                                   EXPECT_EQ (bundle.values (ns (lv2, "microVersion").toRawUTF8()), juce::StringArray ("0"));

                                                                                                   auto* release = lilv_new_uri (bundle.world, ns (doap, "release").toRawUTF8());
                                                                                                   // The release is a node hanging off the plug-in.
                                                                                                   // Exactly one is required before its revision is
                                                                                                   // read through that node as the subject.
                                                                                                   auto* releases = lilv_plugin_get_value (bundle.plugin, release);
                                                                                                   ASSERT_EQ (lilv_nodes_size (releases), 1u);
                                                                                                   EXPECT_EQ (bundle.values (ns (doap, "revision").toRawUTF8(), lilv_nodes_get_first (releases)),
                                                                                                              juce::StringArray ("0.1.0"));
                                                                                                   lilv_nodes_free (releases);
                                                                                                   lilv_node_free (release);
                                                                                               } }),
                          ByCaseName());

TEST (Lv2Bundle, FrameworkHostListsItWithTheCompressors)
{
    const auto description = vesk::test::describeVeskLv2();
    ASSERT_NE (description, nullptr);
    // The framework is expected to list the plug-in under this label. It is the hosting side's
    // view of the same lv2:CompressorPlugin class that IsACompressor reads from the data.
    EXPECT_EQ (description->category, "Compressor Plugin");
}

TEST (Lv2Bundle, TestsLoadTheBuildsBundleWhileAnotherIsInstalled)
{
    // An installed copy under the same URI, told apart by its name.
    const ScratchFolder home;
    // ".lv2" under the scratch home is the user LV2 folder that the framework's hosting would
    // search first if HOME pointed there.
    const auto decoy = home.folder.getChildFile (".lv2/Vesk.lv2");
    ASSERT_TRUE (decoy.createDirectory());
    ASSERT_TRUE (juce::File (VESK_LV2_SEARCH_PATH).getChildFile ("Vesk.lv2").copyDirectoryTo (decoy));
    const auto dsp = decoy.getChildFile ("dsp.ttl");
    // The decoy can only be told apart if dsp.ttl spells the name exactly as `doap:name "Vesk"`.
    ASSERT_TRUE (dsp.replaceWithText (dsp.loadFileAsString().replace ("doap:name \"Vesk\"", "doap:name \"Decoy\"")));

    // Declared after home, so HOME is restored before the scratch folder is deleted. For the rest
    // of the test, the decoy sits in the user folder that HOME names.
    const vesk::test::ScopedEnvironment environment ("HOME", home.folder.getFullPathName());

    // loadVeskLv2 builds its format while HOME names an empty folder of its own. The decoy home is
    // therefore not searched, and the name "Vesk" shows that the build's copy was loaded.
    auto vesk = vesk::test::loadVeskLv2 (48000.0, 256);
    ASSERT_NE (vesk, nullptr);
    EXPECT_EQ (vesk->getName(), "Vesk");
}
