// The one place the bundle sees X11 itself, kept apart because Xlib's headers
// define names (None, Bool, Status...) that clash with ordinary code.

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowSystemFlush.h"

namespace vesk::clap
{
void flushWindowSystem()
{
    // The framework writes window requests (map, unmap, resize) into Xlib's
    // buffer and leaves flushing to its event loop, which only runs when
    // something arrives; a host's hide or resize must reach the server now.
    if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
        if (auto* display = windowSystem->getDisplay())
            juce::X11Symbols::getInstance()->xFlush (display);
}

bool isWindowSystemOpen()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr && windowSystem->getDisplay() != nullptr;
}
} // namespace vesk::clap
