/*
 * Builds a two-coloured text from two overlaid copies of a template label. The setters only store
 * values, so rebuild has to be called after changes to texts, colours or template. It pads the
 * body by the header's measured width and then lays the header over the gap.
 */
#include "OFColoredTextLabel.h"

#include "UIKit/UIStringDrawing.h"

NS_IMPLEMENT_CLASS(OFColoredTextLabel, UIView)

UILabel* OFColoredTextLabel::cloneLabel() const {
    UILabel* t = labelTemplate_.get();
    // Without a template this is a plain label with an empty frame.
    UILabel* label = NSMakeAutoreleased<UILabel>([&](UILabel* l) { return l->initWithFrame(t ? t->frame() : CGRectZero); });
    if (!t) return label;
    label->setFont(t->font());
    label->setTextColor(t->textColor());
    label->setTextAlignment(t->textAlignment());
    label->setLineBreakMode(t->lineBreakMode());
    label->setBackgroundColor(t->backgroundColor());
    label->setAlpha(t->alpha());
    label->setAdjustsFontSizeToFitWidth(t->adjustsFontSizeToFitWidth());
    label->setBaselineAdjustment(t->baselineAdjustment());
    label->setMinimumFontSize(t->minimumFontSize());
    label->setNumberOfLines(t->numberOfLines());
    // The transform first, then the frame, so that the frame is the template's.
    label->setTransform(t->transform());
    label->setFrame(t->frame());
    return label;
}

int OFColoredTextLabel::spacesForHeader(const std::string& header, UIFont* font, CGSize size, UILineBreakMode mode) {
    const float headerWidth = sizeWithFont(header, font, size, mode).width;
    // Ten spaces are measured together and the width shared out, which evens out rounding of a
    // single one. A header 47 wide against 40 for ten spaces gives 11.75 + 0.95, cut to 12. The
    // 0.95 rounds nearly every fraction up.
    const float spacesWidth = sizeWithFont("          ", font, size, mode).width;
    // Guards the division below against a width of zero.
    if (!(spacesWidth > 0)) return 0;
    return static_cast<int>(headerWidth / spacesWidth * 10.0f + 0.95f);
}

void OFColoredTextLabel::rebuild() {
    for (UIView* v : subviews()) v->removeFromSuperview();
    if (!labelTemplate_) return;
    UILabel* body = cloneLabel();
    const CGSize box = body->frame().size;
    std::string text = bodyText_;
    if (!headerText_.empty())
        text = std::string(static_cast<size_t>(spacesForHeader(headerText_, body->font(), box, body->lineBreakMode())), ' ') +
               " " + bodyText_;
    body->setTextColor(bodyColor_);
    body->setText(text);
    // The body is added first so that the header ends up in front of it.
    addSubview(body);
    const float bodyHeight = sizeWithFont(text, body->font(), box, body->lineBreakMode()).height;
    body->setFrame(CGRectMake(0, 0, body->frame().size.width, bodyHeight));
    if (headerText_.empty()) return;
    UILabel* header = cloneLabel();
    header->setTextColor(headerColor_);
    header->setText(headerText_);
    // An opaque background would cover the body's first line beyond the header word.
    header->setBackgroundColor(UIColor::clearColor());
    const float headerHeight = sizeWithFont(headerText_, body->font(), body->frame().size, body->lineBreakMode()).height;
    // Both labels start at 0, 0 whatever the template's origin, which keeps the header over the
    // spaces.
    header->setFrame(CGRectMake(0, 0, header->frame().size.width, headerHeight));
    addSubview(header);
}
