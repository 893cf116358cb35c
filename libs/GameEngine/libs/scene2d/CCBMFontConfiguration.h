#pragma once
// A bitmap font read from an AngelCode ".fnt" text file: one glyph record per
// character code below 2048, the line height, the padding, the page image's
// path and the kerning pairs. Bitmap-font labels share one configuration per
// file name through loadFontConfiguration().
//
// The reader takes lines by prefix and the values of a line by position (the
// text after the first, second, ... "=" of the line, read as a leading
// integer), so the attributes must come in the order the font tools write.
// A file that breaks the engine's limits (a code of 2048 or more, a page
// larger than the maximum texture size, more than one page) raises an
// assertion: font files are resources of the application.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

// Character codes a font can define: 0 to 2047.
constexpr unsigned kCCBMFontMaxChars = 2048;

// One glyph: its rectangle on the page (pixels) and its placement.
struct BMFontDef {
    uint32_t charID = 0;
    CGRect rect;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t xAdvance = 0;
};

struct BMFontPadding {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class CCBMFontConfiguration : public NSObject {
    NS_CLASS(CCBMFontConfiguration, NSObject)

    // Autoreleased, or nullptr when the file cannot be read.
    static CCBMFontConfiguration* configurationWithFNTFile(const std::string& fntFile);
    // The file by fullPathFromRelativePath (the "-hd" variant at scale 2).
    // False, after logging "scene2d: Error parsing FNTfile: <reason>", when it
    // cannot be read as UTF-8 text.
    bool initWithFNTfile(const std::string& fntFile);
    ~CCBMFontConfiguration() override;

    // "<CCBMFontConfiguration = ADDRESS | Kernings:N | Image = name>".
    std::string description() const override;

    // --- the reader, one operation per kind of line ---
    bool parseConfigFile(const std::string& fntFile);
    // The padding (the tenth value): top, right, bottom, left.
    void parseInfoArguments(const std::string& line);
    // Line height; asserts "CCLabelBMFont: page can't be larger than supported"
    // and "CCBitfontAtlas: only supports 1 page".
    void parseCommonArguments(const std::string& line);
    // The page image beside the ".fnt" file; asserts "XXX: BitmapFontAtlas only
    // supports 1 page" and "BitmapFontAtlas file could not be found".
    void parseImageFileName(const std::string& line, const std::string& fntFile);
    // Asserts "BitmpaFontAtlas: CharID bigger than supported" for a code of 2048 or more.
    void parseCharacterDefinition(const std::string& line, BMFontDef* characterDefinition);
    void parseKerningCapacity(const std::string& line) { (void)line; }
    // A pair given twice keeps the later amount.
    void parseKerningEntry(const std::string& line);
    void purgeKerningDictionary() { kerningDictionary_.clear(); }

    // --- what was read ---
    // The record of a code below 2048 (all zero when the file never defined it).
    const BMFontDef& fontDef(unsigned charID) const { return BMFontArray_[charID]; }
    unsigned commonHeight() const { return commonHeight_; }
    const BMFontPadding& padding() const { return padding_; }
    // The page image: the ".fnt" name's folder joined with the page's file name.
    const std::string& atlasName() const { return atlasName_; }
    // The amount for the pair (first << 16 | second), 0 when there is none.
    int kerningAmount(uint32_t first, uint32_t second) const;
    unsigned kerningCount() const { return static_cast<unsigned>(kerningDictionary_.size()); }

private:
    BMFontDef BMFontArray_[kCCBMFontMaxChars];
    unsigned commonHeight_ = 0;
    BMFontPadding padding_;
    std::string atlasName_;
    std::unordered_map<int32_t, int32_t> kerningDictionary_;
};

// The shared configuration of the file name (exactly as given), read and
// cached on first use; nullptr when it cannot be read (nothing is cached then).
CCBMFontConfiguration* loadFontConfiguration(const std::string& fntFile);
// Empties the cache; labels keep the configurations they retain.
void purgeFontConfigurations();
