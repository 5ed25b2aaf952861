#include "ClapPlugin.h"
#include "EditorWindow.h"
#include "WindowSystemFlush.h"

#include <cmath>
#include <cstring>

namespace vesk::clap
{
namespace
{
    // Desktops scale by 1 to 4; a host's zoom may go a little beyond. Outside
    // these the editor would be a speck or larger than any screen.
    constexpr double smallestHostScale = 0.5;
    constexpr double largestHostScale = 8.0;

    uint32_t toPixels (int units, double pixelsPerUnit)
    {
        return (uint32_t) juce::jmax (1, juce::roundToInt (units * pixelsPerUnit));
    }

    int toUnits (uint32_t pixels, double pixelsPerUnit)
    {
        // Limited before rounding: a host's size may be beyond any int.
        return juce::roundToInt (juce::jlimit (1.0, (double) (1 << 15), pixels / pixelsPerUnit));
    }
}

//==============================================================================
void ClapPlugin::onTimer (clap_id id)
{
    if (id != timerId)
        return;

    deliverHostValues();

    if (attachedToLoop)
        eventLoop->pump();
}

void ClapPlugin::onFd (int fd)
{
    if (attachedToLoop)
        eventLoop->handleFd (fd);
}

//==============================================================================
bool ClapPlugin::guiApiSupported (const char* api, bool isFloating) const
{
    // On Linux, without the host's timer or descriptors the editor would
    // never be painted: the framework's loop runs only when the host calls us.
    return api != nullptr && std::strcmp (api, nativeWindowApi) == 0 && ! isFloating
           && processor != nullptr && processor->hasEditor()
           && (attachedToLoop || ! HostEventLoop::needsHostCalls);
}

bool ClapPlugin::guiCreate (const char* api, bool isFloating)
{
    if (editorWindow != nullptr || ! guiApiSupported (api, isFloating))
        return false;

    HostEventLoop::adoptCallingThread();

    // A queue shared with a forked process is only served on the timer.
    if (! eventLoop->canServeEditor() || (eventLoop->sharesQueue() && timerId == CLAP_INVALID_ID))
        return false;

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());

    if (editor == nullptr)
        return false;

    editorWindow = std::make_unique<EditorWindow> (std::move (editor), [this] (int width, int height) {
        editorWantsSize (width, height);
    });

    if (! juce::approximatelyEqual (guiScale, 1.0))
        editorWindow->setEditorScale ((float) guiScale);

    return true;
}

void ClapPlugin::guiDestroy()
{
    if (editorWindow == nullptr)
        return;

    editorWindow.reset();
    flushWindowSystem();
}

bool ClapPlugin::guiSetScale (double scale)
{
    if (! std::isfinite (scale) || scale < smallestHostScale || scale > largestHostScale)
        return false;

    // When the framework already scales from the desktop's settings, a second
    // factor from the host would apply it twice.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        if (! juce::approximatelyEqual (display->scale, 1.0))
            return false;

    guiScale = scale;

    if (editorWindow != nullptr)
        editorWindow->setEditorScale ((float) scale);

    return true;
}

bool ClapPlugin::guiGetSize (uint32_t& width, uint32_t& height) const
{
    if (editorWindow == nullptr)
        return false;

    const auto ppu = editorWindow->pixelsPerUnit();
    width = toPixels (editorWindow->getWidth(), ppu);
    height = toPixels (editorWindow->getHeight(), ppu);
    return true;
}

bool ClapPlugin::guiCanResize() const
{
    return editorWindow != nullptr && editorWindow->getEditor().isResizable();
}

bool ClapPlugin::guiResizeHints (clap_gui_resize_hints_t& hints) const
{
    if (editorWindow == nullptr)
        return false;

    const auto resizable = guiCanResize();
    hints = {};
    hints.can_resize_horizontally = resizable;
    hints.can_resize_vertically = resizable;

    if (auto* constrainer = editorWindow->getEditor().getConstrainer())
    {
        if (const auto ratio = constrainer->getFixedAspectRatio(); resizable && ratio > 0.0)
        {
            hints.preserve_aspect_ratio = true;
            hints.aspect_ratio_width = (uint32_t) juce::roundToInt (ratio * 10000.0);
            hints.aspect_ratio_height = 10000;
        }
    }

    return true;
}

bool ClapPlugin::guiAdjustSize (uint32_t& width, uint32_t& height) const
{
    if (! guiCanResize())
        return false;

    const auto ppu = editorWindow->pixelsPerUnit();
    const auto size = editorWindow->constrain ({ toUnits (width, ppu), toUnits (height, ppu) });
    width = toPixels (size.getWidth(), ppu);
    height = toPixels (size.getHeight(), ppu);
    return true;
}

bool ClapPlugin::guiSetSize (uint32_t width, uint32_t height)
{
    if (editorWindow == nullptr)
        return false;

    uint32_t currentWidth = 0, currentHeight = 0;
    guiGetSize (currentWidth, currentHeight);

    if (! guiCanResize())
        return width == currentWidth && height == currentHeight;

    // The window takes the nearest size the editor accepts; only a size
    // that adjust_size would have left as it is counts as done.
    const auto ppu = editorWindow->pixelsPerUnit();
    const auto size = editorWindow->constrain ({ toUnits (width, ppu), toUnits (height, ppu) });
    editorWindow->setSizeFromHost (size.getWidth(), size.getHeight());
    flushWindowSystem();
    return toPixels (size.getWidth(), ppu) == width && toPixels (size.getHeight(), ppu) == height;
}

bool ClapPlugin::guiSetParent (const clap_window_t& window)
{
    auto* parent = nativeParentOf (window);

    if (editorWindow == nullptr || parent == nullptr)
        return false;

    HostEventLoop::adoptCallingThread();
    const auto embedded = editorWindow->embedInto (parent);
    flushWindowSystem();
    return embedded;
}

bool ClapPlugin::guiShow()
{
    if (editorWindow == nullptr)
        return false;

    editorWindow->setVisible (true);
    flushWindowSystem();
    return true;
}

bool ClapPlugin::guiHide()
{
    if (editorWindow == nullptr)
        return false;

    editorWindow->setVisible (false);
    flushWindowSystem();
    return true;
}

void ClapPlugin::editorWantsSize (int width, int height)
{
    if (hostGui == nullptr || hostGui->request_resize == nullptr || editorWindow == nullptr)
        return;

    const auto ppu = editorWindow->pixelsPerUnit();
    hostGui->request_resize (&host, toPixels (width, ppu), toPixels (height, ppu));
}

} // namespace vesk::clap
