#pragma once

#include "editor-kit/ArtSource.h"
#include "editor-kit/ArtStore.h"

#include <map>
#include <memory>

namespace bk
{

// The art stores of the process, one per resource list, shared by every open
// editor. Each editor holds the cache for its whole life; when the last one
// lets go, the cache and every store, item and decoded image go with it, and
// the next editor starts a fresh cache.
class ArtStoreCache
{
public:
    // The cache that open editors hold, or a new empty one when none is held.
    static std::shared_ptr<ArtStoreCache> getShared();

    // The store of the source's name array (keyed by its address, not its
    // text), built on first request. Valid while the cache lives.
    ArtStore& storeFor (const ArtSource& source);

private:
    ArtStoreCache() = default;

    juce::CriticalSection lock;
    std::map<const char* const*, std::unique_ptr<ArtStore>> stores;

    JUCE_DECLARE_NON_COPYABLE (ArtStoreCache)
};

} // namespace bk
