/*
 * Answers the host's questions about audio ports, latency, tail, render mode and track info by
 * reading the processor's first bus each way and its settings. Each method reports nothing, zero
 * or false while there is no processor.
 */
#include "ClapPlugin.h"

#include <cmath>
#include <cstring>

namespace vesk::clap
{
namespace
{
    // One main bus each way, processed in place: the input's partner is the
    // output and the other way round.
    constexpr clap_id inputPortId = 0;
    constexpr clap_id outputPortId = 1;
}

uint32_t ClapPlugin::audioPortCount (bool isInput) const
{
    if (processor == nullptr)
        return 0;

    const auto* bus = processor->getBus (isInput, 0);
    // Only bus 0 is offered, and a bus with no channels counts as no port.
    return bus != nullptr && bus->getNumberOfChannels() > 0 ? 1u : 0u;
}

bool ClapPlugin::audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
    if (index >= audioPortCount (isInput))
        return false;

    const auto* bus = processor->getBus (isInput, 0);
    const auto numChannels = bus->getNumberOfChannels();

    info = {};
    info.id = isInput ? inputPortId : outputPortId;
    bus->getName().copyToUTF8 (info.name, CLAP_NAME_SIZE);
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = (uint32_t) numChannels;
    // Counts other than one or two channels get no port type.
    info.port_type = numChannels == 1 ? CLAP_PORT_MONO : numChannels == 2 ? CLAP_PORT_STEREO
                                                                          : nullptr;
    // Each port names the other as its in-place partner.
    info.in_place_pair = isInput ? outputPortId : inputPortId;
    return true;
}

uint32_t ClapPlugin::latencySamples() const
{
    return processor != nullptr ? (uint32_t) std::max (0, processor->getLatencySamples()) : 0u;
}

uint32_t ClapPlugin::tailSamples() const
{
    if (processor == nullptr)
        return 0;

    const auto seconds = processor->getTailLengthSeconds();

    // An infinite tail is reported as UINT32_MAX.
    if (std::isinf (seconds))
        return UINT32_MAX;

    const auto samples = seconds * processor->getSampleRate();
    // Rounds up and stops one below UINT32_MAX, so a finite tail never reads as infinite: 0.5 s at
    // 48000 Hz gives 24000, and 0.00001 s gives 1.
    return samples > 0.0 ? (uint32_t) std::min (std::ceil (samples), (double) UINT32_MAX - 1.0) : 0u;
}

bool ClapPlugin::setRenderMode (clap_plugin_render_mode mode)
{
    if (processor == nullptr || (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE))
        return false;

    processor->setNonRealtime (mode == CLAP_RENDER_OFFLINE);
    return true;
}

void ClapPlugin::readTrackInfo()
{
    if (processor == nullptr || hostTrackInfo == nullptr)
        return;

    clap_track_info_t info {};

    if (! hostTrackInfo->get (&host, &info))
        return;

    juce::AudioProcessor::TrackProperties properties;

    if ((info.flags & CLAP_TRACK_INFO_HAS_TRACK_NAME) != 0)
        properties.name = juce::String::fromUTF8 (info.name, (int) strnlen (info.name, CLAP_NAME_SIZE));

    if ((info.flags & CLAP_TRACK_INFO_HAS_TRACK_COLOR) != 0)
        properties.colour = juce::Colour (info.color.red, info.color.green, info.color.blue, info.color.alpha);

    processor->updateTrackProperties (properties);
}

} // namespace vesk::clap
