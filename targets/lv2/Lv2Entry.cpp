// The LV2 entry: the framework's LV2 client (ports, audio, editor, Turtle
// files) behind a thin layer of our own. The layer checks a saved state's
// text before the framework reads it, and tells the host the parameters'
// true values whenever the host cannot know them: after instantiation, after
// every restore, and when the host asks (patch:Get).
#include "plugin/StateText.h"

#include <juce_audio_processors/juce_audio_processors.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wparentheses", "-Wcast-align", "-Wsign-conversion",
                                     "-Wzero-as-null-pointer-constant", "-Wold-style-cast")
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

// The framework's client exports these under our names instead (see
// CMakeLists.txt): its two descriptors, and the factory call it makes for
// each new instance.
extern "C" const LV2_Descriptor* veskFrameworkLv2Descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* veskFrameworkLv2UiDescriptor (uint32_t index);
juce::AudioProcessor* JUCE_CALLTYPE veskFrameworkCreatePluginFilter();

namespace
{
/** The processor the framework made last on this thread: its
        instantiate makes exactly one, and we read it right after. */
thread_local juce::AudioProcessor* lastMadeProcessor = nullptr;
}

juce::AudioProcessor* JUCE_CALLTYPE veskFrameworkCreatePluginFilter()
{
    auto* processor = createPluginFilter();
    lastMadeProcessor = processor;
    return processor;
}

namespace vesk::lv2
{
namespace
{
    const LV2_Descriptor& framework()
    {
        return *veskFrameworkLv2Descriptor (0);
    }

    const LV2_State_Interface& frameworkState()
    {
        return *static_cast<const LV2_State_Interface*> (framework().extension_data (LV2_STATE__interface));
    }

    const void* findFeature (const LV2_Feature* const* features, const char* uri)
    {
        for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
            if (std::strcmp ((*feature)->URI, uri) == 0)
                return (*feature)->data;

        return nullptr;
    }

    /** The longest state text worth reading: the base64 letters of the
        largest block we accept, its size prefix, and room to spare. A longer
        one is refused before it is even copied. */
    constexpr size_t maxStateTextBytes = maxStateBytes / 3 * 4 + 64;

    /** One instance: the framework's, plus what this layer needs to reach
        the processor's parameters and the host's atom ports. */
    class Plugin
    {
    public:
        Plugin (LV2_Handle frameworkInstance, juce::AudioProcessor& processor, const LV2_URID_Map& map)
            : instance (frameworkInstance)
            , mapFeature (map)
            ,
            // The framework numbers the audio ports first, then its two atom ports.
            controlPort ((uint32_t) (processor.getTotalNumInputChannels() + processor.getTotalNumOutputChannels()))
            , notifyPort (controlPort + 1)
        {
            lv2_atom_forge_init (&forge, &mapFeature);

            for (auto* parameter : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                    properties.push_back ({ ranged, uri (juce::String (JucePlugin_LV2URI) + ":"
                                                         + juce::URL::addEscapeChars (ranged->paramID, true)) });
        }

        ~Plugin()
        {
            framework().cleanup (instance);
        }

        void connect (uint32_t port, void* data)
        {
            if (port == controlPort)
                control = static_cast<const LV2_Atom_Sequence*> (data);
            else if (port == notifyPort)
                notify = static_cast<LV2_Atom_Sequence*> (data);

            framework().connect_port (instance, port, data);
        }

        void run (uint32_t numSamples)
        {
            if (control != nullptr && control->atom.type == ids.sequence && asksForValues (*control))
                announcePending.store (true, std::memory_order_relaxed);

            // The host sets the size of an output sequence to the room it
            // has; the framework's run replaces it with the size it wrote.
            const auto room = notify != nullptr ? notify->atom.size : 0;

            framework().run (instance, numSamples);

            if (notify != nullptr && announcePending.exchange (false, std::memory_order_relaxed)
                && ! announce (*notify, room))
                announcePending.store (true, std::memory_order_relaxed);
        }

        LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                                  uint32_t flags, const LV2_Feature* const* features)
        {
            // The framework trusts the size in front of the text: "-1." or a
            // huge number makes it allocate that much and abort the host.
            size_t size = 0;
            uint32_t type = 0, valueFlags = 0;

            if (const auto* text = retrieve (state, ids.stateString, &size, &type, &valueFlags))
                if (type == ids.string
                    && (size > maxStateTextBytes
                        || ! readStateText (juce::String (static_cast<const char*> (text), size))))
                    return LV2_STATE_ERR_UNKNOWN;

            const auto status = frameworkState().restore (instance, retrieve, state, flags, features);

            // The framework tells the host of a parameter only when a restore
            // moves it, so a host whose idea of the value was already off
            // would keep it.
            announcePending.store (true, std::memory_order_relaxed);
            return status;
        }

