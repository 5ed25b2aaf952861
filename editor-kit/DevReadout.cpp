/*
 * Keeps the read-out inert: clicks pass through it, it starts hidden, and show and paint do
 * nothing.
 */
#include "editor-kit/DevReadout.h"

namespace bk
{

DevReadout::DevReadout()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    setVisible (false);
}

DevReadout::~DevReadout() = default;

void DevReadout::show (const juce::String&) {}

void DevReadout::paint (juce::Graphics&) {}

} // namespace bk
