#include "ClapPlugin.h"

namespace vesk::clap
{
namespace
{
    // The saved block: a four-byte tag, the payload size as a 32-bit
    // little-endian number, then the processor's own state. The size lets a
    // load tell a cut-off stream from a complete one.
    constexpr char stateTag[4] { 'V', 's', 'k', '1' };
    constexpr size_t headerBytes = 8;
    constexpr uint32_t largestState = 16u * 1024u * 1024u;

    /** Hosts may take a block in several pieces; anything but progress ends it. */
    bool writeAll (const clap_ostream_t& stream, const void* data, size_t numBytes)
    {
        auto* bytes = static_cast<const char*> (data);

        while (numBytes > 0)
        {
            const auto written = stream.write (&stream, bytes, numBytes);

            if (written <= 0 || (uint64_t) written > numBytes)
                return false;

            bytes += written;
            numBytes -= (size_t) written;
        }

        return true;
    }

    bool readAll (const clap_istream_t& stream, void* data, size_t numBytes)
    {
        auto* bytes = static_cast<char*> (data);

        while (numBytes > 0)
        {
            const auto got = stream.read (&stream, bytes, numBytes);

            if (got <= 0 || (uint64_t) got > numBytes)
                return false;

            bytes += got;
            numBytes -= (size_t) got;
        }

        return true;
    }
}

bool ClapPlugin::saveState (const clap_ostream_t& stream)
{
    if (processor == nullptr)
        return false;

    juce::MemoryBlock block;
    processor->getStateInformation (block);

    if (block.getSize() > largestState)
        return false;

    char header[headerBytes] {};
    std::copy (std::begin (stateTag), std::end (stateTag), header);
    const auto size = (uint32_t) block.getSize();

    for (size_t i = 0; i < 4; ++i)
        header[4 + i] = (char) ((size >> (8 * i)) & 0xffu);

    return writeAll (stream, header, headerBytes) && writeAll (stream, block.getData(), block.getSize());
}

bool ClapPlugin::loadState (const clap_istream_t& stream)
{
    if (processor == nullptr)
        return false;

    char header[headerBytes] {};

    if (! readAll (stream, header, headerBytes) || ! std::equal (std::begin (stateTag), std::end (stateTag), header))
        return false;

    uint32_t size = 0;

    for (size_t i = 0; i < 4; ++i)
        size |= (uint32_t) (uint8_t) header[4 + i] << (8 * i);

    if (size > largestState)
        return false;

    juce::MemoryBlock block (size);

    if (! readAll (stream, block.getData(), size))
        return false;

    // The processor's own parameter changes during a load are not edits to
    // report; the host rescans the values afterwards instead.
    loadingState.store (true);
    processor->setStateInformation (block.getData(), (int) size);
    loadingState.store (false);

    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES);

    return true;
}

} // namespace vesk::clap
