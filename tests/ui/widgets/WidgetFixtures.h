#pragma once
// Shared pieces of the widget tests: solid images made in memory, images put
// into the image cache under the names the widgets load, and an object that
// counts the calls of an owner's invocation.
#include <string>

#include "Foundation/NSObject.h"
#include "OFImageCache.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"

namespace widgets {

// A w x h image of one colour (autoreleased).
inline UIImage* solidImage(float w, float h, float r, float g, float b, float a = 1) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h), false, 1);
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, r, g, b, a);
    CGContextFillRect(c, CGRectMake(0, 0, w, h));
    UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Holds the shared image cache for a test and stands art in for bundle names.
class CacheScope {
public:
    CacheScope() { OFImageCache::initializeCache(); }
    ~CacheScope() { OFImageCache::shutdownCache(); }
    CacheScope(const CacheScope&) = delete;
    CacheScope& operator=(const CacheScope&) = delete;
    void put(const std::string& name, UIImage* image) { OFImageCache::sharedInstance()->store(image, name); }
};

}  // namespace widgets

// Counts "fired" calls (an owner's invocation target).
class WidgetCallCounter : public NSObject {
    NS_CLASS(WidgetCallCounter, NSObject)
    void fired() { ++count; }
    int count = 0;
};
