/*
 * Turns a CGFont's design-unit metrics into whole points and serves its names as strings. Both
 * factories end in initWithCGFont, which stores the font and size and works out the ratio the
 * metrics are multiplied by. Names are looked up on first use and held in mutable slots, so the
 * const getters can fill them.
 */
#include "ZFont.h"

#include <cmath>

#include "FLFontTables.h"
#include "Foundation/NSStringFormat.h"
#include "UIKit/UIFont.h"

NS_IMPLEMENT_CLASS(ZFont, NSObject)

ZFont* ZFont::fontWithCGFont(CGFont* font, float pointSize) {
    return NSMakeAutoreleased<ZFont>([&](ZFont* f) { return f->initWithCGFont(font, pointSize); });
}

ZFont* ZFont::fontWithUIFont(UIFont* font) {
    NSAssert(font != nullptr, "Invalid parameter not satisfying: %s", "uiFont != nil");
    Ref<CGFont> cg = Ref<CGFont>::adopt(CGFontCreateWithFontName(font->fontName()));
    return fontWithCGFont(cg, font->pointSize());
}

bool ZFont::init() {
    NSAssert(false, "-init is not valid for ZFont");
    return false;
}

bool ZFont::initWithCGFont(CGFont* font, float pointSize) {
    if (!font) return false;
    font_ = font;
    pointSize_ = pointSize;
    // With 2048 units per em at 16 points this is 0.0078125, so an ascent of 1900 units scales to
    // about 14.84 points.
    ratio_ = pointSize / static_cast<float>(CGFontGetUnitsPerEm(font));
    return true;
}

ZFont* ZFont::fontWithSize(float pointSize) {
    if (pointSize == pointSize_) return this;
    NSAssert(pointSize > 0.0f, "Invalid parameter not satisfying: %s", "fontSize > 0.0");
    return fontWithCGFont(font_, pointSize);
}

// Rounds away from the baseline on both sides: 14.84 becomes 15 and a descent of -3.9 becomes -4,
// which makes leading() 19.
float ZFont::ascender() const { return std::ceil(ratio_ * static_cast<float>(CGFontGetAscent(font_))); }
float ZFont::descender() const { return std::floor(ratio_ * static_cast<float>(CGFontGetDescent(font_))); }
float ZFont::xHeight() const { return std::ceil(ratio_ * static_cast<float>(CGFontGetXHeight(font_))); }
float ZFont::capHeight() const { return std::ceil(ratio_ * static_cast<float>(CGFontGetCapHeight(font_))); }

std::optional<std::string> ZFont::copyNameTableEntryForID(uint16_t nameID) const {
    Ref<NSData> table = Ref<NSData>::adopt(CGFontCopyTableForTag(font_, CGFontTableTag('n', 'a', 'm', 'e')));
    return FLNameTableEntry(table, nameID);
}

const std::string& ZFont::cachedName(std::optional<std::string>& slot, uint16_t id) const {
    // A missing entry is stored as an empty string, so the slot counts as filled and the table
    // isn't searched again.
    if (!slot) slot = copyNameTableEntryForID(id).value_or(std::string());
    return *slot;
}

const std::string& ZFont::familyName() const { return cachedName(familyName_, 1); }
const std::string& ZFont::fontName() const { return cachedName(fontName_, 4); }
const std::string& ZFont::postScriptName() const { return cachedName(postScriptName_, 6); }

bool ZFont::isEqual(const NSObject* other) const {
    auto* o = NSCast<ZFont>(other);
    return o && o->font_ == font_ && o->pointSize_ == pointSize_;
}

// The size loses its fraction here, so 12 and 12.5 points on one CGFont share a hash; isEqual
// still tells them apart.
std::size_t ZFont::hash() const { return std::hash<const void*>()(font_.get()) ^ static_cast<size_t>(pointSize_); }

std::string ZFont::description() const {
    return NSFormat("<%@ = %08X | Name = %@, Size = %.1f>", className(),
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), fontName(), pointSize_);
}
