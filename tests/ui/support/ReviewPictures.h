#pragma once
// What every review picture of the screens needs: the client's own art for
// the length of one test, a picture of the window (written to
// tests/ui/review/NAME when BIRD_WRITE_REVIEW is set) and a colour check.
#include <cstdlib>
#include <string>

#include "Foundation/NSBundle.h"
#include "OFControllerLoaderObjC.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "UITestDriver.h"
#include "UIKit/UIWindow.h"

namespace review {

// The client's art bundle, registered for one test; other tests expect the bundles they set.
struct ArtBundle {
    ArtBundle() {
        OFImageCache::initializeCache();
        NSBundle* bundle = NSBundle::bundleWithPath(std::string(BIRD_SOURCE_DIR) + "/resources/OFResources_Universal.bundle");
        OFImageLoader::registerResourceBundle(bundle);
        OFControllerLoaderObjC::registerResourceBundle(bundle);
    }
    ~ArtBundle() {
        OFImageLoader::resetRegisteredBundles();
        OFControllerLoaderObjC::resetRegisteredResourceBundles();
        OFImageCache::shutdownCache();
    }
    ArtBundle(const ArtBundle&) = delete;
    ArtBundle& operator=(const ArtBundle&) = delete;
};

// The art bundle with the loader's names as the client sets them (layouts
// "...Of", classes "OF..."), both given back afterwards.
struct ClientBundle : ArtBundle {
    std::string savedSuffix = OFControllerLoaderObjC::assetFileSuffix();
    std::string savedPrefix = OFControllerLoaderObjC::classNamePrefix();
    ClientBundle() {
        OFControllerLoaderObjC::setAssetFileSuffix("Of");
        OFControllerLoaderObjC::setClassNamePrefix("OF");
    }
    ~ClientBundle() {
        OFControllerLoaderObjC::setAssetFileSuffix(savedSuffix);
        OFControllerLoaderObjC::setClassNamePrefix(savedPrefix);
    }
};

// Lays the window out and takes its picture; false when nothing could be read back.
inline bool shoot(UITestDriver& driver, UIWindow* window, const char* name) {
    window->layoutIfNeeded();
    const std::string path = std::string(BIRD_SOURCE_DIR) + "/tests/ui/review/" + name;
    return driver.screenshot(std::getenv("BIRD_WRITE_REVIEW") ? path : std::string());
}

inline bool near(UITestDriver::Pixel p, int r, int g, int b, int tolerance = 20) {
    return std::abs(p.r - r) < tolerance && std::abs(p.g - g) < tolerance && std::abs(p.b - b) < tolerance;
}

}  // namespace review
