/*
 * Presents a framework audio processor to a CLAP host as one plug-in instance, reached through the
 * clap_plugin_t whose plugin_data points back here. init builds the processor and its parameters
 * and hooks into the host's timer, descriptor and track-info extensions; activate sizes the
 * buffers and prepares the processor; process cuts each host block at event times and runs each
 * piece in place on the host's output. The active flag is shared between the main-thread calls and
 * the audio thread: process refuses to run until activate has set it, and deactivate clears it
 * before resources are released.
 */
#include "ClapPlugin.h"
#include "ClapTables.h"
#include "EditorWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vesk::clap
{
namespace
{
    // Hosts state their largest block in activate(); anything above this is
    // processed in pieces rather than sizing buffers after the host's word.
    constexpr uint32_t largestBlock = 1u << 16;

    // The framework's own timers and repaints post to its queue, which the
    // host also watches as a descriptor; this tick only sweeps up the rest.
    constexpr uint32_t timerPeriodMs = 16;
}

ClapPlugin::ClapPlugin (const clap_host_t& hostIn, const clap_plugin_descriptor_t& descriptor)
    : host (hostIn)
{
    clapPlugin.desc = &descriptor;
    // plugin_data is how fromClap finds this object again from the bare C pointer each table call
    // receives.
    clapPlugin.plugin_data = this;
    tables::fillPluginCalls (clapPlugin);
}

ClapPlugin::~ClapPlugin()
{
    // A host may destroy an active instance; wind it down in CLAP's order.
    guiDestroy();
    deactivate();

    // Unhooking before the reset leaves the processor with no pointer back to an object being
    // destroyed.
    if (processor != nullptr)
        processor->removeListener (this);

    processor.reset();
    // Runs last, after the editor and processor are gone, so no tick or descriptor callback
    // reaches them.
    releaseMessageLoop();
}

ClapPlugin* ClapPlugin::fromClap (const clap_plugin_t* plugin) noexcept
{
    // Trusts plugin_data as set by the constructor; a null plugin yields null rather than a crash.
    return plugin != nullptr ? static_cast<ClapPlugin*> (plugin->plugin_data) : nullptr;
}

//==============================================================================
bool ClapPlugin::init()
{
    // A second init on the same instance is refused, since the processor already exists.
    if (processor != nullptr)
        return false;

    HostEventLoop::adoptCallingThread();
    // Queried before the processor exists because the loop attach and timer registration below
    // decide on these pointers.
    queryHostExtensions();

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.reset (createPluginFilter());

    if (processor == nullptr)
        return false;

    processor->enableAllBuses();
    buildParams();
    processor->addListener (this);

    // Either extension alone is enough to attach; attachedToLoop records it so releaseMessageLoop
    // detaches only what was attached.
    if (hostTimers != nullptr || hostFds != nullptr)
    {
        eventLoop->attach (host, hostFds);
        attachedToLoop = true;
    }

    // A failed registration leaves timerId invalid, so releaseMessageLoop will not unregister a
    // timer the host never gave.
    if (hostTimers != nullptr && ! hostTimers->register_timer (&host, timerPeriodMs, &timerId))
        timerId = CLAP_INVALID_ID;

    readTrackInfo();
    return true;
}

void ClapPlugin::queryHostExtensions()
{
    if (host.get_extension == nullptr)
        return;

    auto extension = [this] (const char* id) { return host.get_extension (&host, id); };

    hostParams = static_cast<const clap_host_params_t*> (extension (CLAP_EXT_PARAMS));
    hostGui = static_cast<const clap_host_gui_t*> (extension (CLAP_EXT_GUI));
    hostTimers = static_cast<const clap_host_timer_support_t*> (extension (CLAP_EXT_TIMER_SUPPORT));
    hostFds = static_cast<const clap_host_posix_fd_support_t*> (extension (CLAP_EXT_POSIX_FD_SUPPORT));
    hostTrackInfo = static_cast<const clap_host_track_info_t*> (extension (CLAP_EXT_TRACK_INFO));

    // Hosts that only know the compatibility id for track info are still asked.
    if (hostTrackInfo == nullptr)
        hostTrackInfo = static_cast<const clap_host_track_info_t*> (extension (CLAP_EXT_TRACK_INFO_COMPAT));

    // A table with holes is as good as none.
    if (hostTimers != nullptr && (hostTimers->register_timer == nullptr || hostTimers->unregister_timer == nullptr))
        hostTimers = nullptr;

    if (hostFds != nullptr && (hostFds->register_fd == nullptr || hostFds->unregister_fd == nullptr))
        hostFds = nullptr;

    if (hostTrackInfo != nullptr && hostTrackInfo->get == nullptr)
        hostTrackInfo = nullptr;
}

void ClapPlugin::releaseMessageLoop()
{
    // Both fields are reset after use, so a second call, as from the destructor, does nothing.
    if (timerId != CLAP_INVALID_ID && hostTimers != nullptr)
        hostTimers->unregister_timer (&host, timerId);

    timerId = CLAP_INVALID_ID;

    if (attachedToLoop)
        eventLoop->detach (host);

    attachedToLoop = false;
}

//==============================================================================
bool ClapPlugin::activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    juce::ignoreUnused (minFrames);

    // Rejects a second activate, a NaN, infinite or non-positive rate, and a zero block size.
    if (processor == nullptr || active.load() || ! std::isfinite (sampleRate) || sampleRate <= 0.0 || maxFrames == 0)
        return false;

    // A host announcing 200000 frames gets 65536 here; process then cuts its blocks into pieces of
    // at most this size.
    maxFramesPerBlock = std::min (maxFrames, largestBlock);
    // Channels are the wider of input and output, capped at maxChannels, e.g. 1 in and 2 out gives
    // 2.
    const auto numChannels = std::min (maxChannels, std::max (processor->getTotalNumInputChannels(),
                                                              processor->getTotalNumOutputChannels()));

    spareChannels.setSize (numChannels, (int) maxFramesPerBlock);
    midi.ensureSize (256);

    processor->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    processor->setRateAndBufferSizeDetails (sampleRate, (int) maxFramesPerBlock);
    processor->prepareToPlay (sampleRate, (int) maxFramesPerBlock);

    // The release store pairs with the acquire load in process, so the audio thread sees the sized
    // buffers once it sees active.
    active.store (true, std::memory_order_release);
    return true;
}

