// The director's memory purges reach the shared caches.
#include <gtest/gtest.h>

#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "DirectorTestSupport.h"
#include "ImageFixtures.h"
#include "TestPaths.h"

using fixtures::encodeRGBAPNG;
using fixtures::writeFile;

TEST_F(DirectorGLTest, PurgesReachTheCaches) {
    if (!useProfile("iphone")) GTEST_SKIP() << "display open with another profile";
    ASSERT_NE(makeView(), nullptr);
    ScratchDir dir;
    std::vector<uint8_t> rgba(8 * 8 * 4, 200);
    ASSERT_TRUE(writeFile(dir.file("kept.png"), encodeRGBAPNG(8, 8, rgba)));
    ASSERT_TRUE(writeFile(dir.file("dropped.png"), encodeRGBAPNG(8, 8, rgba)));

    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    Ref<CCTexture2D> kept = cache->addImage(dir.file("kept.png"));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(cache->addImage(dir.file("dropped.png")), nullptr);
    {
        NSAutoreleasePool inner;  // the frame's own autorelease
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            CCSpriteFrame::frameWithTexture(kept, CGRectMake(0, 0, 8, 8)), "frame");
    }

    // A memory warning drops what only the cache holds.
    CCDirector::sharedDirector()->purgeCachedData();
    EXPECT_EQ(cache->textureForKey(dir.file("dropped.png")), nullptr);
    EXPECT_EQ(cache->textureForKey(dir.file("kept.png")), kept.get());

    // The end lets go of every cache.
    CCDirector::sharedDirector()->end();
    EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("frame"), nullptr);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(dir.file("kept.png")), nullptr);
    EXPECT_EQ(kept->retainCount(), 1u);  // only the test holds it now
}
