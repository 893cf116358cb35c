#pragma once
// Decoded images by key, bounded to 2,000,000 bitmap bytes, least recently
// used first out. Emptied on a memory warning. Main thread only.
#include <string>
#include <vector>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class UIImage;

constexpr long kOFImageCacheMaxBytes = 2000000;

class OFImageCache : public NSObject {
    NS_CLASS(OFImageCache, NSObject)

    static void initializeCache();
    static void shutdownCache();
    // nullptr outside initializeCache .. shutdownCache.
    static OFImageCache* sharedInstance();

    bool init() override;
    ~OFImageCache() override;

    void store(UIImage* image, const std::string& key);
    UIImage* fetch(const std::string& key);
    void purge();
    // Drops the images that only the cache holds.
    void purgeUnreferenced();

    static long roughImageSizeInBytes(const UIImage* image);
    long totalBytes() const { return mTotalBytes; }
    const std::vector<std::string>& keys() const { return mKeys; }

private:
    Ref<NSMutableDictionary> mCache;
    std::vector<std::string> mKeys;  // least recently used first
    long mTotalBytes = 0;
};
