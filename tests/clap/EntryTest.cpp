// The bundle as a host first sees it: the export, the factory, the descriptor.

#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vesk::clap::test;

// The test program opens the bundle once through bundleEntry. This test checks only the CLAP
// version the entry reports: it must pass the library's compatibility test, with major exactly 1
// and minor at least 2.
TEST (ClapEntry, ExportsAnEntryOfACompatibleVersion)
{
    const auto& entry = bundleEntry();
    EXPECT_TRUE (clap_version_is_compatible (entry.clap_version));
    EXPECT_EQ (entry.clap_version.major, 1u);
    EXPECT_GE (entry.clap_version.minor, 2u);
}

TEST (ClapEntry, OffersOnlyThePluginFactory)
{
    const auto& entry = bundleEntry();
    EXPECT_NE (entry.get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);

    // Ids that are near misses, empty or unknown must each give no factory. The streamed id names
    // the one that failed.
    for (const char* id : { "clap.preset-discovery-factory/2", "", "clap.plugin-factory.draft" })
        EXPECT_EQ (entry.get_factory (id), nullptr) << id;

    // A null id must also give null, so get_factory has to handle the pointer itself rather than
    // compare it as a string.
    EXPECT_EQ (entry.get_factory (nullptr), nullptr);
}

TEST (ClapEntry, NestedInitAndDeinitKeepTheEntryOpen)
{
    const auto& entry = bundleEntry();
    // The entry is already open through bundleEntry, so this init nests inside it. The matching
    // deinit must leave the factory reachable, which the next line checks.
    ASSERT_TRUE (entry.init (VESK_CLAP_BUNDLE));
    entry.deinit();
    EXPECT_NE (entry.get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);
}

TEST (ClapEntry, DescribesVesk)
{
    const auto& factory = pluginFactory();
    ASSERT_EQ (factory.get_plugin_count (&factory), 1u);
    // There is exactly one plug-in, so index 1 is one past the end and must give null.
    EXPECT_EQ (factory.get_plugin_descriptor (&factory, 1), nullptr);

    const auto* d = factory.get_plugin_descriptor (&factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_TRUE (clap_version_is_compatible (d->clap_version));
    EXPECT_STREQ (d->id, "audio.brennick.vesk");
    EXPECT_STREQ (d->id, VESK_CLAP_ID);
    EXPECT_STREQ (d->name, "Vesk");
    EXPECT_STREQ (d->vendor, "Brennick");
    EXPECT_STREQ (d->url, "https://brennick.audio");
    EXPECT_STREQ (d->version, "0.1.0");
    EXPECT_STREQ (d->description,
                  "A room-mic and overheads compressor on one knob: a 1970s British FET compressor, modded.");

    std::vector<std::string> features;

    // features is a null-terminated array of C strings. A null array leaves the list empty, so the
    // comparison below fails instead of crashing.
    for (auto* f = d->features; f != nullptr && *f != nullptr; ++f)
        features.emplace_back (*f);

    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "stereo", "mono" }));
}

TEST (ClapEntry, FactoryRefusesWhatItCannotMake)
{
    const auto& factory = pluginFactory();
    TestHost host;

    // A copy of the working host that claims version 0.9.0, which is incompatible with the 1.x the
    // entry reports.
    clap_host_t oldHost = *host.host();
    oldHost.clap_version = { 0, 9, 0 };

    // The four calls cover an unknown id, a null id, a null host and the old host. Each must give
    // no plug-in.
    EXPECT_EQ (factory.create_plugin (&factory, host.host(), "audio.brennick.other"), nullptr);
    EXPECT_EQ (factory.create_plugin (&factory, host.host(), nullptr), nullptr);
    EXPECT_EQ (factory.create_plugin (&factory, nullptr, VESK_CLAP_ID), nullptr);
    EXPECT_EQ (factory.create_plugin (&factory, &oldHost, VESK_CLAP_ID), nullptr);
}

TEST (ClapEntry, InstanceCarriesTheDescriptorAndCannotBeInitialisedTwice)
{
    TestHost host;
    Instance vesk (host);
    EXPECT_STREQ (vesk.plugin().desc->id, VESK_CLAP_ID);
    // The Instance constructor has already called init, so this second call must fail.
    EXPECT_FALSE (vesk.plugin().init (&vesk.plugin()));
}
