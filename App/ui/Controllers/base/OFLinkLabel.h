#pragma once
// A label that draws attributed text (fonts, colours and underlines per
// range) with the custom-font layout, optionally over a drop shadow, finds
// links in it (web and mail addresses, phone numbers, postal addresses,
// dates) or is given them, draws them in the link look, and tells its
// delegate when one is touched. Plain strings keep working as in any label;
// an attributed text takes over when one is set.
//
// A label without links takes no touches, so they reach the views behind
// it. The attributed text is laid out from the top of the label, in its
// whole bounds, with the alignment and line breaking of the paragraph style
// at its first character; hit-testing uses the same layout.
#include <climits>
#include <string>
#include <vector>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSTextCheckingResult.h"
#include "Foundation/Ref.h"
#include "OFLinkLabelDelegate.h"
#include "Text/TextLayout.h"
#include "UIKit/UILabel.h"
#include "ZAttributedString.h"
#include "ZMutableAttributedString.h"

enum UIDataDetectorTypes : unsigned {
    UIDataDetectorTypeNone = 0,
    UIDataDetectorTypePhoneNumber = 1u << 0,
    UIDataDetectorTypeLink = 1u << 1,
    UIDataDetectorTypeAddress = 1u << 2,
    UIDataDetectorTypeCalendarEvent = 1u << 3,
    UIDataDetectorTypeAll = UINT_MAX,
};

class OFLinkLabel : public UILabel {
    NS_CLASS(OFLinkLabel, UILabel)

    // No detection, no links, links in blue and underlined.
    bool initWithFrame(CGRect frame) override;

    // Font, text colour, and alignment with line breaking as a paragraph
    // style: the attributes that draw text as the label would.
    static NSDictionary* NSAttributedStringAttributesFromLabel(UILabel* label);

    NSDictionary* linkAttributes() const { return linkAttributes_.get(); }
    void setLinkAttributes(NSDictionary* attributes) { linkAttributes_ = attributes; }
    const std::vector<Ref<NSTextCheckingResult>>& links() const { return links_; }
    UIDataDetectorTypes dataDetectorTypes() const { return dataDetectorTypes_; }
    void setDataDetectorTypes(UIDataDetectorTypes types) { dataDetectorTypes_ = types; }
    // Not retained.
    OFLinkLabelDelegate* delegate() const { return delegate_; }
    void setDelegate(OFLinkLabelDelegate* delegate) { delegate_ = delegate; }

    // nullptr (the default) or the clear colour: no shadow. The offset is in
    // points, y down.
    UIColor* shadowColor() const { return shadowColor_.get(); }
    void setShadowColor(UIColor* color);
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset);

    ZAttributedString* attributedText() const { return attributedText_.get(); }
    // The text as drawn for the shadow: every character in the shadow colour.
    ZMutableAttributedString* attributedShadowText() const { return attributedShadowText_.get(); }
    // Keeps a copy; the layout is made anew when the text differs.
    void setAttributedText(ZAttributedString* text);

    // A plain string: the label's own text, nothing else changes.
    void setText(const std::string& text) { UILabel::setText(text); }
    // An attributed string: the label's text becomes its characters, the
    // links are forgotten, and with detection on the text's links are found.
    void setText(ZAttributedString* text);

    // With attributed text: the ceiling of its laid-out size within the width
    // (unbounded for none), whatever height is offered.
    CGSize sizeThatFits(CGSize size) const override;

    // The index (UTF-16 units) of the character under the point, the index
    // after a line's last character right of it; NSNotFound outside the text.
    size_t characterIndexAtPoint(CGPoint p) const;
    NSTextCheckingResult* linkAtPoint(CGPoint p) const { return linkAtCharacterIndex(characterIndexAtPoint(p)); }
    // The first link whose range holds the index, or whose end it is.
    NSTextCheckingResult* linkAtCharacterIndex(size_t index) const;

    void addLinkToDate(NSDate* date, const std::string& timeZone, NSTimeInterval duration, NSRange range);
    void addLinkToDate(NSDate* date, NSRange range);
    void addLinkToPhoneNumber(const std::string& phoneNumber, NSRange range);
    void addLinkToAddress(NSDictionary* addressComponents, NSRange range);
    void addLinkToURL(NSURL* url, NSRange range);
    // Appends the link and gives its range (cut to the text) the link look.
    void addLinkWithTextCheckingResult(NSTextCheckingResult* result);
    // The links of the kind the detection types name; none for none or for
    // a mix of kinds (only "all" looks for every kind).
    std::vector<Ref<NSTextCheckingResult>> detectedLinksInString(const std::string& text, NSRange range,
                                                                 NSError** error) const;

    // Off after setUserInteractionEnabled(false); otherwise on while there are links.
    void setUserInteractionEnabled(bool enabled) { userInteractionDisabled_ = !enabled; }
    bool isUserInteractionEnabled() const { return !userInteractionDisabled_ && !links_.empty(); }
    void setNeedsFramesetter() { needsFramesetter_ = true; }

    bool pointInside(CGPoint p, UIEvent* event) const override;
    UIView* hitTest(CGPoint p, UIEvent* event) override;
    void touchesBegan(UITouchSet* touches, UIEvent* event) override;
    void drawTextInRect(CGRect rect) override;

private:
    UILineBreakMode layoutLineBreakMode() const;
    UITextAlignment layoutAlignment() const;
    void rebuildShadowText();
    // The lines of the attributed text laid out in the rectangle (kept until
    // the text or the rectangle changes).
    const std::vector<TextLine>& linesInRect(CGRect rect, CGSize* size) const;

    OFLinkLabelDelegate* delegate_ = nullptr;
    UIDataDetectorTypes dataDetectorTypes_ = UIDataDetectorTypeNone;
    std::vector<Ref<NSTextCheckingResult>> links_;
    Ref<NSDictionary> linkAttributes_;
    bool userInteractionDisabled_ = false;
    Ref<ZAttributedString> attributedText_;
    Ref<ZMutableAttributedString> attributedShadowText_;
    Ref<UIColor> shadowColor_;
    CGSize shadowOffset_ = CGSizeMake(0, -1);

    mutable bool needsFramesetter_ = true;
    mutable std::vector<TextLine> lines_;
    mutable CGRect linesRect_ = CGRectZero;
    mutable CGSize linesSize_ = CGSizeMake(0, 0);
};
