// The bundle's one export: the CLAP entry, its plug-in factory and Vesk's
// descriptor.

#include "ClapPlugin.h"

#include <cstring>
#include <mutex>

namespace vesk::clap
{
namespace
{
    const char* const features[] { "audio-effect", "stereo", "mono", nullptr };

    const clap_plugin_descriptor_t descriptor {
        CLAP_VERSION_INIT,
        VESK_CLAP_ID,
        JucePlugin_Name,
        JucePlugin_Manufacturer,
        JucePlugin_ManufacturerWebsite,
        "",
        "",
        JucePlugin_VersionString,
        JucePlugin_Desc,
        features
    };

    // Hosts may open the entry more than once and from any thread; only the
    // outermost init and deinit count.
    std::mutex entryLock;
    int entryUsers = 0;

    bool isOpen()
    {
        const std::lock_guard<std::mutex> lock (entryLock);
        return entryUsers > 0;
    }

    bool openEntry (const char*)
    {
        const std::lock_guard<std::mutex> lock (entryLock);
        ++entryUsers;
        return true;
    }

    void closeEntry()
    {
        const std::lock_guard<std::mutex> lock (entryLock);

        if (entryUsers > 0)
            --entryUsers;
    }

    const clap_plugin_factory_t factory {
        [] (const clap_plugin_factory_t*) -> uint32_t { return 1; },
        [] (const clap_plugin_factory_t*, uint32_t index) -> const clap_plugin_descriptor_t* {
            return index == 0 ? &descriptor : nullptr;
        },
        [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId) -> const clap_plugin_t* {
            if (! isOpen() || host == nullptr || pluginId == nullptr
                || ! clap_version_is_compatible (host->clap_version)
                || std::strcmp (pluginId, descriptor.id) != 0)
                return nullptr;

            auto* plugin = new ClapPlugin (*host, descriptor);
            return plugin->getClapPlugin();
        }
    };

    const void* getFactory (const char* factoryId)
    {
        if (factoryId == nullptr || ! isOpen() || std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) != 0)
            return nullptr;

        return &factory;
    }
}
} // namespace vesk::clap

#if JUCE_WINDOWS
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The framework registers its window classes and finds its resources by the
// module it is told it runs in; left alone that is the host's program, which
// the classes would outlive when the host unloads us.
extern "C" BOOL WINAPI DllMain (HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        juce::Process::setCurrentModuleInstanceHandle (instance);

    return TRUE;
}

// exports.def names the one export.
#define VESK_CLAP_EXPORT
#else
#define VESK_CLAP_EXPORT __attribute__ ((visibility ("default")))
#endif

extern "C" VESK_CLAP_EXPORT const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    vesk::clap::openEntry,
    vesk::clap::closeEntry,
    vesk::clap::getFactory
};
