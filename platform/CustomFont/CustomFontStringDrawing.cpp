/*
 * Measures and draws plain and attributed text with custom fonts. The public functions turn their
 * arguments into UTF-16 text and a list of attribute runs, then pass both to the shared text
 * layout through a RunSource, which answers its questions about metrics, glyphs and advances and
 * paints the segments. Plain strings become a single run and take the context's current fill
 * colour; attributed strings bring their own runs and colours. Attributes a run lacks come from
 * one default dictionary shared by the process. The measuring functions that return to callers in
 * whole units round up, while the drawing ones return the layout's size as it is.
 */
#include "CustomFontStringDrawing.h"

#include <cmath>

#include "FLFontTables.h"
#include "Foundation/NSLock.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSStringUtilities.h"
#include "Text/CGContextText.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "ZAttributedString.h"
#include "ZFont.h"

const char* const ZFontAttributeName = "ZFontAttributeName";
const char* const ZForegroundColorAttributeName = "ZForegroundColorAttributeName";
const char* const ZBackgroundColorAttributeName = "ZBackgroundColorAttributeName";
const char* const ZUnderlineStyleAttributeName = "ZUnderlineStyleAttributeName";

namespace {

NSDictionary* defaultAttributes() {
    // Built on first use. The font entry is left out when no system font can be had, so a lookup
    // of the font can still end in null.
    static NSDictionary* defaults = [] {
        NSMutableDictionary* d = NSMutableDictionary::dictionary();
        if (UIFont* system = UIFont::systemFontOfSize(12))
            if (ZFont* font = ZFont::fontWithUIFont(system)) d->setObject(font, ZFontAttributeName);
        d->setObject(UIColor::blackColor(), ZForegroundColorAttributeName);
        d->setObject(UIColor::clearColor(), ZBackgroundColorAttributeName);
        d->setObject(NSNumber::numberWithInt(0), ZUnderlineStyleAttributeName);
        return NSRetain(static_cast<NSDictionary*>(d));  // kept for the life of the process
    }();
    return defaults;
}

template <class T>
T* attributeOf(const ZAttributeRun* run, const char* name) {
    // The lookup already falls back to the defaults when the run has no value; the second lookup
    // below serves a value that exists but fails the cast. The result is null if the default is
    // missing too.
    if (auto* v = NSCast<T>(FLRunAttributesWithDefaults(run, name))) return v;
    // A value of the wrong class (from an archive, say) counts as missing.
    return NSCast<T>(defaultAttributes()->objectForKey(name));
}

// Runs of attributes over the custom-font character maps.
class RunSource : public TextLayoutSource {
public:
    // Only a reference to the runs is kept, so the caller's list has to outlive this object.
    RunSource(const FLRunList& runs, bool ignoreColors) : runs_(runs), ignoreColors_(ignoreColors) {}

    size_t runCount() const override { return runs_.size(); }
    size_t runStart(size_t run) const override { return runs_[run]->index(); }

    TextRunMetrics runMetrics(size_t run) override {
        ZFont* font = fontOf(run);
        // Without a font the run has the default metrics rather than stopping the layout.
        return font ? TextRunMetrics{font->leading(), font->ascender()} : TextRunMetrics{};
    }

    void runGlyphs(size_t run, const char16_t* units, size_t count, std::vector<CGGlyph>& glyphs,
                   std::vector<float>& advances) override {
        ZFont* font = fontOf(run);
        if (!font) {
            // One zero glyph of zero width per UTF-16 unit, so the text still has entries but
            // takes no room.
            glyphs.insert(glyphs.end(), count, 0);
            advances.insert(advances.end(), count, 0.0f);
            return;
        }
        auto entry = FLCmapEntryForFont(cache_, font->cgFont());
        // Both vectors are appended to, and earlier runs' entries stay. They must come in with
        // equal lengths, as the new advances are placed at the glyphs' offset.
        const size_t first = glyphs.size();
        glyphs.resize(first + count);
        size_t n = 0;
        FLGlyphsForCharacters(*entry, units, count, glyphs.data() + first, &n);
        // An empty map still shows one (missing) glyph per character.
        if (entry->format == 0) n = count;
        // The map may yield fewer glyphs than units, so the unused tail is cut: with first = 4,
        // count = 3 and n = 2 the vector grows to 7 and shrinks to 6, and advances ends at 6 as
        // well.
        glyphs.resize(first + n);
        advances.resize(first + n);
        FLAdvancesForGlyphs(font, n, glyphs.data() + first, advances.data() + first);
    }

