#pragma once
// Path resolution for sound files.
#include <string>

class CDUtilities {
public:
    // An absolute path is returned unchanged; otherwise the last component
    // is looked up as a resource in the directory named by the rest, in the
    // main bundle, and the path is returned as given when it is not there.
    static std::string fullPathFromRelativePath(const std::string& path);
};
