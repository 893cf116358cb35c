/*
 * Resolves a font name to a bundle path and the path to a loaded CGFont, using one map for each
 * step. Lookups load on a miss, and names that resolve to the same path share one font. ZFont
 * objects are made from the stored fonts on each request and are not kept here.
 */
#include "FontManager.h"

#include "Foundation/NSBundle.h"
#include "ZFont.h"

NS_IMPLEMENT_CLASS(FontManager, NSObject)

FontManager* FontManager::sharedManager() {
    static std::mutex lock;
    static FontManager* shared = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (!shared) shared = new FontManager();  // lives for the process
    return shared;
}

// The name is recorded only after its file has loaded, so each entry in urls_ has a font in
// fonts_. A failure is not remembered; the next request tries again.
bool FontManager::loadFont(const std::string& name) {
    NSBundle* bundle = NSBundle::mainBundle();
    // Names stay inside the bundle.
    if (!bundle || name.empty() || name.find('/') != std::string::npos) return false;
    std::string path = bundle->pathForResource(name, "ttf");
    if (path.empty()) path = bundle->pathForResource(name, "");
    if (path.empty() || !loadFontURL(path)) return false;
    urls_[name] = path;
    return true;
}

bool FontManager::loadFontURL(const std::string& path) {
    if (fonts_.count(path)) return true;
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(path);
    if (!provider) return false;
    // The font arrives owned by the caller, so it is adopted without another retain. The provider
    // is released whether or not a font resulted.
    Ref<CGFont> font = Ref<CGFont>::adopt(CGFontCreateWithDataProvider(provider));
    CGDataProviderRelease(provider);
    if (!font) return false;
    fonts_[path] = font;
    return true;
}

CGFont* FontManager::fontWithName(const std::string& name) {
    auto it = urls_.find(name);
    if (it == urls_.end()) {
        if (!loadFont(name)) return nullptr;
        it = urls_.find(name);
    }
    auto font = fonts_.find(it->second);
    // The pointer is borrowed from the map; a caller that keeps it must retain it.
    return font == fonts_.end() ? nullptr : font->second.get();
}

ZFont* FontManager::zFontWithName(const std::string& name, float pointSize) {
    CGFont* font = fontWithName(name);
    return font ? ZFont::fontWithCGFont(font, pointSize) : nullptr;
}

ZFont* FontManager::zFontWithURL(const std::string& path, float pointSize) {
    auto it = fonts_.find(path);
    if (it == fonts_.end()) {
        if (!loadFontURL(path)) return nullptr;
        it = fonts_.find(path);
    }
    return ZFont::fontWithCGFont(it->second, pointSize);
}

std::vector<Ref<CGFont>> FontManager::copyAllFonts() const {
    std::vector<Ref<CGFont>> all;
    for (const auto& [path, font] : fonts_) all.push_back(font);
    return all;
}