    void ellipsis(size_t run, CGGlyph& glyph, float& advance) override {
        // Set before the font test, so that a run without a font gives a glyph and advance of zero
        // instead of leaving them unset.
        glyph = 0;
        advance = 0;
        ZFont* font = fontOf(run);
        if (!font) return;
        const char16_t ellipsis = 0x2026;
        FLGlyphsForCharacters(*FLCmapEntryForFont(cache_, font->cgFont()), &ellipsis, 1, &glyph, nullptr);
        FLAdvancesForGlyphs(font, 1, &glyph, &advance);
    }

    void drawSegment(size_t run, const CGGlyph* glyphs, const float* advances, size_t count, float x, float baseline,
                     float lineTop, float lineHeight, float width) override {
        // The context is looked up for each segment; with none current, or no font, nothing is
        // drawn.
        CGContextRef c = UIGraphicsGetCurrentContext();
        ZFont* font = fontOf(run);
        if (!c || !font) return;
        CGContextSetFont(c, font->cgFont());
        CGContextSetFontSize(c, font->pointSize());
        if (!ignoreColors_) {
            UIColor* background = attributeOf<UIColor>(runs_[run], ZBackgroundColorAttributeName);
            // The default background is clear, so runs that set none skip the fill.
            if (background && background->alpha() > 0) {
                // Background and text share the context's fill colour. The background has to be
                // painted first, or it would cover the glyphs, and the foreground is set after it
                // so that glyphs and underline do not take the background's colour.
                background->setFill();
                CGContextFillRect(c, CGRectMake(x, lineTop, width, lineHeight));
            }
            if (UIColor* foreground = attributeOf<UIColor>(runs_[run], ZForegroundColorAttributeName))
                foreground->setFill();
        }
        CGContextShowGlyphsWithAdvances(c, x, baseline, glyphs, advances, count);
        auto* underline = attributeOf<NSNumber>(runs_[run], ZUnderlineStyleAttributeName);
        // A bar one unit high, starting at the baseline and as wide as the segment. It uses the
        // fill colour left by the text and is drawn even when colours are ignored.
        if (underline && underline->intValue() != 0) CGContextFillRect(c, CGRectMake(x, baseline, width, 1));
    }

    // lineLaidOut writes through lines_ without a test, so it may be called only while this is
    // true, that is, after collectLines was given a list.
    bool wantsLines() const override { return lines_ != nullptr; }
    void lineLaidOut(const TextLine& line) override { lines_->push_back(line); }
    void collectLines(std::vector<TextLine>* lines) { lines_ = lines; }

private:
    ZFont* fontOf(size_t run) { return attributeOf<ZFont>(runs_[run], ZFontAttributeName); }

    std::vector<TextLine>* lines_ = nullptr;
    const FLRunList& runs_;
    bool ignoreColors_;
    // Shared by the runs of one layout, so a font used by several of them can reuse its character
    // map; it goes away with the source.
    FLCmapCache cache_;
};

CGSize roundUp(CGSize s) { return CGSizeMake(std::ceil(s.width), std::ceil(s.height)); }

// The common path of the plain string functions. It measures or draws by the flag, and a null font
// gives a zero size. The converted text and the run list are locals that last until the layout
// returns.
CGSize plain(std::string_view text, ZFont* font, CGPoint origin, float w, float h, unsigned lines,
             UILineBreakMode mode, UITextAlignment alignment, bool draw) {
    if (!font) return CGSizeMake(0, 0);
    const std::u16string units = NSStr::toUTF16(text);
    const FLRunList runs = FLSingleFontRuns(font);
    if (!draw) return FLLayoutText(false, units, runs, w, h, lines, mode, alignment, true);
    return FLDrawTextInContext(origin, w, h, units, runs, mode, alignment, lines, true);
}

}  // namespace

