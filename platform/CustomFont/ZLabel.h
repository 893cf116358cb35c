#pragma once
// A label that draws its text in a custom font (ZFont) or draws an
// attributed string, keeping the label's colours, highlighting, alignment,
// line breaking, line limit, font-size adjustment and baseline adjustment.
// Without either it is a plain UILabel.
#include "Foundation/Ref.h"
#include "UIKit/UILabel.h"
#include "ZAttributedString.h"
#include "ZFont.h"

class ZLabel : public UILabel {
    NS_CLASS(ZLabel, UILabel)

    bool initWithFrame(CGRect frame, ZFont* font);
    // The font from the font manager; false when it has none of that name.
    bool initWithFrame(CGRect frame, const std::string& fontName, float pointSize);
    bool initWithFrame(CGRect frame, CGFont* font, float pointSize);
    using UILabel::initWithFrame;

    ZFont* zFont() const { return zFont_.get(); }
    // Stores the font; asks for no redraw.
    void setZFont(ZFont* font) { zFont_ = font; }
    CGFont* cgFont() const { return zFont_ ? zFont_->cgFont() : nullptr; }
    float pointSize() const { return zFont_ ? zFont_->pointSize() : 0; }
    // Nothing when equal to the current value; else a new ZFont keeping the other.
    void setCGFont(CGFont* font);
    void setPointSize(float pointSize);

    ZAttributedString* zAttributedText() const { return zAttributedText_.get(); }
    // Keeps a copy and asks for a redraw when it is another object.
    void setZAttributedText(ZAttributedString* text);

    CGRect textRectForBounds(CGRect bounds, int numberOfLines) override;
    void drawTextInRect(CGRect rect) override;

private:
    NSObject* reserved_ = nullptr;  // never used
    Ref<ZFont> zFont_;
    Ref<ZAttributedString> zAttributedText_;
};
