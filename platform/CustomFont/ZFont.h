#pragma once
// A TrueType font (CGFont) at a point size, with its metrics in points and
// its names from the font's 'name' table (read once, then kept).
#include <optional>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Text/CGFont.h"

class UIFont;

class ZFont : public NSObject {
    NS_CLASS(ZFont, NSObject)

    // Autoreleased; nullptr for a nullptr font.
    static ZFont* fontWithCGFont(CGFont* font, float pointSize);
    // The same font file as the system font; asserts for nullptr.
    static ZFont* fontWithUIFont(UIFont* font);

    // Asserts "-init is not valid for ZFont".
    bool init() override;
    bool initWithCGFont(CGFont* font, float pointSize);

    // The receiver when the size is its own; else a new font (autoreleased)
    // on the same CGFont. Asserts "fontSize > 0.0".
    ZFont* fontWithSize(float pointSize);

    CGFont* cgFont() const { return font_.get(); }
    float pointSize() const { return pointSize_; }
    // Points per design unit.
    float ratio() const { return ratio_; }
    float ascender() const;
    float descender() const;  // negative below the baseline
    float leading() const { return ascender() - descender(); }
    float xHeight() const;
    float capHeight() const;

    // Name ids 1, 4 and 6; empty when the table has none.
    const std::string& familyName() const;
    const std::string& fontName() const;
    const std::string& postScriptName() const;
    // The entry for a name id, read from the font's 'name' table.
    std::optional<std::string> copyNameTableEntryForID(uint16_t nameID) const;

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    std::string description() const override;

private:
    const std::string& cachedName(std::optional<std::string>& slot, uint16_t id) const;

    Ref<CGFont> font_;
    float pointSize_ = 0;
    float ratio_ = 0;
    mutable std::optional<std::string> familyName_, fontName_, postScriptName_;
};
