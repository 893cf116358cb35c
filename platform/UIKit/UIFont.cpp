/*
 * Makes fonts by resolving a name through the catalogue, and turns the font's own units into
 * points. The factories all end in initWithName. The metrics dereference font_, so they hold only
 * after it has succeeded.
 */
#include "UIKit/UIFont.h"

#include <cmath>

#include "Foundation/NSStringFormat.h"
#include "Text/CGFontCatalog.h"

NS_IMPLEMENT_CLASS(UIFont, NSObject)

UIFont* UIFont::fontWithName(const std::string& name, float pointSize) {
    return NSMakeAutoreleased<UIFont>([&](UIFont* f) { return f->initWithName(name, pointSize); });
}

UIFont* UIFont::systemFontOfSize(float pointSize) { return fontWithName(CGFontCatalog::systemFontName(), pointSize); }
UIFont* UIFont::boldSystemFontOfSize(float pointSize) {
    return fontWithName(CGFontCatalog::boldSystemFontName(), pointSize);
}
UIFont* UIFont::italicSystemFontOfSize(float pointSize) {
    return fontWithName(CGFontCatalog::italicSystemFontName(), pointSize);
}

bool UIFont::initWithName(const std::string& name, float pointSize) {
    // Written as a negation so that NaN, which fails every comparison, is refused along with zero
    // and negative sizes; isfinite then refuses infinity.
    if (!(pointSize > 0) || !std::isfinite(pointSize)) return false;
    font_ = CGFontCatalog::fontNamed(name);
    if (!font_) return false;
    name_ = name;
    pointSize_ = pointSize;
    return true;
}

UIFont* UIFont::fontWithSize(float pointSize) const { return fontWithName(name_, pointSize); }

float UIFont::ascender() const { return static_cast<float>(font_->ascent()) * scale(); }
float UIFont::descender() const { return static_cast<float>(font_->descent()) * scale(); }
float UIFont::capHeight() const { return static_cast<float>(font_->capHeight()) * scale(); }
float UIFont::xHeight() const { return static_cast<float>(font_->xHeight()) * scale(); }
// Each side is rounded outwards on its own: an ascender of 11.2 and a descender of -2.6 give 12 +
// 3 = 15, where rounding up their sum of 13.8 would give 14.
float UIFont::lineHeight() const { return std::ceil(ascender()) - std::floor(descender()); }

bool UIFont::isEqual(const NSObject* other) const {
    auto* o = NSCast<UIFont>(other);
    // Compares the resolved font, not the name: two names that resolve to the same CGFont object
    // are equal at one size.
    return o && o->font_ == font_ && o->pointSize_ == pointSize_;
}

// The size is cut to a whole number, so 12.2 and 12.7 of one font collide; equal fonts still hash
// alike, as isEqual requires.
std::size_t UIFont::hash() const { return std::hash<const void*>()(font_.get()) ^ static_cast<size_t>(pointSize_); }

std::string UIFont::description() const {
    return NSFormat("<UIFont = %08X | Name = %s, Size = %.1f>", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)),
                    name_, pointSize_);
}
