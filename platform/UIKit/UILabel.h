#pragma once
// A view that shows a string in one system font: colours (and the colour
// when highlighted), alignment, line breaking, a line limit, and on one line
// the font shrunk to fit the width down to a minimum, with the baseline kept
// as `baselineAdjustment` says, and a shadow: the text again in the shadow
// colour, `shadowOffset` points away (right and down for positive values),
// under the text. Subclasses draw differently by overriding
// textRectForBounds and drawTextInRect.
#include <string>

#include "Foundation/Ref.h"
#include "Text/TextLayout.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIView.h"

enum UIBaselineAdjustment : int {
    UIBaselineAdjustmentAlignBaselines = 0,
    UIBaselineAdjustmentAlignCenters = 1,
    UIBaselineAdjustmentNone = 2,
};

class UILabel : public UIView {
    NS_CLASS(UILabel, UIView)

    // System font of 17 points, black text, one line, tail truncation, left
    // aligned, enabled.
    bool initWithFrame(CGRect frame) override;
    // Also text, font, textColor, highlightedTextColor, textAlignment,
    // numberOfLines, lineBreakMode, shadowColor, shadowOffset,
    // adjustsFontSizeToFitWidth, minimumFontSize.
    bool initWithCoder(NSCoder* coder) override;

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    // nullptr sets the system font of 17 points.
    UIFont* font() const { return font_.get(); }
    void setFont(UIFont* font);
    UIColor* textColor() const { return textColor_.get(); }
    void setTextColor(UIColor* color);
    UIColor* highlightedTextColor() const { return highlightedTextColor_.get(); }
    void setHighlightedTextColor(UIColor* color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    UITextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(UITextAlignment alignment);
    UILineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(UILineBreakMode mode);
    // 0: as many as fit.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    float minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(float size);
    UIBaselineAdjustment baselineAdjustment() const { return baselineAdjustment_; }
    void setBaselineAdjustment(UIBaselineAdjustment adjustment);
    // nullptr (the default): no shadow.
    UIColor* shadowColor() const { return shadowColor_.get(); }
    void setShadowColor(UIColor* color);
    // (0, -1) by default.
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset);

    // The rectangle the text takes inside the bounds, from the bounds' origin.
    virtual CGRect textRectForBounds(CGRect bounds, int numberOfLines);
    virtual void drawTextInRect(CGRect rect);
    void drawRect(CGRect rect) override;
    CGSize sizeThatFits(CGSize size) const override;
    void sizeToFit() override;

private:
    std::string text_;
    Ref<UIFont> font_;
    Ref<UIColor> textColor_;
    Ref<UIColor> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    UITextAlignment textAlignment_ = UITextAlignmentLeft;
    UILineBreakMode lineBreakMode_ = UILineBreakModeTailTruncation;
    int numberOfLines_ = 1;
    bool adjustsFontSizeToFitWidth_ = false;
    float minimumFontSize_ = 0;
    UIBaselineAdjustment baselineAdjustment_ = UIBaselineAdjustmentAlignBaselines;
    Ref<UIColor> shadowColor_;
    CGSize shadowOffset_ = CGSizeMake(0, -1);
};
