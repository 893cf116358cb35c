#pragma once
// The application bundle: a folder of resources (images, sheets, fonts,
// sounds, menu descriptions). The main bundle's folder is chosen at start
// (--resources DIR), else the environment's BIRD_RESOURCES, else the
// "resources" folder beside the executable, else the source tree's.
#include <string>

#include "Foundation/NSObject.h"

class NSBundle : public NSObject {
    NS_CLASS(NSBundle, NSObject)

    static NSBundle* mainBundle();
    static void setMainBundlePath(const std::string& path);
    // A bundle over any folder (autoreleased); nullptr when it is not a folder.
    static NSBundle* bundleWithPath(const std::string& path);

    const std::string& resourcePath() const { return path_; }
    const std::string& bundlePath() const { return path_; }

    // Full path of "name.type" in the subfolder `directory` (or the root), or
    // "" when no such file exists. An empty type means `name` is the whole file name.
    std::string pathForResource(const std::string& name, const std::string& type,
                                const std::string& directory = "") const;

private:
    std::string path_;
};
