#pragma once

#include <juce_graphics/juce_graphics.h>

// clang-format off
namespace bk
{

// The kit's nine colours, shared by every widget, the editor base and the
// product's own plain look. Fixed for the life of the process.
struct Palette
{
    static inline const juce::Colour ink        { 0xff1f1d1b }; // backgrounds, text over accent
    static inline const juce::Colour panel      { 0xff2a2724 }; // raised surfaces
    static inline const juce::Colour line       { 0xff4a453f }; // outlines, rules, disabled track
    static inline const juce::Colour cream      { 0xfff2e9dc }; // text, knob pointer, title
    static inline const juce::Colour dim        { 0xff9a918a }; // secondary text
    static inline const juce::Colour accent     { 0xffff7a3d }; // value arcs, buttons when on, focus
    static inline const juce::Colour accentDark { 0xff8a4a2a }; // knob track, about panel strip
    static inline const juce::Colour green      { 0xff7ed07e }; // lamp
    static inline const juce::Colour amber      { 0xffffc857 }; // lamp
};

} // namespace bk
// clang-format on
