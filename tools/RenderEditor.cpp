// Renders Vesk's editor to a PNG without a window: the scene at a given size
// and knob value, after the meters have fed it for a while.
//
//   VeskRenderEditor --out scene.png [--width 560] [--height 420] [--knob 35]
//                    [--gr 0] [--low -100] [--mid -100] [--high -100]
//                    [--seconds 0.1]
//
// The gain reduction (dB) and the three band peaks (dBFS) arrive as one audio
// block per 60 Hz tick for the given seconds; a loud band hits on the first
// block. Run it under xvfb-run where there is no display.
#include "scene/VeskEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
struct Options
{
    juce::File out;
    int width = 560, height = 420;
    float knob = VeskProcessor::defaultKnob, grDb = 0.0f, lowDb = -100.0f, midDb = -100.0f, highDb = -100.0f;
    float seconds = 0.1f;
};

bool parse (const juce::StringArray& args, Options& options)
{
    for (int i = 0; i + 1 < args.size(); i += 2)
    {
        const auto& key = args[i];
        const auto& value = args[i + 1];

        // clang-format off
            if (key == "--out")          options.out = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            else if (key == "--width")   options.width = value.getIntValue();
            else if (key == "--height")  options.height = value.getIntValue();
            else if (key == "--knob")    options.knob = value.getFloatValue();
            else if (key == "--gr")      options.grDb = value.getFloatValue();
            else if (key == "--low")     options.lowDb = value.getFloatValue();
            else if (key == "--mid")     options.midDb = value.getFloatValue();
            else if (key == "--high")    options.highDb = value.getFloatValue();
        // clang-format on
        else if (key == "--seconds")
            options.seconds = value.getFloatValue();
        else
            return false;
    }

    return args.size() % 2 == 0 && options.out != juce::File() && options.width > 0 && options.height > 0;
}

float peak (float db)
{
    return juce::Decibels::decibelsToGain (db, -100.0f);
}

int render (const Options& options)
{
    VeskProcessor processor;
    auto* parameter = processor.parameterState.getParameter (VeskProcessor::parameterId);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (options.knob));

    VeskEditor editor (processor);
    editor.setSize (options.width, options.height);

    constexpr float dt = 1.0f / 60.0f;

    for (int tick = 0; tick < juce::roundToInt (options.seconds / dt); ++tick)
    {
        processor.grMaxDb = options.grDb;
        processor.lowPeak = peak (options.lowDb);
        processor.midPeak = peak (options.midDb);
        processor.highPeak = peak (options.highDb);
        ++processor.blockCount;
        editor.tick (dt);
    }

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }

    options.out.deleteFile();
    juce::FileOutputStream stream (options.out);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "cannot write " << options.out.getFullPathName() << "\n";
        return 1;
    }

    std::cout << options.out.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return 0;
}
}

int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    Options options;

    if (! parse (args, options))
    {
        std::cerr << "usage: VeskRenderEditor --out FILE [--width W] [--height H] [--knob 0..100]\n"
                     "       [--gr dB] [--low dBFS] [--mid dBFS] [--high dBFS] [--seconds S]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    return render (options);
}
