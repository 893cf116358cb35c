/*
 * Looks an image up in the cache and then bundle by bundle, storing what it finds under the file
 * name. It works without a cache too, searching the bundles on every call.
 */
#include "OFImageLoader.h"

#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/Ref.h"
#include "OFImageCache.h"
#include "UIKit/UIImage.h"
#include "VuzoVedev.h"

namespace {
std::vector<Ref<NSBundle>>& extraBundles() {
    static std::vector<Ref<NSBundle>> bundles;
    return bundles;
}

// By name, so that a screen of scale 2 gets the bundle's "@2x" art.
UIImage* loadFrom(NSBundle* bundle, const std::string& name) {
    return bundle ? UIImage::imageNamed(name, bundle) : nullptr;
}
}  // namespace

UIImage* OFImageLoader::loadImage(const std::string& fileName) {
    OFImageCache* cache = OFImageCache::sharedInstance();
    if (cache)
        if (UIImage* cached = cache->fetch(fileName)) return cached;
    UIImage* image = loadFrom(VuzoVedev::getResourceBundle(), fileName);
    // Registered bundles are asked in order of registration, and the first image found ends the
    // search.
    for (auto& b : extraBundles()) {
        if (image) break;
        image = loadFrom(b, fileName);
    }
    if (!image) image = loadFrom(NSBundle::mainBundle(), fileName);
    // Failures are not stored, so a missing name is searched again next time and can be found once
    // its bundle is registered.
    if (image && cache) cache->store(image, fileName);
    return image;
}

void OFImageLoader::registerResourceBundle(NSBundle* bundle) {
    if (!bundle) return;
    auto& b = extraBundles();
    for (auto& existing : b)
        if (existing.get() == bundle) return;  // a set
    b.emplace_back(bundle);
}

void OFImageLoader::resetRegisteredBundles() { extraBundles().clear(); }
