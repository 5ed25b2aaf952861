#pragma once

#include "abi/ClapExtensions.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vesk::clap
{
/** The window system a CLAP host embeds us with on this platform. */
#if JUCE_WINDOWS
constexpr const char* nativeWindowApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* nativeWindowApi = CLAP_WINDOW_API_X11;
#endif

/** The host's window in a clap_window of our platform's API, as the framework
    takes a parent (an HWND, or an X11 window id widened to a pointer); null
    for another API or no window. */
void* nativeParentOf (const clap_window_t& window);

/** The top-level component a CLAP host embeds: it holds the processor's
    editor, sits inside the host's window, follows the sizes the host sets
    and tells the host when the editor resizes itself.

    Sizes in and out are in the framework's logical pixels; the caller turns
    them into the host's physical pixels with pixelsPerUnit(). Message thread
    only. */
class EditorWindow : public juce::Component,
                     private juce::ComponentListener
{
public:
    EditorWindow (std::unique_ptr<juce::AudioProcessorEditor> editor,
                  std::function<void (int, int)> onEditorResized);
    ~EditorWindow() override;

    juce::AudioProcessorEditor& getEditor() const noexcept { return *editor; }

    bool embedInto (void* nativeParent);
    void setEditorScale (float scale);

    /** The nearest size the editor accepts, for a wanted size of this window. */
    juce::Rectangle<int> constrain (juce::Rectangle<int> wanted) const;
    void setSizeFromHost (int width, int height);

    /** Physical pixels per logical pixel on the screen the window is on. */
    double pixelsPerUnit() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** The editor's own size limits, in its own pixels. */
    struct Limits
    {
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    };

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    juce::Rectangle<int> editorArea() const;
    void limitToLargestWindow();

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::function<void (int, int)> onEditorResized;
    float editorScale = 1.0f;
    bool layingOut = false;
    Limits ownLimits;

    JUCE_DECLARE_NON_COPYABLE (EditorWindow)
};

} // namespace vesk::clap
