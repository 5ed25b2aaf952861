#include "EditorWindow.h"

#include <cmath>
#include <cstring>

namespace vesk::clap
{
void* nativeParentOf (const clap_window_t& window)
{
    if (window.api == nullptr || std::strcmp (window.api, nativeWindowApi) != 0)
        return nullptr;

#if JUCE_WINDOWS
    return window.win32;
#else
    return reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (window.x11));
#endif
}

EditorWindow::EditorWindow (std::unique_ptr<juce::AudioProcessorEditor> editorIn,
                            std::function<void (int, int)> onEditorResizedIn)
    : editor (std::move (editorIn))
    , onEditorResized (std::move (onEditorResizedIn))
{
    setOpaque (true);
    addAndMakeVisible (*editor);
    editor->addComponentListener (this);

    if (auto* constrainer = editor->getConstrainer())
        ownLimits = { constrainer->getMinimumWidth(), constrainer->getMinimumHeight(),
                      constrainer->getMaximumWidth(), constrainer->getMaximumHeight() };

    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    limitToLargestWindow();
    setSize (editorArea().getWidth(), editorArea().getHeight());
}

EditorWindow::~EditorWindow()
{
    editor->removeComponentListener (this);

    // The editor goes first: it tells its processor on the way out.
    removeChildComponent (editor.get());
    editor.reset();
}

bool EditorWindow::embedInto (void* nativeParent)
{
    if (isOnDesktop())
        removeFromDesktop();

    setVisible (true);
    addToDesktop (0, nativeParent);

    // The screen the window landed on may have other pixels than the one
    // it was made for.
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    limitToLargestWindow();
    setSize (editorArea().getWidth(), editorArea().getHeight());
    return getPeer() != nullptr;
}

void EditorWindow::setEditorScale (float scale)
{
    editorScale = scale;
    editor->setScaleFactor (scale);

    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    limitToLargestWindow();
    setSize (editorArea().getWidth(), editorArea().getHeight());
}

void EditorWindow::limitToLargestWindow()
{
    if (ownLimits.maxWidth <= 0 || ownLimits.maxHeight <= 0)
        return;

    // The host's scale and the screen's make the editor's pixels bigger, never
    // the window: on screen it stays within the editor's own largest size, in
    // physical pixels, which every scale keeps the framework able to paint.
    const auto physicalPerEditorPixel = (double) editorScale * pixelsPerUnit();

    auto largest = [&] (int ownMin, int ownMax) {
        return juce::jlimit (ownMin, ownMax, (int) std::floor (ownMax / physicalPerEditorPixel));
    };

    editor->setResizeLimits (ownLimits.minWidth, ownLimits.minHeight,
                             largest (ownLimits.minWidth, ownLimits.maxWidth),
                             largest (ownLimits.minHeight, ownLimits.maxHeight));
}

juce::Rectangle<int> EditorWindow::editorArea() const
{
    return getLocalArea (editor.get(), editor->getLocalBounds());
}

juce::Rectangle<int> EditorWindow::constrain (juce::Rectangle<int> wanted) const
{
    // Into the editor's own units, through its constrainer, and back.
    const auto scale = (double) editorScale;
    auto bounds = juce::Rectangle<int> (juce::roundToInt (wanted.getWidth() / scale),
                                        juce::roundToInt (wanted.getHeight() / scale));

    if (auto* constrainer = editor->getConstrainer())
        constrainer->checkBounds (bounds, editor->getLocalBounds(), bounds, false, false, true, true);

    return { juce::jmax (1, juce::roundToInt (bounds.getWidth() * scale)),
             juce::jmax (1, juce::roundToInt (bounds.getHeight() * scale)) };
}

void EditorWindow::setSizeFromHost (int width, int height)
{
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    setSize (width, height);
}

double EditorWindow::pixelsPerUnit() const
{
    if (auto* peer = getPeer())
        return peer->getPlatformScaleFactor();

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale;

    return 1.0;
}

void EditorWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void EditorWindow::resized()
{
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    const auto area = editor->getLocalArea (this, getLocalBounds());
    editor->setBounds (0, 0, area.getWidth(), area.getHeight());
}

void EditorWindow::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (layingOut || ! wasResized)
        return;

    // The editor changed its own size: follow it and let the host know.
    const auto area = editorArea();

    {
        const juce::ScopedValueSetter<bool> guard (layingOut, true);
        setSize (area.getWidth(), area.getHeight());
    }

    if (onEditorResized != nullptr)
        onEditorResized (getWidth(), getHeight());
}

} // namespace vesk::clap
