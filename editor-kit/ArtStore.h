#pragma once

#include "editor-kit/ArtItem.h"
#include "editor-kit/ArtManifest.h"
#include "editor-kit/ArtSource.h"

#include <map>
#include <memory>
#include <string>

namespace bk
{

// The indexed art of one resource list: one item per picture stem and the
// "common" and "art" manifests. Built once from a source by the art cache and
// shared by every editor; building parses the manifests but decodes nothing.
class ArtStore
{
public:
    explicit ArtStore (const ArtSource& source);

    // The item of that stem; null when there is none or it has no data.
    ArtItem* find (const juce::String& name) const;

    std::map<std::string, std::unique_ptr<ArtItem>> items; // by the stem's UTF-8 bytes
    ArtManifest manifest;

private:
    JUCE_DECLARE_NON_COPYABLE (ArtStore)
};

} // namespace bk
