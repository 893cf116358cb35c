/*
 * Stores a label's text and styling, measures the text and draws it. The setters normalise what
 * they are given, then mark the view for redisplay, so a change appears at the next drawing pass.
 * Drawing runs from drawRect, which sets up the shadow, to drawTextInRect, which picks the colour
 * and takes a wrapped or a one-line path. Sizing runs from sizeToFit through sizeThatFits to
 * textRectForBounds, so a subclass that overrides the last also changes the fitted size. Shrinking
 * the font happens only while drawing; measuring uses the full font.
 */
#include "UIKit/UILabel.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UIGraphics.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UIStringDrawing.h"

NS_IMPLEMENT_CLASS(UILabel, UIView)

bool UILabel::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    font_ = UIFont::systemFontOfSize(UIFont::labelFontSize());
    textColor_ = UIColor::blackColor();
    // Labels take no touches unless a caller turns interaction on again.
    setUserInteractionEnabled(false);
    return true;
}

void UILabel::setText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    setNeedsDisplay();
}

void UILabel::setFont(UIFont* font) {
    // Null is replaced here because measuring and drawing dereference font_ without a check.
    font_ = font ? font : UIFont::systemFontOfSize(UIFont::labelFontSize());
    setNeedsDisplay();
}

void UILabel::setTextColor(UIColor* color) {
    // Never stored as null: drawTextInRect falls back on this colour and reads its components.
    textColor_ = color ? color : UIColor::blackColor();
    setNeedsDisplay();
}

void UILabel::setHighlightedTextColor(UIColor* color) {
    // Null is kept as it is and means that a highlighted label goes on using textColor_.
    highlightedTextColor_ = color;
    setNeedsDisplay();
}

void UILabel::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void UILabel::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    setNeedsDisplay();
}

void UILabel::setTextAlignment(UITextAlignment alignment) {
    textAlignment_ = alignment;
    setNeedsDisplay();
}