void FLAdvancesForGlyphs(ZFont* font, size_t count, const CGGlyph* glyphs, float* advances) {
    // The font reports advances as whole font units, which ratio() scales: 500 units at a ratio of
    // 0.024 give 12.
    std::vector<int> units(count);
    if (!font || !CGFontGetGlyphAdvances(font->cgFont(), glyphs, count, units.data())) {
        // A missing font or a failed lookup fills the whole output with zeros, so callers never
        // read unset widths.
        std::fill(advances, advances + count, 0.0f);
        return;
    }
    for (size_t i = 0; i < count; ++i) advances[i] = static_cast<float>(units[i]) * font->ratio();
}

// The run's own value wins, then the default; a name with neither gives null. The class of the
// value is not checked here, which is why attributeOf casts the result.
NSObject* FLRunAttributesWithDefaults(const ZAttributeRun* run, const std::string& name) {
    if (run)
        if (NSObject* v = run->attributes()->objectForKey(name)) return v;
    return defaultAttributes()->objectForKey(name);
}

FLRunList FLSingleFontRuns(ZFont* font) {
    FLRunList runs;
    // The one run starts at index 0 and, with no run after it, applies to the whole text.
    runs.emplace_back(ZAttributeRun::attributeRunWithIndex(
        0, font ? NSDictionary::dictionaryWithObject(font, ZFontAttributeName) : nullptr));
    return runs;
}

CGSize FLLayoutText(bool draw, std::u16string_view text, const FLRunList& runs, float width, float height,
                    unsigned lineLimit, UILineBreakMode mode, UITextAlignment alignment, bool ignoreColors) {
    if (runs.empty()) return CGSizeMake(0, 0);
    RunSource source(runs, ignoreColors);
    // Drawing needs both the flag and a current context; without a context the text is only
    // measured.
    return TextLayout(source, text, width, height, lineLimit, mode, alignment, draw && UIGraphicsGetCurrentContext());
}

CGSize FLLayoutTextLines(std::u16string_view text, const FLRunList& runs, float width, float height,
                         unsigned lineLimit, UILineBreakMode mode, UITextAlignment alignment,
                         std::vector<TextLine>& lines) {
    // Cleared before the test for runs, so an early return leaves no lines from a previous call.
    lines.clear();
    if (runs.empty()) return CGSizeMake(0, 0);
    // Nothing is drawn on this path, so the colours do not matter.
    RunSource source(runs, true);
    source.collectLines(&lines);
    return TextLayout(source, text, width, height, lineLimit, mode, alignment, false);
}

CGSize FLDrawTextInContext(CGPoint origin, float width, float height, std::u16string_view text,
                           const FLRunList& runs, UILineBreakMode mode, UITextAlignment alignment,
                           unsigned lineLimit, bool ignoreColors) {
    if (runs.empty()) return CGSizeMake(0, 0);
    RunSource source(runs, ignoreColors);
    // Unlike FLLayoutText, this passes the origin and the current context to the layout, so the
    // text can be placed anywhere.
    return TextLayoutDraw(UIGraphicsGetCurrentContext(), source, text, origin, width, height, lineLimit, mode,
                          alignment);
}

CGSize sizeWithZFont(std::string_view text, ZFont* font) {
    // One line with no limit on width or height, so clipping has nothing to cut and the result is
    // the text's natural size.
    return roundUp(plain(text, font, CGPointZero, kTextUnbounded, kTextUnbounded, 1, UILineBreakModeClip,
                         UITextAlignmentLeft, false));
}

