#pragma once

#include "abi/ClapExtensions.h"
#include "HostEventLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace vesk::clap
{
class EditorWindow;

/** One CLAP plug-in instance around one juce::AudioProcessor.

    The clap_plugin_t handed to the host lives inside this object; its
    plugin_data points back here. The static tables of function pointers (the
    plug-in calls and every extension) forward to the member functions below
    after checking the pointers the host gave.

    Threads as CLAP defines them: everything is called on the host's main
    thread except process(), params flush while active, and the extension
    getters that CLAP marks thread-safe. */
class ClapPlugin : private juce::AudioProcessorListener
{
public:
    ClapPlugin (const clap_host_t& host, const clap_plugin_descriptor_t& descriptor);
    ~ClapPlugin() override;

    const clap_plugin_t* getClapPlugin() const noexcept { return &clapPlugin; }
    static ClapPlugin* fromClap (const clap_plugin_t* plugin) noexcept;

    // Plug-in calls (ClapPlugin.cpp)
    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process (const clap_process_t& process);
    const void* getExtension (const char* id) const;
    void onMainThread();

    // Audio ports, latency, tail, render, track info (ClapPluginPorts.cpp)
    uint32_t audioPortCount (bool isInput) const;
    bool audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info_t& info) const;
    uint32_t latencySamples() const;
    uint32_t tailSamples() const;
    bool setRenderMode (clap_plugin_render_mode mode);
    void readTrackInfo();

    // Parameters (ClapPluginParams.cpp)
    uint32_t paramCount() const noexcept { return (uint32_t) params.size(); }
    bool paramInfo (uint32_t index, clap_param_info_t& info) const;
    bool paramValue (clap_id id, double& value) const;
    bool paramValueToText (clap_id id, double value, char* buffer, uint32_t capacity) const;
    bool paramTextToValue (clap_id id, const char* text, double& value) const;
    void flushParams (const clap_input_events_t* in, const clap_output_events_t* out);

    // State (ClapPluginState.cpp)
    bool saveState (const clap_ostream_t& stream);
    bool loadState (const clap_istream_t& stream);

    // Message loop (ClapPluginGui.cpp)
    void onTimer (clap_id timerId);
    void onFd (int fd);

    // Editor (ClapPluginGui.cpp)
    bool guiApiSupported (const char* api, bool isFloating) const;
    bool guiCreate (const char* api, bool isFloating);
    void guiDestroy();
    bool guiSetScale (double scale);
    bool guiGetSize (uint32_t& width, uint32_t& height) const;
    bool guiCanResize() const;
    bool guiResizeHints (clap_gui_resize_hints_t& hints) const;
    bool guiAdjustSize (uint32_t& width, uint32_t& height) const;
    bool guiSetSize (uint32_t width, uint32_t height);
    bool guiSetParent (const clap_window_t& window);
    bool guiShow();
    bool guiHide();

    /** The editor asked for a new size of its own accord. */
    void editorWantsSize (int width, int height);

private:
    /** One processor parameter as the host sees it. */
    struct Param
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        juce::RangedAudioParameter* ranged = nullptr;
        clap_id id = CLAP_INVALID_ID;
        bool isBypass = false;

        // Set where the host changed the value (the audio thread while
        // active); the main thread then tells the parameter's listeners.
        std::atomic<bool> notifyPending { false };

        double toPlain (float normalised) const;
        float toNormalised (double plain) const;
        double minPlain() const;
        double maxPlain() const;
    };

    /** An event for the host from the editor side, queued until the next
        process() or flush(). */
    struct OutgoingEvent
    {
        uint16_t type = 0;
        clap_id paramId = CLAP_INVALID_ID;
        double value = 0.0;
    };

    static constexpr int maxChannels = 32;
    static constexpr int outgoingCapacity = 512;

    void buildParams();
    const Param* findParam (clap_id id) const noexcept;
    Param* findParam (clap_id id) noexcept;
    bool applyParamEvent (const clap_event_header_t& header);
    bool applyHostValue (Param& param, double plain);
    void deliverHostValues();
    bool isEditFromMessageThread (int index) const;
    void pushOutgoing (const OutgoingEvent& event);
    void drainOutgoing (const clap_output_events_t* out);
    void requestParamFlush();
    void processSegment (const clap_process_t& process, uint32_t start, uint32_t numFrames);
    bool isBypassed() const;
    void queryHostExtensions();
    void releaseMessageLoop();

    // AudioProcessorListener: the editor's changes and gestures go to the host.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    // Declared first so that the framework outlives everything below.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::SharedResourcePointer<HostEventLoop> eventLoop;

    const clap_host_t& host;
    clap_plugin_t clapPlugin {};

    const clap_host_params_t* hostParams = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const clap_host_posix_fd_support_t* hostFds = nullptr;
    const clap_host_track_info_t* hostTrackInfo = nullptr;
    clap_id timerId = CLAP_INVALID_ID;
    bool attachedToLoop = false;

    std::unique_ptr<juce::AudioProcessor> processor;
    std::vector<std::unique_ptr<Param>> params;
    const Param* bypassParam = nullptr;

    std::atomic<bool> active { false };
    std::atomic<bool> processing { false };
    std::atomic<bool> loadingState { false };
    uint32_t maxFramesPerBlock = 0;

    // Audio thread
    juce::AudioBuffer<float> buffer;
    juce::AudioBuffer<float> spareChannels;
    juce::MidiBuffer midi;
    std::array<float*, maxChannels> channelPointers {};

    // Editor to host: written on the message thread only, read in process()
    // or flush(), which the host never runs at the same time.
    juce::AbstractFifo outgoingFifo { outgoingCapacity };
    std::array<OutgoingEvent, outgoingCapacity> outgoing {};

    // Message thread: the parameter whose host value is being announced, so
    // that its listeners' call back to us is not sent back to the host.
    const Param* announcingHostValue = nullptr;

    std::unique_ptr<EditorWindow> editorWindow;
    double guiScale = 1.0;

    JUCE_DECLARE_NON_COPYABLE (ClapPlugin)
};

} // namespace vesk::clap
