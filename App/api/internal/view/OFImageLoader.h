#pragma once
// Finds an image by file name in the client's resource bundle, in registered
// bundles, then in the main bundle, through the image cache.
#include <string>

class NSBundle;
class UIImage;

class OFImageLoader {
public:
    // nullptr when no bundle holds a readable image of that name.
    static UIImage* loadImage(const std::string& fileName);
    static void registerResourceBundle(NSBundle* bundle);
    // Forgets the registered bundles.
    static void resetRegisteredBundles();
};
