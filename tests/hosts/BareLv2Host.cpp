/*
 * Hosts one instance of the plug-in binary directly for tests. It loads the binary with dlopen,
 * offers URID map, options and bounded-block features, instantiates, connects every port and
 * activates. run forges a patch message into the control sequence, runs one block, and collects
 * knob values the plug-in sent back as patch:Set on the notify port. save and restore call the
 * state interface with static store and retrieve callbacks whose handle is the host, passing text
 * through savedText and textToRestore. URIDs are 1-based indexes into uris, assigned under
 * mapLock.
 */
#include "BareLv2Host.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wparentheses", "-Wcast-align", "-Wsign-conversion",
                                     "-Wzero-as-null-pointer-constant", "-Wold-style-cast")
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/patch/patch.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cstring>
#include <dlfcn.h>

namespace vesk::test
{
namespace
{
    // The plug-in's ports as the framework numbers them for a stereo effect.
    enum Port : uint32_t
    {
        // The values 0 to 8 are the port indices given to connect_port, so the order must stay as
        // it is.
        audioIn1,
        audioIn2,
        audioOut1,
        audioOut2,
        controlIn,
        notifyOut,
        latencyOut,
        freeWheelingIn,
        enabledIn
    };

    // Returns the binary's first descriptor, or nullptr when the binary or its lv2_descriptor
    // entry cannot be found.
    const LV2_Descriptor* veskDescriptor()
    {
        // Loaded once and never closed: a plug-in binary with threads of its
        // own is not safe to unload while the test program runs.
        static auto* const library = dlopen (VESK_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);

        // dlopen runs only once, so a failed load gives nullptr on every later call.
        if (library == nullptr)
            return nullptr;

        using Entry = const LV2_Descriptor* (*) (uint32_t);
        auto entry = reinterpret_cast<Entry> (dlsym (library, "lv2_descriptor"));
        return entry != nullptr ? entry (0) : nullptr;
    }

    // The knob property and the state key are the plugin URI with a suffix appended.
    const std::string knobUri = VESK_LV2_URI ":vesk";
    const std::string stateUri = VESK_LV2_URI ":StateString";
}

// control and notify hold 16384 / 8 = 2048 eight-byte words, the whole atom buffer.
BareLv2Host::BareLv2Host (int blockSizeToRun, double sampleRate)
    : blockSize (blockSizeToRun)
    , maxBlockLength (blockSizeToRun)
    , control (atomBufferBytes / 8)
    , notify (atomBufferBytes / 8)
{
    // The single option points at the maxBlockLength member as an atom:Int; the all-zero entry
    // ends the list.
    options = { { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                  map (LV2_ATOM__Int), &maxBlockLength },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    // features has four slots, and the fourth stays null to end the list.
    mapFeature = { LV2_URID__map, &mapFeatureData };
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    features[0] = &mapFeature;
    features[1] = &optionsFeature;
    features[2] = &boundedFeature;
    lv2_atom_forge_init (&forge, &mapFeatureData);

    descriptor = veskDescriptor();

    // Without a descriptor or an instance the constructor stops early, isRunning reports false,
    // and the destructor does nothing.
    if (descriptor == nullptr)
        return;

    // The bundle path is the binary's directory with a trailing slash.
    const auto bundle = juce::File (VESK_LV2_BINARY).getParentDirectory().getFullPathName() + "/";
    instance = descriptor->instantiate (descriptor, sampleRate, bundle.toRawUTF8(), features);

    if (instance == nullptr)
        return;

    // Ports 0 to 3 are the audio ports, so audio[port] lines up with the port number and
    // input/output index it the same way.
    for (uint32_t port = audioIn1; port <= audioOut2; ++port)
    {
        audio[port].assign ((size_t) blockSize, 0.0f);
        descriptor->connect_port (instance, port, audio[port].data());
    }

    descriptor->connect_port (instance, controlIn, control.data());
    descriptor->connect_port (instance, notifyOut, notify.data());
    descriptor->connect_port (instance, latencyOut, &latency);
    descriptor->connect_port (instance, freeWheelingIn, &freeWheeling);
    descriptor->connect_port (instance, enabledIn, &enabled);
    // Activation comes only after every port has a buffer.
    descriptor->activate (instance);
}

BareLv2Host::~BareLv2Host()
{
    if (instance != nullptr)
    {
        // deactivate runs before cleanup, matching the order in which activate followed
        // instantiate.
        descriptor->deactivate (instance);
        descriptor->cleanup (instance);
    }
}

LV2_URID BareLv2Host::mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<BareLv2Host*> (handle)->map (uri);
}

// A linear search gives a URI seen before its old id. A new URI gets its position plus one,
// because 0 is not a valid URID: the first URI mapped is 1, the second 2.
LV2_URID BareLv2Host::map (const std::string& uri)
{
    const std::lock_guard<std::mutex> lock (mapLock);

    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return (LV2_URID) i + 1;

    uris.push_back (uri);
    return (LV2_URID) uris.size();
}

std::vector<float> BareLv2Host::run (Message message, float knobToSend)
{
    // Each run rewrites the control buffer from the start, so no earlier message is sent again.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (control.data()), atomBufferBytes);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);

    if (message != Message::none)
    {
        // The event sits at frame 0, the start of the block.
        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame object;
        // setKnob sends patch:Set; getAll and getKnob send patch:Get.
        lv2_atom_forge_object (&forge, &object, 0, map (message == Message::setKnob ? LV2_PATCH__Set : LV2_PATCH__Get));

        // Without a property, getAll asks for every property; the other two name the knob.
        if (message != Message::getAll)
        {
            lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, map (knobUri));
        }

        if (message == Message::setKnob)
        {
            lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, knobToSend);
        }

