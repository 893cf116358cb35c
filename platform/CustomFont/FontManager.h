#pragma once
// Loads TrueType files from the bundle and keeps them by name: each file is
// read once and owned by the manager for its life.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Text/CGFont.h"

class ZFont;

class FontManager : public NSObject {
    NS_CLASS(FontManager, NSObject)

    // Made on first use, under a lock.
    static FontManager* sharedManager();

    // The bundle's resource NAME.ttf, else the file named exactly NAME;
    // false when neither exists, the name holds a '/', or the file is not a font.
    bool loadFont(const std::string& name);
    // The font file at the path (a file URL's path); false when it is not a font.
    bool loadFontURL(const std::string& path);
    // The font loaded for the name (loading it on first use), or nullptr.
    CGFont* fontWithName(const std::string& name);
    // Autoreleased, or nullptr.
    ZFont* zFontWithName(const std::string& name, float pointSize);
    ZFont* zFontWithURL(const std::string& path, float pointSize);
    // Every loaded font.
    std::vector<Ref<CGFont>> copyAllFonts() const;

private:
    std::map<std::string, Ref<CGFont>> fonts_;  // path -> font
    std::map<std::string, std::string> urls_;   // name -> path
};
