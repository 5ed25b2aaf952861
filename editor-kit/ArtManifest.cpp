#include "editor-kit/ArtManifest.h"

#include <cmath>
#include <limits>

namespace bk
{

namespace
{
    constexpr float radiansPerDegree = 0.017453292f;

    const juce::var* findMember (const juce::var& value, const juce::String& name)
    {
        auto* object = value.getDynamicObject();

        if (object == nullptr)
            return nullptr;

        // Compared as text: building an Identifier would go through the
        // global string pool on every lookup, and an empty path component
        // must simply not match.
        for (const auto& member : object->getProperties())
            if (member.name == juce::StringRef (name))
                return &member.value;

        return nullptr;
    }

    // A manifest number as an int, truncated toward zero. A huge or non-finite
    // number must not reach the integer conversion, so it is limited first.
    int toInt (const juce::var& value)
    {
        if (value.isInt() || value.isBool())
            return (int) value;

        if (! (value.isInt64() || value.isDouble() || value.isString()))
            return (int) value;

        const auto number = value.isString() ? value.toString().getDoubleValue()
                                             : (double) value;

        if (std::isnan (number))
            return 0;

        const auto limited = juce::jlimit ((double) std::numeric_limits<int>::min(),
                                           (double) std::numeric_limits<int>::max(),
                                           number);
        return (int) limited;
    }
}

void ArtManifest::addDocument (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return;

    auto parsed = juce::JSON::parse (juce::String::fromUTF8 (data, size));

    // The framework counts arrays as objects too; only a JSON object is a manifest.
    if (parsed.getDynamicObject() != nullptr)
        documents.add (std::move (parsed));
}

juce::var ArtManifest::getPath (const juce::String& dottedPath) const
{
    juce::StringArray components;
    components.addTokens (dottedPath, ".", "");

    for (int d = documents.size(); --d >= 0;)
    {
        const juce::var* current = &documents.getReference (d);

        for (const auto& component : components)
            if ((current = findMember (*current, component)) == nullptr)
                break;

        // A JSON null counts as absent, so an earlier document can fill it.
        if (current != nullptr && ! current->isVoid())
            return *current;
    }

    return {};
}

juce::Rectangle<float> ArtManifest::layoutRect (const juce::String& name, const juce::Rectangle<float>& fallback) const
{
    const auto value = getPath ("layout." + name);
    const auto* values = value.getArray();

    if (values == nullptr || values->size() < 4)
        return fallback;

    return { (float) values->getReference (0), (float) values->getReference (1),
             (float) values->getReference (2), (float) values->getReference (3) };
}

bool ArtManifest::hasLayoutRect (const juce::String& name) const
{
    const auto value = getPath ("layout." + name);
    const auto* values = value.getArray();
    return values != nullptr && values->size() >= 4;
}

int ArtManifest::frameCount (const juce::String& name, int fallback) const
{
    const auto value = getPath ("frames." + name);

    if (value.isVoid())
        return fallback;

    return juce::jmax (1, toInt (value));
}

juce::String ArtManifest::glyphOrder (const juce::String& fallback) const
{
    const auto value = getPath ("glyphs.order");
    return value.isVoid() ? fallback : value.toString();
}

std::pair<float, float> ArtManifest::knobAngles (std::pair<float, float> fallback) const
{
    const auto startDegrees = getPath ("knob.startDegrees");
    const auto endDegrees = getPath ("knob.endDegrees");

    if (startDegrees.isVoid() || endDegrees.isVoid())
        return fallback;

    const auto start = (float) startDegrees * radiansPerDegree;
    const auto end = (float) endDegrees * radiansPerDegree;
    return { start, juce::jmax (start, end) };
}

std::pair<int, int> ArtManifest::designSize (std::pair<int, int> fallback) const
{
    const auto width = getPath ("design.width");
    const auto height = getPath ("design.height");

    if (width.isVoid() || height.isVoid())
        return fallback;

    return { toInt (width), toInt (height) };
}

} // namespace bk
