#pragma once

#include <juce_core/juce_core.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wparentheses", "-Wcast-align", "-Wsign-conversion",
                                     "-Wzero-as-null-pointer-constant", "-Wold-style-cast")
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vesk::test
{

/** A host with nothing in between: it loads the built bundle's binary itself
    and drives one instance through the descriptor the binary exports, with
    patch messages on the atom ports and direct calls of the state interface. */
class BareLv2Host
{
public:
    /** What the host sends to the control port before a block. */
    enum class Message
    {
        none,
        getAll,
        getKnob,
        setKnob
    };

    /** One instance at this sample rate, run in blocks of blockSize. */
    explicit BareLv2Host (int blockSize = 256, double sampleRate = 48000.0);
    ~BareLv2Host();

    bool isRunning() const { return instance != nullptr; }

    /** The block's audio: what run() reads, and what it wrote. */
    float* input (int channel) { return audio[channel & 1].data(); }
    const float* output (int channel) const { return audio[2 + (channel & 1)].data(); }

    /** Runs one block with the message (setKnob sends knobToSend) and
        returns the knob values the plug-in announced in it with patch:Set. */
    std::vector<float> run (Message message = Message::none, float knobToSend = 0.0f);

    /** The plug-in's state text, as the state interface stores it. */
    std::string save();

    /** Restores a state holding this text, through the state interface. */
    LV2_State_Status restore (const std::string& text);

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri);
    static LV2_State_Status store (LV2_State_Handle, uint32_t key, const void* value, size_t size,
                                   uint32_t type, uint32_t flags);
    static const void* retrieve (LV2_State_Handle, uint32_t key, size_t* size, uint32_t* type,
                                 uint32_t* flags);

    LV2_URID map (const std::string& uri);
    const LV2_State_Interface* state() const;

    static constexpr uint32_t atomBufferBytes = 16384;

    const int blockSize;

    std::mutex mapLock;
    std::vector<std::string> uris;
    LV2_URID_Map mapFeatureData { this, mapUri };
    int32_t maxBlockLength;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature, optionsFeature, boundedFeature;
    const LV2_Feature* features[4] {};

    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    LV2_Atom_Forge forge {};

    std::vector<float> audio[4];
    std::vector<uint64_t> control, notify; // 64-bit words: atoms are 8-byte aligned
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;

    std::string savedText, textToRestore;
};

} // namespace vesk::test
