#include "ClapPlugin.h"

#include "plugin/StateText.h"

#include <algorithm>
#include <optional>

namespace vesk::clap
{
namespace
{
    // Streams written by earlier builds put a four-byte tag and the block's
    // size (32-bit little-endian) in front of the block. They still load.
    constexpr char legacyTag[4] { 'V', 's', 'k', '1' };
    constexpr size_t legacyHeaderBytes = 8;

    // The framework's binary container around the state's XML: a magic
    // number, the text's length (both 32-bit little-endian), the text and a
    // closing zero. Its length lets a load tell a whole block from a cut one.
    constexpr uint32_t containerMagic = 0x21324356;
    constexpr size_t containerHeaderBytes = 8;

    uint32_t readLittleEndian (const uint8_t* bytes)
    {
        return (uint32_t) bytes[0] | (uint32_t) bytes[1] << 8 | (uint32_t) bytes[2] << 16 | (uint32_t) bytes[3] << 24;
    }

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

    /** The whole stream, read until its end, or nothing on a read error or
        when it holds more than any state Vesk accepts. */
    std::optional<std::vector<uint8_t>> readToEnd (const clap_istream_t& stream)
    {
        // One byte of room past the limit tells a stream of exactly the
        // largest size from a longer one.
        std::vector<uint8_t> bytes (maxStateBytes + 1);
        size_t size = 0;

        for (;;)
        {
            const auto room = bytes.size() - size;

            if (room == 0)
                return std::nullopt;

            const auto got = stream.read (&stream, bytes.data() + size, room);

            if (got == 0)
                break;

            if (got < 0 || (uint64_t) got > room)
                return std::nullopt;

            size += (size_t) got;
        }

        bytes.resize (size);
        return bytes;
    }

    /** The block inside a stream, whether it came bare or behind the tag of
        earlier builds. */
    std::pair<const uint8_t*, size_t> blockIn (const std::vector<uint8_t>& stream)
    {
        if (stream.size() >= legacyHeaderBytes
            && std::equal (std::begin (legacyTag), std::end (legacyTag), stream.begin())
            && readLittleEndian (stream.data() + 4) == stream.size() - legacyHeaderBytes)
            return { stream.data() + legacyHeaderBytes, stream.size() - legacyHeaderBytes };

        return { stream.data(), stream.size() };
    }

    bool isWholeContainer (const uint8_t* block, size_t size)
    {
        return size > containerHeaderBytes
               && readLittleEndian (block) == containerMagic
               && readLittleEndian (block + 4) == size - containerHeaderBytes - 1
               && block[size - 1] == 0;
    }
}

bool ClapPlugin::saveState (const clap_ostream_t& stream)
{
    if (processor == nullptr)
        return false;

    // The parameter store saves its own copy of the values, which follows
    // the host's only once the listeners have heard of them.
    deliverHostValues();

    // The same bytes the other deliverables store, so that a state moves
    // between hosts of any kind unchanged.
    juce::MemoryBlock block;
    processor->getStateInformation (block);

    if (block.getSize() > maxStateBytes)
        return false;

    return writeAll (stream, block.getData(), block.getSize());
}

bool ClapPlugin::loadState (const clap_istream_t& stream)
{
    if (processor == nullptr)
        return false;

    const auto bytes = readToEnd (stream);

    if (! bytes.has_value())
        return false;

    const auto [block, size] = blockIn (*bytes);

    if (! isWholeContainer (block, size))
        return false;

    // The processor's own parameter changes during a load are not edits to
    // report; the host rescans the values afterwards instead.
    loadingState.store (true);
    processor->setStateInformation (block, (int) size);
    loadingState.store (false);

    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES);

    return true;
}

} // namespace vesk::clap