void UILabel::setLineBreakMode(UILineBreakMode mode) {
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

void UILabel::setNumberOfLines(int lines) {
    // A negative count becomes 0, no line limit, which also keeps the cast to unsigned in
    // drawTextInRect from producing a huge number.
    numberOfLines_ = std::max(0, lines);
    setNeedsDisplay();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSizeToFitWidth_ = adjusts;
    setNeedsDisplay();
}

void UILabel::setMinimumFontSize(float size) {
    minimumFontSize_ = std::max(0.0f, size);
    setNeedsDisplay();
}

void UILabel::setBaselineAdjustment(UIBaselineAdjustment adjustment) {
    baselineAdjustment_ = adjustment;
    setNeedsDisplay();
}

void UILabel::setShadowColor(UIColor* color) {
    shadowColor_ = color;
    setNeedsDisplay();
}

void UILabel::setShadowOffset(CGSize offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

// Uses the line count passed in, not numberOfLines_. One line is measured unwrapped and then cut
// to the bounds.
CGRect UILabel::textRectForBounds(CGRect bounds, int numberOfLines) {
    CGSize size;
    if (numberOfLines == 1) {
        size = sizeWithFont(text_, font_);
        size.width = std::min(size.width, bounds.size.width);
        size.height = std::min(size.height, bounds.size.height);
    } else {
        float height = bounds.size.height;
        // The tighter limit wins: 3 lines of 20 points in bounds 50 high give 50, in bounds 100
        // high give 60. With 0 lines only the bounds limit the height.
        if (numberOfLines > 1) height = std::min(height, font_->lineHeight() * static_cast<float>(numberOfLines));
        size = sizeWithFont(text_, font_, CGSizeMake(bounds.size.width, height), lineBreakMode_,
                            static_cast<unsigned>(std::max(0, numberOfLines)));
    }
    return CGRect{bounds.origin, size};
}

void UILabel::drawTextInRect(CGRect rect) {
    UIColor* color = highlighted_ && highlightedTextColor_ ? highlightedTextColor_.get() : textColor_.get();
    // A disabled label keeps its hue at half the opacity, so alpha 0.8 becomes 0.4; this applies
    // to the highlighted colour too.
    if (!enabled_) color = UIColor::colorWithRed(color->red(), color->green(), color->blue(), color->alpha() * 0.5f);
    color->setFill();
    if (numberOfLines_ != 1) {
        const auto lines = static_cast<unsigned>(numberOfLines_);
        const CGSize size = sizeWithFont(text_, font_, rect.size, lineBreakMode_, lines);
        // Centres the wrapped block vertically on a whole-point offset: 40 points of text in a
        // height of 100 start 30 down. The full width is passed on so that drawInRect can align
        // each line.
        const float y = rect.origin.y + std::round((rect.size.height - size.height) * 0.5f);
        drawInRect(text_, CGRectMake(rect.origin.x, y, rect.size.width, size.height), font_, lineBreakMode_,
                   textAlignment_, lines);
        return;
    }
    UIFont* font = font_;
    float y = rect.origin.y + std::round((rect.size.height - font->lineHeight()) * 0.5f);
    CGSize size = sizeWithFont(text_, font);
    // Shrinks in proportion to the overflow: 17 points at 200 wide in a 100-wide rectangle become
    // 8.5, or 10 if that is the minimum. A minimum at or above the font's own size rules shrinking
    // out, as it would enlarge the text.
    if (adjustsFontSizeToFitWidth_ && minimumFontSize_ < font->pointSize() && size.width > rect.size.width) {
        float points = std::max(minimumFontSize_, font->pointSize() * rect.size.width / size.width);
        // With a minimum of 0 and a very narrow rectangle the result could reach 0, so one point
        // is the floor.
        points = std::max(points, 1.0f);
        font = font->fontWithSize(points);
        size = sizeWithFont(text_, font);
        // y was computed for the full-size font. Adding the ascender difference keeps the baseline
        // where it was, half the line height difference keeps the middle, and otherwise the top
        // stays put.
        if (baselineAdjustment_ == UIBaselineAdjustmentAlignBaselines)
            y += std::ceil(font_->ascender()) - std::ceil(font->ascender());
        else if (baselineAdjustment_ == UIBaselineAdjustmentAlignCenters)
            y += std::round((font_->lineHeight() - font->lineHeight()) * 0.5f);
    }
    // Text can still be too wide here, without shrinking or at the minimum size. Capping the width
    // keeps x from moving left of the rectangle; 60-wide text in 100 moves 40 for right, 20 for
    // centre.
    const float width = std::min(size.width, rect.size.width);
    float x = rect.origin.x;
    if (textAlignment_ == UITextAlignmentRight) x += rect.size.width - width;
    else if (textAlignment_ == UITextAlignmentCenter) x += (rect.size.width - width) * 0.5f;
    drawAtPoint(text_, CGPointMake(x, y), width, font, lineBreakMode_);
}

void UILabel::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const bool shadow = context && shadowColor_ && shadowColor_->alpha() > 0;
    if (shadow) {
        // The saved state confines the shadow to this text; without the restore, later drawing in
        // the context would cast it too.
        CGContextSaveGState(context);
        CGContextSetShadowWithColor(context, shadowOffset_, 0, shadowColor_->CGColor());
    }
    drawTextInRect(bounds());
    if (shadow) CGContextRestoreGState(context);
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    // Written as a negated comparison so that zero, negative and NaN sizes all count as unbounded.
    if (!(size.width > 0)) size.width = kTextUnbounded;
    if (!(size.height > 0)) size.height = kTextUnbounded;
    // Measuring changes nothing; the rectangle is overridable and not const.
    return const_cast<UILabel*>(this)->textRectForBounds(CGRect{CGPointZero, size}, numberOfLines_).size;
}

void UILabel::sizeToFit() {
    const CGSize size = sizeThatFits(CGSizeMake(0, 0));
    // Only the size is replaced; the frame's origin stays.
    CGRect f = frame();
    f.size = size;
    setFrame(f);
}

bool UILabel::initWithCoder(NSCoder* coder) {
    if (!UIView::initWithCoder(coder)) return false;
    auto* c = NSCast<UINibCoder>(coder);
    if (!c) return true;
    setText(c->string("text"));
    // Set only when present, since passing null to setFont would replace the current font with the
    // default.
    if (UIFont* f = c->font("font")) setFont(f);
    if (UIColor* color = c->color("textColor")) setTextColor(color);
    if (UIColor* color = c->color("highlightedTextColor")) setHighlightedTextColor(color);
    // The current value serves as the default, here and for the properties below, so a property
    // left out keeps its setting.
    setTextAlignment(static_cast<UITextAlignment>(c->enumeration("textAlignment", {{"left", UITextAlignmentLeft}, {"center", UITextAlignmentCenter}, {"right", UITextAlignmentRight}}, textAlignment())));
    const int lines = c->integer("numberOfLines", numberOfLines());
    // Reported to the coder, because setNumberOfLines would quietly turn a negative count into 0.
    if (lines < 0) c->fail("property \"numberOfLines\" is negative");
    else setNumberOfLines(lines);
    setLineBreakMode(static_cast<UILineBreakMode>(c->enumeration(
        "lineBreakMode",
        {{"wordWrap", UILineBreakModeWordWrap}, {"characterWrap", UILineBreakModeCharacterWrap},
         {"clip", UILineBreakModeClip}, {"headTruncation", UILineBreakModeHeadTruncation},
         {"tailTruncation", UILineBreakModeTailTruncation}, {"middleTruncation", UILineBreakModeMiddleTruncation}},
        lineBreakMode())));
    if (UIColor* color = c->color("shadowColor")) setShadowColor(color);
    setShadowOffset(c->size("shadowOffset", shadowOffset()));
    setAdjustsFontSizeToFitWidth(c->flag("adjustsFontSizeToFitWidth", adjustsFontSizeToFitWidth()));
    setMinimumFontSize(c->number("minimumFontSize", minimumFontSize()));
    return true;
}
