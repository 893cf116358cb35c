/*
 * Keeps decoded images under a byte budget and drops the least recently used when it is exceeded.
 * The dictionary holds the images, mKeys the same keys in order of use, and mTotalBytes their
 * summed rough sizes; a change to one has to be matched in the others. The shared cache exists
 * between initializeCache and shutdownCache.
 */
#include "OFImageCache.h"

#include <algorithm>

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIImage.h"

NS_IMPLEMENT_CLASS(OFImageCache, NSObject,
    cls.method("purge", &OFImageCache::purge);
)

namespace {
OFImageCache* gImageCache = nullptr;
}

void OFImageCache::initializeCache() {
    // Art is chosen for the screen's size and scale: another screen profile
    // must load its own, not reuse what was picked for the last one.
    static const bool observing = [] {
        // Registered once per run. The observer reads the global when called, so it serves
        // whichever cache exists then and does nothing after a shutdown.
        UIDevice::addProfileObserver([] {
            if (gImageCache) gImageCache->purge();
        });
        return true;
    }();
    (void)observing;
    NSRelease(gImageCache);
    gImageCache = NSMake<OFImageCache>([](OFImageCache* c) { return c->init(); });
}

void OFImageCache::shutdownCache() {
    NSRelease(gImageCache);
    gImageCache = nullptr;
}

OFImageCache* OFImageCache::sharedInstance() { return gImageCache; }

bool OFImageCache::init() {
    mCache = NSMutableDictionary::dictionaryWithCapacity(50);
    mKeys.reserve(50);
    mTotalBytes = 0;
    NSNotificationCenter::defaultCenter()->addObserver(this, sel("purge"),
                                                       UIApplicationDidReceiveMemoryWarningNotification, nullptr);
    return true;
}

// Unregisters the observer added in init, so that no memory warning is sent to a destroyed cache.
OFImageCache::~OFImageCache() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// An estimate from the bitmap's dimensions: 100 by 50 pixels count as 400 * 50 = 20,000 bytes. An
// image without a bitmap counts as 0.
long OFImageCache::roughImageSizeInBytes(const UIImage* image) {
    CGImageRef cg = image ? image->CGImage() : nullptr;
    if (!cg) return 0;
    long bytesPerRow = long(cg->width()) * 4;  // bitmaps here are RGBA, 8 bits a component
    return bytesPerRow * long(cg->height());
}

void OFImageCache::store(UIImage* image, const std::string& key) {
    if (!image) return;
    // Replacing a key first takes out the old size and list entry; otherwise the key would be
    // listed twice and its bytes counted twice.
    if (auto* old = static_cast<UIImage*>(mCache->objectForKey(key))) {
        mTotalBytes -= roughImageSizeInBytes(old);
        mKeys.erase(std::find(mKeys.begin(), mKeys.end(), key));
    }
    mCache->setObject(image, key);
    mKeys.push_back(key);
    mTotalBytes += roughImageSizeInBytes(image);
    if (mTotalBytes > kOFImageCacheMaxBytes) {
        // With 1,200,000 bytes held, adding 1,000,000 gives 2,200,000, so the oldest goes. An
        // image above the limit by itself is evicted too, leaving the cache empty.
        while (mTotalBytes > kOFImageCacheMaxBytes && !mKeys.empty()) {
            std::string oldest = mKeys.front();
            mTotalBytes -= roughImageSizeInBytes(static_cast<UIImage*>(mCache->objectForKey(oldest)));
            mCache->removeObjectForKey(oldest);
            mKeys.erase(mKeys.begin());
        }
    }
}

UIImage* OFImageCache::fetch(const std::string& key) {
    auto* image = static_cast<UIImage*>(mCache->objectForKey(key));
    if (!image) return nullptr;
    // Moving the key to the back marks it as the most recently used.
    mKeys.erase(std::find(mKeys.begin(), mKeys.end(), key));
    mKeys.push_back(key);
    return image;
}

void OFImageCache::purge() {
    mCache->removeAllObjects();
    mKeys.clear();
    mTotalBytes = 0;
}

void OFImageCache::purgeUnreferenced() {
    for (auto it = mKeys.begin(); it != mKeys.end();) {
        NSObject* image = mCache->objectForKey(*it);
        // A count of 1 is the dictionary's own reference, so nobody else holds the image.
        if (image && image->retainCount() == 1) {
            mTotalBytes -= roughImageSizeInBytes(static_cast<UIImage*>(image));
            mCache->removeObjectForKey(*it);
            it = mKeys.erase(it);
        } else {
            ++it;
        }
    }
}
