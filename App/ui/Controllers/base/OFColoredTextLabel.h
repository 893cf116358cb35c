#pragma once
// A body text with a header word in another colour flowing in front of its
// first line: the body is indented by as many spaces as the header is wide,
// and the header is laid over the spaces. Both are copies of a template
// label, so they take its font, alignment, wrapping and frame. Nothing shows
// until rebuild.
#include <string>

#include "Foundation/Ref.h"
#include "UIKit/UIColor.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class OFColoredTextLabel : public UIView {
    NS_CLASS(OFColoredTextLabel, UIView)

    bool initWithFrame(CGRect frame) override { return UIView::initWithFrame(frame); }

    // Empty: no header.
    const std::string& headerText() const { return headerText_; }
    void setHeaderText(const std::string& text) { headerText_ = text; }
    const std::string& bodyText() const { return bodyText_; }
    void setBodyText(const std::string& text) { bodyText_ = text; }
    UIColor* headerColor() const { return headerColor_.get(); }
    void setHeaderColor(UIColor* color) { headerColor_ = color; }
    UIColor* bodyColor() const { return bodyColor_.get(); }
    void setBodyColor(UIColor* color) { bodyColor_ = color; }
    UILabel* labelTemplate() const { return labelTemplate_.get(); }
    void setLabelTemplate(UILabel* label) { labelTemplate_ = label; }

    // Replaces the subviews with the body label and, with a header, the
    // header label over it. Without a template it only clears them.
    void rebuild();
    // A new label (autoreleased) with the template's look and frame.
    UILabel* cloneLabel() const;

    // How many spaces of the font cover the header's width.
    static int spacesForHeader(const std::string& header, UIFont* font, CGSize size, UILineBreakMode mode);

private:
    std::string headerText_;
    std::string bodyText_;
    Ref<UIColor> headerColor_;
    Ref<UIColor> bodyColor_;
    Ref<UILabel> labelTemplate_;
};