        lv2_atom_forge_pop (&forge, &object);
    }

    // Closing the sequence writes its final size into the header.
    lv2_atom_forge_pop (&forge, &sequence);

    // An output sequence starts as a chunk the size of the room it has.
    auto* out = reinterpret_cast<LV2_Atom_Sequence*> (notify.data());
    // Before the block, notify is marked as a chunk as large as the buffer's space after the
    // header; the plug-in replaces it with a sequence if it writes.
    out->atom.type = map (LV2_ATOM__Chunk);
    out->atom.size = atomBufferBytes - (uint32_t) sizeof (LV2_Atom);

    descriptor->run (instance, (uint32_t) blockSize);

    std::vector<float> announced;

    // If the type is still not a sequence, the plug-in wrote nothing, and the result is empty.
    if (out->atom.type != map (LV2_ATOM__Sequence))
        return announced;

    // The header's loop macro declares its variable in parentheses.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wparentheses")
    LV2_ATOM_SEQUENCE_FOREACH (out, event)
    {
        if (event->body.type != map (LV2_ATOM__Object))
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, map (LV2_PATCH__property), &property, map (LV2_PATCH__value), &value, 0);

        // Only a patch:Set whose property is the knob URID and whose value is a float counts;
        // anything else in the sequence is skipped.
        if (object->body.otype == map (LV2_PATCH__Set) && property != nullptr && value != nullptr
            && property->type == map (LV2_ATOM__URID)
            && reinterpret_cast<const LV2_Atom_URID*> (property)->body == map (knobUri)
            && value->type == map (LV2_ATOM__Float))
            announced.push_back (reinterpret_cast<const LV2_Atom_Float*> (value)->body);
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    return announced;
}

const LV2_State_Interface* BareLv2Host::state() const
{
    return static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
}

LV2_State_Status BareLv2Host::store (LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                                     uint32_t type, uint32_t)
{
    auto& self = *static_cast<BareLv2Host*> (handle);

    // Only the state string of type atom:String is kept. size counts the terminating null, so size
    // - 1 drops it. Any other key is ignored but still reported as success.
    if (key == self.map (stateUri) && type == self.map (LV2_ATOM__String) && size > 0)
        self.savedText.assign (static_cast<const char*> (value), size - 1);

    return LV2_STATE_SUCCESS;
}

const void* BareLv2Host::retrieve (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                   uint32_t* flags)
{
    auto& self = *static_cast<BareLv2Host*> (handle);

    // Only the state-string key has an answer, and size counts the null terminator. The pointer
    // stays valid as long as textToRestore is unchanged.
    if (key != self.map (stateUri))
        return nullptr;

    *size = self.textToRestore.size() + 1;
    *type = self.map (LV2_ATOM__String);
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return self.textToRestore.c_str();
}

std::string BareLv2Host::save()
{
    // Cleared first, so a save where the plug-in stores nothing returns an empty string.
    savedText.clear();
    const LV2_Feature* none[] { nullptr };
    state()->save (instance, store, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, none);
    return savedText;
}

LV2_State_Status BareLv2Host::restore (const std::string& text)
{
    // The copy in a member gives retrieve a string that outlives this call's argument during
    // restore.
    textToRestore = text;
    const LV2_Feature* none[] { nullptr };
    return state()->restore (instance, retrieve, this, 0, none);
}

} // namespace vesk::test
