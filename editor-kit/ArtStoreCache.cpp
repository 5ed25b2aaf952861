#include "editor-kit/ArtStoreCache.h"

namespace bk
{

std::shared_ptr<ArtStoreCache> ArtStoreCache::getShared()
{
    // Only a weak reference lives here, so the cache dies with its last
    // editor. The library is built with hidden symbols, so each plug-in
    // binary in a process has its own holder and its own cache.
    struct Holder
    {
        juce::SpinLock lock;
        std::weak_ptr<ArtStoreCache> cache;
    };

    static Holder holder;

    const juce::SpinLock::ScopedLockType scopedLock (holder.lock);

    if (auto live = holder.cache.lock())
        return live;

    std::shared_ptr<ArtStoreCache> fresh (new ArtStoreCache());
    holder.cache = fresh;
    return fresh;
}

ArtStore& ArtStoreCache::storeFor (const ArtSource& source)
{
    // Building under the lock makes two editors opened at once build one store.
    const juce::ScopedLock scopedLock (lock);

    auto& store = stores[source.resourceNames];

    if (store == nullptr)
        store = std::make_unique<ArtStore> (source);

    return *store;
}

} // namespace bk