        LV2_Handle instance;

    private:
        struct Property
        {
            juce::RangedAudioParameter* parameter;
            LV2_URID urid;
        };

        LV2_URID uri (const juce::String& text) const
        {
            return mapFeature.map (mapFeature.handle, text.toRawUTF8());
        }

        LV2_URID uri (const char* text) const
        {
            return mapFeature.map (mapFeature.handle, text);
        }

        /** Whether the host's messages ask for our parameters' values: a
            patch:Get for the whole plug-in or for one of them. */
        bool asksForValues (const LV2_Atom_Sequence& sequence) const
        {
            for (auto* event = lv2_atom_sequence_begin (&sequence.body);
                 ! lv2_atom_sequence_is_end (&sequence.body, sequence.atom.size, event);
                 event = lv2_atom_sequence_next (event))
            {
                if (event->body.type != ids.object && event->body.type != ids.blank)
                    continue;

                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

                if (object->body.otype != ids.get)
                    continue;

                const LV2_Atom* property = nullptr;
                lv2_atom_object_get (object, ids.property, &property, 0);

                if (property == nullptr)
                    return true;

                if (property->type == ids.urid)
                    for (const auto& known : properties)
                        if (reinterpret_cast<const LV2_Atom_URID*> (property)->body == known.urid)
                            return true;
            }

            return false;
        }

        /** Adds a patch:Set for each parameter to the end of the sequence the
            framework wrote; false when the sequence has no room for them. */
        bool announce (LV2_Atom_Sequence& sequence, uint32_t room)
        {
            if (sequence.atom.type != ids.sequence)
                return false;

            // Events stay in time order: ours go at the time of the last one.
            int64_t frames = 0;

            for (auto* event = lv2_atom_sequence_begin (&sequence.body);
                 ! lv2_atom_sequence_is_end (&sequence.body, sequence.atom.size, event);
                 event = lv2_atom_sequence_next (event))
                frames = event->time.frames;

            for (const auto& property : properties)
            {
                alignas (8) uint8_t message[64];
                lv2_atom_forge_set_buffer (&forge, message, sizeof (message));

                LV2_Atom_Forge_Frame frame;
                lv2_atom_forge_object (&forge, &frame, 0, ids.set);
                lv2_atom_forge_key (&forge, ids.property);
                lv2_atom_forge_urid (&forge, property.urid);
                lv2_atom_forge_key (&forge, ids.value);
                lv2_atom_forge_float (&forge, property.parameter->convertFrom0to1 (property.parameter->getValue()));
                lv2_atom_forge_pop (&forge, &frame);

                const auto& body = *reinterpret_cast<const LV2_Atom*> (message);
                const auto start = lv2_atom_pad_size (sequence.atom.size);
                const auto eventSize = lv2_atom_pad_size ((uint32_t) sizeof (LV2_Atom_Event) + body.size);

                // Counted as the framework counts it: the room includes the header.
                if ((uint64_t) sizeof (LV2_Atom) + start + eventSize > room)
                    return false;

                auto* event = reinterpret_cast<LV2_Atom_Event*> (reinterpret_cast<uint8_t*> (&sequence.body) + start);
                event->time.frames = frames;
                std::memcpy (&event->body, &body, sizeof (LV2_Atom) + body.size);
                sequence.atom.size = start + eventSize;
            }

            return true;
        }

        LV2_URID_Map mapFeature;
        const uint32_t controlPort, notifyPort;

        struct Ids
        {
            LV2_URID sequence, object, blank, urid, string, get, set, property, value, stateString;
        };

