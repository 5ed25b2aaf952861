/*
 * Tests the shared ArtStoreCache that editors use. Each EditorArt obtains the shared cache, asks
 * it for the store matching a source, and builds a Skin on that store. The fixture's FakeResources
 * counts lookups, which shows whether a store was built afresh or reused. The tests cover sharing
 * between open editors, freeing the cache when its last holder lets go, keying stores by the name
 * array's address, and concurrent first use from several threads.
 */
#include "ArtFixtures.h"

#include "editor-kit/ArtStoreCache.h"
#include "editor-kit/Skin.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

using bk::test::FakeResources;

// What an editor holds of the art: its reference to the cache, then its skin.
struct EditorArt
{
    // Members initialise in declaration order, so the cache reference is held before storeFor
    // hands out a store. Destruction runs skin, then store, then cache, so the store outlives the
    // skin that uses it.
    explicit EditorArt (const bk::ArtSource& source)
        : cache (bk::ArtStoreCache::getShared())
        , store (&cache->storeFor (source))
        , skin (*store)
    {
    }

    std::shared_ptr<bk::ArtStoreCache> cache;
    bk::ArtStore* store;
    bk::Skin skin;
};

struct ArtStoreCacheTest : public ::testing::Test
{
    ArtStoreCacheTest()
    {
        resources.add ("panel1x_png", bk::test::makePng (4, 3, juce::Colours::red));
        resources.add ("common_json", R"({"frames": {"lamp": 3}})");
        // Taken after every add, so the name array's address stays fixed for the whole test.
        source = resources.source();
    }

    FakeResources resources;
    bk::ArtSource source;
};

TEST_F (ArtStoreCacheTest, OpenEditorsShareOneStoreAndItsDecodedImages)
{
    auto first = std::make_unique<EditorArt> (source);
    ASSERT_NE (first->skin.panel, nullptr);
    ASSERT_TRUE (first->skin.panel->getImage (1.0f).isValid());
    // Baseline count after one build; any second build would raise it.
    const auto lookupsForOneBuild = resources.lookups.load();

    auto second = std::make_unique<EditorArt> (source);

    EXPECT_EQ (second->cache, first->cache);
    EXPECT_EQ (second->store, first->store);
    EXPECT_EQ (second->skin.panel, first->skin.panel);
    EXPECT_TRUE (second->skin.panel->slots[0].image.isValid()) << "decoded once for both";
    EXPECT_EQ (resources.lookups.load(), lookupsForOneBuild) << "the store was not built again";

    // Closing either editor leaves the other's art alive.
    first.reset();
    juce::Image canvas (juce::Image::ARGB, 4, 3, true);
    juce::Graphics g (canvas);
    // Drawn after the first editor is gone; the second editor's cache reference keeps the store
    // and its items alive.
    EXPECT_TRUE (second->skin.panel->draw (g, { 0, 0, 4, 3 }, 1.0f, juce::RectanglePlacement::stretchToFit));
    EXPECT_EQ (second->skin.manifest.frameCount ("lamp", 0), 3);
}

TEST_F (ArtStoreCacheTest, ClosingTheLastEditorFreesTheCacheAndTheNextBuildsAgain)
{
    std::weak_ptr<bk::ArtStoreCache> oldCache;
    {
        EditorArt first (source);
        EditorArt second (source);
        first.skin.panel->getImage (1.0f);
        // A weak reference watches the cache without keeping it alive.
        oldCache = first.cache;
    }

    // Both editors are out of scope, so no shared reference remains and the cache has been
    // destroyed.
    EXPECT_TRUE (oldCache.expired());

    const auto lookupsBefore = resources.lookups.load();
    EditorArt next (source);

    EXPECT_GT (resources.lookups.load(), lookupsBefore) << "the store was built again";
    ASSERT_NE (next.skin.panel, nullptr);
    // A fresh store starts with nothing decoded, so the image decoded earlier did not carry over.
    EXPECT_FALSE (next.skin.panel->slots[0].image.isValid()) << "images are decoded again";
    EXPECT_TRUE (next.skin.panel->getImage (1.0f).isValid());
}

TEST_F (ArtStoreCacheTest, StoresAreKeyedByTheNameArrayAlone)
{
    auto cache = bk::ArtStoreCache::getShared();
    auto& store = cache->storeFor (source);

    // Same array, other count and lookup: still the first store.
    const bk::ArtSource sameNames { source.resourceNames, 1, [] (const char*, int& size) -> const char* { size = 0; return nullptr; } };
    EXPECT_EQ (&cache->storeFor (sameNames), &store);

    // The same names in another array: a store of its own.
    std::vector<const char*> copiedNames (source.resourceNames, source.resourceNames + source.resourceCount);
    const bk::ArtSource otherArray { copiedNames.data(), source.resourceCount, source.getResource };
    auto& otherStore = cache->storeFor (otherArray);
    EXPECT_NE (&otherStore, &store);
    // The new store reads the same resources, so it still finds panel.
    EXPECT_NE (otherStore.find ("panel"), nullptr);

    // A null array gives an empty store of its own, found again under null.
    const bk::ArtSource noNames { nullptr, 3, source.getResource };
    auto& emptyStore = cache->storeFor (noNames);
    EXPECT_TRUE (emptyStore.items.empty());
    EXPECT_EQ (&cache->storeFor (noNames), &emptyStore);
}

TEST_F (ArtStoreCacheTest, EditorsOpenedAtOnceBuildOneStore)
{
    const auto lookupsBefore = resources.lookups.load();
    {
        // A throwaway editor measures how many lookups one build costs; it closes at once, so the
        // threads below start with no cache alive.
        EditorArt probe (source);
    }
    const auto lookupsForOneBuild = resources.lookups.load() - lookupsBefore;

    constexpr int editors = 8;
    std::vector<bk::ArtStore*> stores (editors, nullptr);
    std::vector<std::shared_ptr<bk::ArtStoreCache>> caches (editors);
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;

    const auto lookupsAtStart = resources.lookups.load();

    for (int i = 0; i < editors; ++i)
        threads.emplace_back ([&, i] {
            // Each thread spins until go is set, so they all call getShared and storeFor as close
            // together as possible.
            while (! go.load())
                std::this_thread::yield();

            caches[(size_t) i] = bk::ArtStoreCache::getShared();
            stores[(size_t) i] = &caches[(size_t) i]->storeFor (source);
        });

    go = true;

    for (auto& thread : threads)
        thread.join();

    for (int i = 1; i < editors; ++i)
    {
        EXPECT_EQ (caches[(size_t) i], caches[0]);
        EXPECT_EQ (stores[(size_t) i], stores[0]);
    }

    // The total equals one build's lookups, so the store was built once, not once per thread.
    EXPECT_EQ (resources.lookups.load() - lookupsAtStart, lookupsForOneBuild);
}

} // namespace
