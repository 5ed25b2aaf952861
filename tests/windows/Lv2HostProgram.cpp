// The framework's own LV2 hosting as a Windows program: the Linux suite runs
// it under wine on the Windows build's Vesk.lv2 and reads the facts it
// prints, one a line: what the host found, the latency it reads, and how
// bypassed and processed audio come out.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadVesk (double sampleRate, int blockSize)
{
    // Only this build's bundles: the prefix's own LV2 folders are empty.
    const auto bundles = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                             .getParentDirectory()
                             .getChildFile (VESK_LV2_FOLDER);
    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (bundles.getFullPathName()), false, false);

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, VESK_LV2_URI);

    if (types.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

    if (instance != nullptr)
    {
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}

/** Stereo blocks of a test tone through the instance; the left input and
        output, and whether the right output mirrored the left. */
struct Run
{
    std::vector<float> input, output;
    bool mirrored = true;
};

Run play (juce::AudioPluginInstance& vesk, int blockSize, int numBlocks, bool bypassed)
{
    juce::MidiBuffer midi;
    Run run;

    for (int block = 0; block < numBlocks; ++block)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = 0.5f * (float) std::sin (0.37 * (double) (block * blockSize + i));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, -x);
            run.input.push_back (x);
        }

        if (bypassed)
            vesk.processBlockBypassed (buffer, midi);
        else
            vesk.processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
        {
            run.output.push_back (buffer.getSample (0, i));
            run.mirrored = run.mirrored && buffer.getSample (1, i) == -buffer.getSample (0, i);
        }
    }

    return run;
}

int report()
{
    constexpr int blockSize = 64;
    auto vesk = loadVesk (44100.0, blockSize);
    std::cout << "found " << (vesk != nullptr) << "\n";

    if (vesk == nullptr)
        return 1;

    std::cout << "name " << vesk->getName() << "\n"
              << "channels " << vesk->getTotalNumInputChannels() << " " << vesk->getTotalNumOutputChannels() << "\n";

    auto* bypass = vesk->getBypassParameter();
    std::cout << "bypass-parameter " << (bypass != nullptr) << "\n";

    if (bypass == nullptr)
        return 1;

    // Bypassed from the start, each sample is the input's from six
    // samples before.
    bypass->setValueNotifyingHost (1.0f);
    const auto bypassed = play (*vesk, blockSize, 8, true);
    size_t differing = 0;

    for (size_t i = 6; i < bypassed.output.size(); ++i)
        differing += bypassed.output[i] != bypassed.input[i - 6] ? 1 : 0;

    std::cout << "bypassed samples " << bypassed.output.size() - 6 << " differing " << differing
              << " mirrored " << bypassed.mirrored << "\n";

    // The latency comes through the plug-in's latency port, read after a run.
    std::cout << "latency " << vesk->getLatencySamples() << "\n";

    bypass->setValueNotifyingHost (0.0f);
    const auto processed = play (*vesk, blockSize, 200, false);
    bool finite = true;
    double energy = 0.0;

    for (auto x : processed.output)
    {
        finite = finite && std::isfinite (x);
        energy += (double) x * x;
    }

    std::cout << "processed finite " << finite << " rms " << std::sqrt (energy / (double) processed.output.size()) << "\n";
    return 0;
}
}

int main()
{
    juce::ScopedJuceInitialiser_GUI framework;
    return report();
}
