/*
 * Holds an alignment and a line break mode as one comparable value and turns the alignment into
 * the layout's own terms.
 */
#include "CTParagraphStyle.h"

#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(CTParagraphStyle, NSObject)

CTParagraphStyle* CTParagraphStyle::styleWithAlignment(CTTextAlignment alignment, CTLineBreakMode mode) {
    auto* style = NSCreate<CTParagraphStyle>();
    style->alignment_ = alignment;
    style->lineBreakMode_ = mode;
    return style;
}

UITextAlignment CTParagraphStyle::layoutAlignment() const {
    // Mapped by name instead of cast, as justified and natural have to fall through to left.
    if (alignment_ == kCTRightTextAlignment) return UITextAlignmentRight;
    if (alignment_ == kCTCenterTextAlignment) return UITextAlignmentCenter;
    return UITextAlignmentLeft;
}

bool CTParagraphStyle::isEqual(const NSObject* other) const {
    auto* o = NSCast<CTParagraphStyle>(other);
    // Compares the same two fields that hash combines, so equal styles hash alike: centred with
    // tail truncation gives 2 * 8 + 4 = 20.
    return o && o->alignment_ == alignment_ && o->lineBreakMode_ == lineBreakMode_;
}

std::string CTParagraphStyle::description() const {
    return NSFormat("<CTParagraphStyle alignment=%d lineBreakMode=%d>", alignment_, lineBreakMode_);
}