// Alignment is fixed to the left because nothing is drawn.
CGSize sizeWithZFont(std::string_view text, ZFont* font, CGSize size, UILineBreakMode mode, unsigned numberOfLines) {
    return roundUp(plain(text, font, CGPointZero, size.width, size.height, numberOfLines, mode, UITextAlignmentLeft,
                         false));
}

CGSize drawAtPoint(std::string_view text, CGPoint point, ZFont* font) {
    return plain(text, font, point, kTextUnbounded, kTextUnbounded, 1, UILineBreakModeClip, UITextAlignmentLeft, true);
}

CGSize drawAtPoint(std::string_view text, CGPoint point, float width, ZFont* font, UILineBreakMode mode) {
    // The width limits the single line, and the mode decides how text that does not fit is
    // treated.
    return plain(text, font, point, width, kTextUnbounded, 1, mode, UITextAlignmentLeft, true);
}

CGSize drawInRect(std::string_view text, CGRect rect, ZFont* font, UILineBreakMode mode, UITextAlignment alignment,
                  unsigned numberOfLines) {
    return plain(text, font, rect.origin, rect.size.width, rect.size.height, numberOfLines, mode, alignment, true);
}

CGSize sizeWithCGFont(std::string_view text, CGFont* font, float pointSize) {
    // The CGFont versions wrap the font in a ZFont of the given size and go on through the
    // functions above, so both kinds share one layout path.
    return sizeWithZFont(text, ZFont::fontWithCGFont(font, pointSize));
}

CGSize sizeWithCGFont(std::string_view text, CGFont* font, float pointSize, CGSize size, UILineBreakMode mode) {
    return sizeWithZFont(text, ZFont::fontWithCGFont(font, pointSize), size, mode);
}

CGSize drawAtPoint(std::string_view text, CGPoint point, CGFont* font, float pointSize) {
    return drawAtPoint(text, point, ZFont::fontWithCGFont(font, pointSize));
}

CGSize drawInRect(std::string_view text, CGRect rect, CGFont* font, float pointSize, UILineBreakMode mode,
                  UITextAlignment alignment) {
    return drawInRect(text, rect, ZFont::fontWithCGFont(font, pointSize), mode, alignment);
}

// --- attributed strings ----------------------------------------------------------

CGSize ZAttributedString::size() const {
    // With no runs the size is zero, even if the buffer holds text.
    return roundUp(FLLayoutText(false, buffer_, runs_, kTextUnbounded, kTextUnbounded, 1, UILineBreakModeClip,
                                UITextAlignmentLeft, false));
}

CGSize ZAttributedString::sizeConstrainedToSize(CGSize size, UILineBreakMode mode, unsigned numberOfLines) const {
    return roundUp(FLLayoutText(false, buffer_, runs_, size.width, size.height, numberOfLines, mode,
                                UITextAlignmentLeft, false));
}

CGSize ZAttributedString::drawAtPoint(CGPoint point) const {
    // Passing false for ignoreColors lets each run's foreground and background apply, where the
    // plain string functions keep the caller's fill colour.
    return FLDrawTextInContext(point, kTextUnbounded, kTextUnbounded, buffer_, runs_, UILineBreakModeClip,
                               UITextAlignmentLeft, 1, false);
}

CGSize ZAttributedString::drawAtPoint(CGPoint point, float width, UILineBreakMode mode) const {
    return FLDrawTextInContext(point, width, kTextUnbounded, buffer_, runs_, mode, UITextAlignmentLeft, 1, false);
}

CGSize ZAttributedString::drawInRect(CGRect rect, UILineBreakMode mode, UITextAlignment alignment,
                                     unsigned numberOfLines) const {
    // The rectangle gives the origin and the limits for the layout; the returned size is what the
    // text took, not the rectangle's.
    return FLDrawTextInContext(rect.origin, rect.size.width, rect.size.height, buffer_, runs_, mode, alignment,
                               numberOfLines, false);
}
