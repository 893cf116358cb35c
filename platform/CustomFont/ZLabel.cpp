/*
 * Measures and draws a label's text along one of three paths: the attributed string if there is
 * one, else the plain text in the ZFont, else whatever UILabel does. Measuring limits the size by
 * the bounds and the line count. Drawing measures first, centres the result vertically in the
 * rectangle and then draws. Shrinking the font to fit happens only for plain text on a single
 * line.
 */
#include "ZLabel.h"

#include <algorithm>
#include <cmath>

#include "CustomFontStringDrawing.h"
#include "FontManager.h"
#include "ZMutableAttributedString.h"

NS_IMPLEMENT_CLASS(ZLabel, UILabel)

bool ZLabel::initWithFrame(CGRect frame, ZFont* font) {
    if (!UILabel::initWithFrame(frame)) return false;
    zFont_ = font;
    (void)reserved_;
    return true;
}

bool ZLabel::initWithFrame(CGRect frame, const std::string& fontName, float pointSize) {
    ZFont* font = FontManager::sharedManager()->zFontWithName(fontName, pointSize);
    return font && initWithFrame(frame, font);
}

bool ZLabel::initWithFrame(CGRect frame, CGFont* font, float pointSize) {
    ZFont* z = ZFont::fontWithCGFont(font, pointSize);
    return z && initWithFrame(frame, z);
}

void ZLabel::setCGFont(CGFont* font) {
    if (font == cgFont()) return;
    zFont_ = ZFont::fontWithCGFont(font, pointSize());
}

void ZLabel::setPointSize(float pointSize) {
    // Without a ZFont there is no CGFont to resize and the size is dropped, so a font has to be
    // set before its size.
    if (!zFont_ || pointSize == zFont_->pointSize()) return;
    zFont_ = zFont_->fontWithSize(pointSize);
}

void ZLabel::setZAttributedText(ZAttributedString* text) {
    if (text == zAttributedText_.get()) return;
    // A mutable string is copied to an immutable one, so the caller's later edits don't show until
    // it is set again. That works because the stored copy is a different object from the caller's
    // and passes the test above.
    zAttributedText_ = text ? Ref<ZAttributedString>::adopt(static_cast<ZAttributedString*>(text->copy())) : nullptr;
    setNeedsDisplay();
}

namespace {

// The tallest line of the attributed text's fonts, for a line limit without
// a label font.
float tallestLeading(const ZAttributedString* text) {
    // Stays 0 when no run yields a ZFont, which makes the height limit in textRectForBounds 0 as
    // well.
    float leading = 0;
    for (const auto& run : text->attributes())
        if (auto* font = NSCast<ZFont>(FLRunAttributesWithDefaults(run, ZFontAttributeName)))
            leading = std::max(leading, font->leading());
    return leading;
}

}  // namespace

CGRect ZLabel::textRectForBounds(CGRect bounds, int numberOfLines) {
    if (!zFont_ && !zAttributedText_) return UILabel::textRectForBounds(bounds, numberOfLines);
    CGSize size;
    if (numberOfLines == 1) {
        // One line is measured without a box and then cut to the bounds, so long text reports the
        // full bounds width rather than wrapping.
        size = zAttributedText_ ? zAttributedText_->size() : sizeWithZFont(text(), zFont_);
        size.width = std::min(size.width, bounds.size.width);
        size.height = std::min(size.height, bounds.size.height);
    } else {
        float height = bounds.size.height;
        if (numberOfLines >= 1) {
            // The label's own font sets the line height even for attributed text. With a leading
            // of 19 and a limit of 2, bounds 100 high give a box 38 high; a limit of 0 or less
            // keeps the full 100.
            const float leading = zFont_ ? zFont_->leading() : tallestLeading(zAttributedText_);
            height = std::min(height, leading * static_cast<float>(numberOfLines));
        }
        const CGSize box = CGSizeMake(bounds.size.width, height);
        size = zAttributedText_ ? zAttributedText_->sizeConstrainedToSize(box, lineBreakMode())
                                : sizeWithZFont(text(), zFont_, box, lineBreakMode());
    }
    return CGRect{bounds.origin, size};
}