void ClapPlugin::deactivate()
{
    // exchange makes a repeated deactivate a no-op, and stops processing before resources go.
    if (! active.exchange (false))
        return;

    processing.store (false);
    processor->releaseResources();
}

bool ClapPlugin::startProcessing()
{
    if (! active.load())
        return false;

    processing.store (true);
    return true;
}

void ClapPlugin::stopProcessing()
{
    processing.store (false);
}

void ClapPlugin::reset()
{
    // A reset before activate is ignored, as the processor has not been prepared.
    if (active.load())
        processor->reset();
}

void ClapPlugin::onMainThread()
{
    deliverHostValues();

    if (attachedToLoop)
        eventLoop->pump();
}

//==============================================================================
clap_process_status ClapPlugin::process (const clap_process_t& p)
{
    if (! active.load (std::memory_order_acquire))
        return CLAP_PROCESS_ERROR;

    const auto* events = p.in_events;
    // An event list missing size or get is treated as empty.
    const auto numEvents = (events != nullptr && events->size != nullptr && events->get != nullptr)
                               ? events->size (events)
                               : 0u;
    uint32_t eventIndex = 0;
    uint32_t position = 0;
    bool changed = false;

    // Split the block at each event's time so that a value takes effect at its
    // own sample. Events are meant to come sorted; one that is late is applied
    // where we are, never by going back.
    while (position < p.frames_count)
    {
        auto next = p.frames_count;

        for (; eventIndex < numEvents; ++eventIndex)
        {
            const auto* event = events->get (events, eventIndex);

            if (event == nullptr)
                continue;

            // An event at or before the current position is applied now; one later ends the
            // segment at its time, e.g. events at 0 and 64 in a 128-frame block give segments
            // 0..64 and 64..128.
            if (event->time > position)
            {
                next = std::min (next, event->time);
                break;
            }

            // The call comes first so the short-circuit never skips applying an event once changed
            // is true.
            changed = applyParamEvent (*event) || changed;
        }

        // Widened to 64 bits so position plus the cap cannot wrap; a 100000-frame block runs as
        // 0..65536 then 65536..100000.
        next = (uint32_t) std::min<uint64_t> (next, (uint64_t) position + maxFramesPerBlock);
        processSegment (p, position, next - position);
        position = next;
    }

    // Whatever lies at or past the end takes effect from the next block on.
    for (; eventIndex < numEvents; ++eventIndex)
        if (const auto* event = events->get (events, eventIndex))
            changed = applyParamEvent (*event) || changed;

    // The editor and the parameter store hear of the host's values on the
    // main thread; the host's timer would get there too, this is sooner.
    if (changed && host.request_callback != nullptr)
        host.request_callback (&host);

    // Outgoing events are emitted once, after every segment of the block has run.
    drainOutgoing (p.out_events);
    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::processSegment (const clap_process_t& p, uint32_t start, uint32_t numFrames)
{
    const auto* in = (p.audio_inputs_count > 0 && p.audio_inputs != nullptr) ? p.audio_inputs : nullptr;
    auto* out = (p.audio_outputs_count > 0 && p.audio_outputs != nullptr) ? p.audio_outputs : nullptr;

    const auto numInputs = processor->getTotalNumInputChannels();
    const auto numChannels = spareChannels.getNumChannels();

    auto hostChannel = [] (const clap_audio_buffer_t* b, int c) -> float* {
        if (b == nullptr || b->data32 == nullptr || (uint32_t) c >= b->channel_count)
            return nullptr;

        return b->data32[c];
    };

    // The processor works in place on the host's output; a channel the host
    // did not provide is processed in a spare buffer and dropped.
    for (int c = 0; c < numChannels; ++c)
    {
        auto* dst = hostChannel (out, c);
        // Host channels are offset to the segment start; the spare buffer is used from its
        // beginning since no segment exceeds maxFramesPerBlock frames.
        dst = dst != nullptr ? dst + start : spareChannels.getWritePointer (c);

        const float* src = c < numInputs ? hostChannel (in, c) : nullptr;

        // A missing input is silence; when the host hands the same memory as input and output the
        // copy is skipped, and memmove covers partial overlap.
        if (src == nullptr)
            std::fill (dst, dst + numFrames, 0.0f);
        else if (src + start != dst)
            std::memmove (dst, src + start, numFrames * sizeof (float));

        channelPointers[(size_t) c] = dst;
    }

    buffer.setDataToReferTo (channelPointers.data(), numChannels, (int) numFrames);

    // A suspended processor outputs silence instead of running.
    if (processor->isSuspended())
        buffer.clear();
    else if (isBypassed())
        processor->processBlockBypassed (buffer, midi);
    else
        processor->processBlock (buffer, midi);

    // Incoming MIDI is cleared after each segment so it is not processed again in the next.
    midi.clear();

    if (out != nullptr && out->data32 != nullptr)
    {
        // Host output channels beyond those the processor uses are zeroed rather than left holding
        // stale data.
        for (auto c = (uint32_t) numChannels; c < out->channel_count; ++c)
            if (auto* extra = out->data32[c])
                std::fill (extra + start, extra + start + numFrames, 0.0f);

        // No channel is reported constant, since the output is written sample by sample.
        out->constant_mask = 0;
    }
}

bool ClapPlugin::isBypassed() const
{
    // The bypass parameter's normalised value counts as on from 0.5 upward.
    return bypassParam != nullptr && bypassParam->parameter->getValue() >= 0.5f;
}

//==============================================================================
const void* ClapPlugin::getExtension (const char* id) const
{
    if (id == nullptr)
        return nullptr;

    const std::pair<const char*, const void*> extensions[] {
        // clang-format off
        { CLAP_EXT_AUDIO_PORTS,       &tables::audioPorts },
        { CLAP_EXT_LATENCY,           &tables::latency },
        { CLAP_EXT_TAIL,              &tables::tail },
        { CLAP_EXT_PARAMS,            &tables::params },
        { CLAP_EXT_STATE,             &tables::state },
        { CLAP_EXT_RENDER,            &tables::render },
        { CLAP_EXT_NOTE_PORTS,        &tables::notePorts },
        { CLAP_EXT_NOTE_NAME,         &tables::noteName },
        { CLAP_EXT_TRACK_INFO,        &tables::trackInfo },
        { CLAP_EXT_TRACK_INFO_COMPAT, &tables::trackInfo },
        { CLAP_EXT_TIMER_SUPPORT,     &tables::timerSupport },
        { CLAP_EXT_POSIX_FD_SUPPORT,  &tables::posixFdSupport },
        { CLAP_EXT_GUI,               &tables::gui },
        // clang-format on
    };

    // Linear search by string; both track-info ids map to the same table.
    for (const auto& [name, table] : extensions)
        if (std::strcmp (name, id) == 0)
            return table;

    return nullptr;
}

} // namespace vesk::clap
