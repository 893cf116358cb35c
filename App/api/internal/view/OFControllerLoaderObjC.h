#pragma once
// Makes dashboard screens from page names. The screens come with the
// dashboard; until then the loader keeps the names the client gives it: the
// suffix of the resource files and the prefix of the classes pages are made
// from, and the game's overrides tried before them (empty: none).
#include <string>

class OFControllerLoaderObjC {
public:
    static void setAssetFileSuffix(const std::string& suffix);
    static void setClassNamePrefix(const std::string& prefix);
    static void setOverrideAssetFileSuffix(const std::string& suffix);
    static void setOverrideClassNamePrefix(const std::string& prefix);
    static std::string assetFileSuffix();
    static std::string classNamePrefix();
    static std::string overrideAssetFileSuffix();
    static std::string overrideClassNamePrefix();
};
