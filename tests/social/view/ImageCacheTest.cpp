// The image cache's byte bound, recency and purges; the loader's bundle search.
#include <gtest/gtest.h>

#include <vector>

#include "CoreGraphics/CGImage.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"
#include "Foundation/NSClock.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "OFTimerHeartbeat.h"
#include "TestPaths.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"

namespace {

// An image of exactly `bytes` bitmap bytes (a multiple of 4).
UIImage* imageOfBytes(long bytes) {
    std::vector<uint8_t> rgba(std::size_t(bytes), 0x80);
    // Rows are at most 1000 pixels wide: 1000000 bytes are 250000 pixels, so 1000 by 250, while
    // 400 bytes become 100 by 1. Above 1000 pixels the count has to be a multiple of 1000, or the
    // division drops the rest and the image is smaller than asked.
    std::size_t pixels = std::size_t(bytes / 4), width = pixels < 1000 ? pixels : 1000;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef cg = CGImageCreateWithRGBA(width, pixels / width, rgba.data(), kCGImageAlphaPremultipliedLast, space);
    UIImage* image = UIImage::imageWithCGImage(cg);
    CGImageRelease(cg);
    NSRelease(space);
    return image;
}

// Builds the shared cache before a test and shuts it down after, so byte totals and keys start
// from nothing.
class CacheTest : public testing::Test {
protected:
    void SetUp() override { OFImageCache::initializeCache(); }
    void TearDown() override { OFImageCache::shutdownCache(); }
    OFImageCache* cache() { return OFImageCache::sharedInstance(); }
};

TEST_F(CacheTest, LeastRecentlyUsedOutAtTheBound) {
    cache()->store(imageOfBytes(1000000), "a");
    cache()->store(imageOfBytes(1000000), "b");
    EXPECT_NE(cache()->fetch("a"), nullptr);  // a is now the most recent
    cache()->store(imageOfBytes(1000000), "c");
    // The third million went over the bound, and b was the one to go because the fetch above had
    // moved a ahead of it.
    EXPECT_EQ(cache()->fetch("b"), nullptr);
    EXPECT_NE(cache()->fetch("a"), nullptr);
    EXPECT_EQ(cache()->totalBytes(), 2000000);
    // Replacing a key counts it once.
    cache()->store(imageOfBytes(400000), "a");
    // c's 1000000 plus the new a's 400000; the old a's million has been taken off.
    EXPECT_EQ(cache()->totalBytes(), 1400000);
    EXPECT_EQ(cache()->keys(), (std::vector<std::string>{"c", "a"}));
    // One image over the bound clears everything, itself included.
    cache()->store(imageOfBytes(2004000), "huge");
    // 2004000 bytes make a bitmap of 1000 by 501, just over what the two images of a million
    // filled earlier.
    EXPECT_EQ(cache()->totalBytes(), 0);
    EXPECT_TRUE(cache()->keys().empty());
}

TEST_F(CacheTest, PurgesOnAMemoryWarningAndDropsUnreferenced) {
    // This reference is the test's own, so the image has an owner besides the cache when
    // unreferenced images are purged.
    Ref<UIImage> held = imageOfBytes(400);
    cache()->store(held, "held");
    {
        // Draining this pool gives up the autoreleased reference to the loose image, which leaves
        // the cache as its last owner. Without the inner pool the purge would still find it
        // referenced.
        NSAutoreleasePool pool;
        cache()->store(imageOfBytes(400), "loose");
    }
    cache()->purgeUnreferenced();
    EXPECT_EQ(cache()->keys(), (std::vector<std::string>{"held"}));
    EXPECT_EQ(cache()->totalBytes(), 400);
    NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationDidReceiveMemoryWarningNotification,
                                                               nullptr);
    // Unlike the purge above, the memory warning also drops an image that someone else still
    // holds.
    EXPECT_EQ(cache()->fetch("held"), nullptr);
    EXPECT_EQ(cache()->totalBytes(), 0);
}

TEST_F(CacheTest, LoaderSearchesBundlesThenCaches) {
    ScratchDir mainDir, extraDir;
    // The main bundle path is process-wide, so it is kept here and put back at the end, together
    // with the registered bundles.
    std::string previous = NSBundle::mainBundle()->bundlePath();
    NSData* png = UIImagePNGRepresentation(imageOfBytes(16));
    ASSERT_NE(png, nullptr);
    // Each picture lies in one folder alone, so a successful load shows which bundle was searched.
    png->writeToFile(mainDir.file("only-main.png"), true);
    png->writeToFile(extraDir.file("extra.png"), true);
    NSBundle::setMainBundlePath(mainDir.path());
    OFImageLoader::registerResourceBundle(NSBundle::bundleWithPath(extraDir.path()));
    UIImage* first = OFImageLoader::loadImage("only-main.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OFImageLoader::loadImage("only-main.png"), first);  // from the cache
    EXPECT_NE(OFImageLoader::loadImage("extra.png"), nullptr);
    EXPECT_EQ(OFImageLoader::loadImage("missing.png"), nullptr);
    OFImageLoader::resetRegisteredBundles();
    NSBundle::setMainBundlePath(previous);
}

class Pulsed : public NSObject {
    NS_CLASS(Pulsed, NSObject)
    void beat() { ++beats; }
    int beats = 0;
};
NS_IMPLEMENT_CLASS(Pulsed, NSObject, cls.method("beat", &Pulsed::beat);)

TEST(OFTimerHeartbeat, PulsesWithoutHoldingItsTarget) {
    auto* target = NSCreate<Pulsed>();
    // An ordinary timer retains its target; the unchanged count after scheduling shows that this
    // one does not.
    unsigned before = target->retainCount();
    NSTimer* timer = OFTimerHeartbeat::scheduledTimerWithInterval(0.01, target, sel("beat"));
    EXPECT_EQ(target->retainCount(), before);
    // Three beats need about 0.03 seconds; the two-second limit keeps a dead timer from hanging
    // the test.
    double end = NSClock::monotonic() + 2.0;
    while (target->beats < 3 && NSClock::monotonic() < end) NSRunLoop::currentRunLoop()->runOnce(0.01);
    EXPECT_GE(target->beats, 3);
    timer->invalidate();
}

}  // namespace