void ZLabel::drawTextInRect(CGRect rect) {
    if (!zFont_ && !zAttributedText_) {
        UILabel::drawTextInRect(rect);
        return;
    }
    const auto lines = static_cast<unsigned>(std::max(0, numberOfLines()));
    if (zAttributedText_) {
        Ref<ZAttributedString> text = zAttributedText_;
        if (isHighlighted()) {
            // Stretches without a colour of their own draw white.
            auto* copy = static_cast<ZMutableAttributedString*>(zAttributedText_->mutableCopy());
            // Colours are added to a copy so the stored string keeps its own attributes once
            // highlighting ends. The Ref owns the copy, which keeps the raw pointer valid through
            // the loop.
            text = Ref<ZAttributedString>::adopt(copy);
            const NSRange all = NSMakeRange(0, copy->length());
            // Steps by character position, not by run, so runs merged by addAttribute don't
            // disturb it. In 10 units with a colour on 3 to 5 only, it whitens 0 to 3, skips 3 to
            // 5 and whitens 5 to 10. The max makes each pass advance by at least one unit.
            for (size_t i = 0; i < copy->length();) {
                NSRange r;
                NSObject* color = copy->attribute(ZForegroundColorAttributeName, i, &r, all);
                if (!color) copy->addAttribute(ZForegroundColorAttributeName, UIColor::whiteColor(), r);
                i = std::max(NSMaxRange(r), i + 1);
            }
        }
        const CGSize size = text->sizeConstrainedToSize(rect.size, lineBreakMode(), lines);
        // Text 20 high in a rectangle 50 high starts 15 down; rounding keeps the offset whole.
        const float y = rect.origin.y + std::round((rect.size.height - size.height) * 0.5f);
        text->drawInRect(CGRectMake(rect.origin.x, y, rect.size.width, size.height), lineBreakMode(),
                         textAlignment(), lines);
        return;
    }
    UIColor* color = isHighlighted() ? (highlightedTextColor() ? highlightedTextColor() : UIColor::whiteColor())
                                     : (textColor() ? textColor() : UIColor::blackColor());
    // The string calls below are passed no colour, so the fill colour must be set before them.
    color->setFill();
    if (lines != 1) {
        const CGSize size = sizeWithZFont(text(), zFont_, rect.size, lineBreakMode(), lines);
        const float y = rect.origin.y + std::round((rect.size.height - size.height) * 0.5f);
        drawInRect(text(), CGRectMake(rect.origin.x, y, rect.size.width, size.height), zFont_, lineBreakMode(),
                   textAlignment(), lines);
        return;
    }
    ZFont* font = zFont_;
    // Centred by the full-size font's leading; the baseline adjustment below corrects this
    // position if the font shrinks.
    float y = rect.origin.y + std::round((rect.size.height - font->leading()) * 0.5f);
    CGSize size = sizeWithZFont(text(), font);
    if (adjustsFontSizeToFitWidth() && minimumFontSize() < font->pointSize()) {
        if (size.width > rect.size.width) {
            const float ratio = font->ratio();
            // The ratio cancels out, leaving size times available width over measured width: 20
            // points measuring 200 wide in 150 gives 15. The minimum size and then 1 point are
            // lower limits, so the text can still be too wide afterwards.
            float points = (rect.size.width * ratio / size.width) * font->pointSize() / ratio;
            if (points <= minimumFontSize()) points = minimumFontSize();
            if (points <= 1.0f) points = 1.0f;
            font = font->fontWithSize(points);
            size = sizeWithZFont(text(), font);
        }
        // Aligning baselines moves the smaller text down by the difference in ascenders: 15
        // against 11 moves it 4. Aligning centres moves it by half the difference in height. Any
        // other setting keeps the top edge where the full-size line would have had it.
        if (size.width != rect.size.width || size.height != zFont_->leading()) {
            if (baselineAdjustment() == UIBaselineAdjustmentAlignBaselines)
                y += zFont_->ascender() - font->ascender();
            else if (baselineAdjustment() == UIBaselineAdjustmentAlignCenters)
                y += std::round((zFont_->leading() - size.height) * 0.5f);
        }
    }
    // The cap stops text that is still too wide from starting left of the rectangle. For text 40
    // wide in 100, right alignment adds 60 to x and centring adds 30.
    const float width = std::min(size.width, rect.size.width);
    float x = rect.origin.x;
    if (textAlignment() == UITextAlignmentRight) x += rect.size.width - width;
    else if (textAlignment() == UITextAlignmentCenter) x += (rect.size.width - width) * 0.5f;
    drawAtPoint(text(), CGPointMake(x, y), width, font, lineBreakMode());
}