        const Ids ids { uri (LV2_ATOM__Sequence), uri (LV2_ATOM__Object), uri (LV2_ATOM__Blank),
                        uri (LV2_ATOM__URID), uri (LV2_ATOM__String), uri (LV2_PATCH__Get),
                        uri (LV2_PATCH__Set), uri (LV2_PATCH__property), uri (LV2_PATCH__value),
                        uri (juce::String (JucePlugin_LV2URI) + ":StateString") };

        std::vector<Property> properties;
        LV2_Atom_Forge forge {};
        const LV2_Atom_Sequence* control = nullptr;
        LV2_Atom_Sequence* notify = nullptr;

        // Set wherever the host may hold a stale value; the audio thread
        // answers it on its next run. Every instance starts by announcing.
        std::atomic<bool> announcePending { true };
    };

    Plugin& plugin (LV2_Handle handle)
    {
        return *static_cast<Plugin*> (handle);
    }

    LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath,
                            const LV2_Feature* const* features)
    {
        lastMadeProcessor = nullptr;
        auto* instance = framework().instantiate (&framework(), sampleRate, bundlePath, features);

        if (instance == nullptr)
            return nullptr;

        auto* processor = std::exchange (lastMadeProcessor, nullptr);
        const auto* map = static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map));

        if (processor == nullptr || map == nullptr)
        {
            framework().cleanup (instance);
            return nullptr;
        }

        return new Plugin (instance, *processor, *map);
    }

    const LV2_State_Interface stateInterface {
        [] (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t flags,
            const LV2_Feature* const* features) {
            return frameworkState().save (plugin (handle).instance, store, state, flags, features);
        },
        [] (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t flags,
            const LV2_Feature* const* features) {
            return plugin (handle).restore (retrieve, state, flags, features);
        }
    };

    /** The framework's editor reaches the instance it belongs to through
        the host's instance access, which hands over our instance: it gets
        the framework's own instead. */
    LV2UI_Handle instantiateUi (const LV2UI_Descriptor* descriptor, const char* pluginUri, const char* bundlePath,
                                LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                                const LV2_Feature* const* features)
    {
        LV2_Feature frameworkInstance { LV2_INSTANCE_ACCESS_URI, nullptr };
        std::vector<const LV2_Feature*> passed;

        for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
        {
            if (std::strcmp ((*feature)->URI, LV2_INSTANCE_ACCESS_URI) == 0 && (*feature)->data != nullptr)
            {
                frameworkInstance.data = plugin ((*feature)->data).instance;
                passed.push_back (&frameworkInstance);
            }
            else
            {
                passed.push_back (*feature);
            }
        }

        passed.push_back (nullptr);
        return veskFrameworkLv2UiDescriptor (0)->instantiate (descriptor, pluginUri, bundlePath, write, controller,
                                                              widget, passed.data());
    }

    const void* extensionData (const char* uri)
    {
        if (std::strcmp (uri, LV2_STATE__interface) == 0)
            return &stateInterface;

        // Everything else, among it the call that writes the Turtle files at
        // build time, is the framework's.
        return framework().extension_data (uri);
    }
}
}

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    using namespace vesk::lv2;

    if (veskFrameworkLv2Descriptor (index) == nullptr)
        return nullptr;

    static const LV2_Descriptor descriptor {
        framework().URI,
        instantiate,
        [] (LV2_Handle handle, uint32_t port, void* data) { plugin (handle).connect (port, data); },
        [] (LV2_Handle handle) { framework().activate (plugin (handle).instance); },
        [] (LV2_Handle handle, uint32_t numSamples) { plugin (handle).run (numSamples); },
        [] (LV2_Handle handle) { framework().deactivate (plugin (handle).instance); },
        [] (LV2_Handle handle) { delete &plugin (handle); },
        extensionData
    };

    return &descriptor;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    const auto* framework = veskFrameworkLv2UiDescriptor (index);

    if (framework == nullptr)
        return nullptr;

    static const LV2UI_Descriptor descriptor { framework->URI, vesk::lv2::instantiateUi, framework->cleanup,
                                               framework->port_event, framework->extension_data };
    return &descriptor;
}
