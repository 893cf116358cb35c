#pragma once
// The attribute names of attributed text as the labels write them, and the
// paragraph style (alignment and line breaking) they keep with it. The names
// are those the custom-font layout reads, so that what the labels set is
// drawn: a ZFont, a UIColor and an NSNumber (non-zero underlines).
#include "CustomFontStringDrawing.h"
#include "Foundation/NSObject.h"
#include "Text/TextLayout.h"

inline constexpr const char* kCTFontAttributeName = "ZFontAttributeName";
inline constexpr const char* kCTForegroundColorAttributeName = "ZForegroundColorAttributeName";
inline constexpr const char* kCTUnderlineStyleAttributeName = "ZUnderlineStyleAttributeName";
inline constexpr const char* kCTParagraphStyleAttributeName = "CTParagraphStyleAttributeName";

enum CTTextAlignment : int {
    kCTLeftTextAlignment = 0,
    kCTRightTextAlignment = 1,
    kCTCenterTextAlignment = 2,
    kCTJustifiedTextAlignment = 3,
    kCTNaturalTextAlignment = 4,
};

enum CTLineBreakMode : int {
    kCTLineBreakByWordWrapping = 0,
    kCTLineBreakByCharWrapping = 1,
    kCTLineBreakByClipping = 2,
    kCTLineBreakByTruncatingHead = 3,
    kCTLineBreakByTruncatingTail = 4,
    kCTLineBreakByTruncatingMiddle = 5,
};

class CTParagraphStyle : public NSObject {
    NS_CLASS(CTParagraphStyle, NSObject)

    // Autoreleased.
    static CTParagraphStyle* styleWithAlignment(CTTextAlignment alignment, CTLineBreakMode mode);

    CTTextAlignment alignment() const { return alignment_; }
    CTLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    // The layout's terms: justified and natural lay out from the left.
    UITextAlignment layoutAlignment() const;
    UILineBreakMode layoutLineBreakMode() const { return static_cast<UILineBreakMode>(lineBreakMode_); }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override { return static_cast<size_t>(alignment_) * 8 + lineBreakMode_; }
    std::string description() const override;

private:
    CTTextAlignment alignment_ = kCTNaturalTextAlignment;
    CTLineBreakMode lineBreakMode_ = kCTLineBreakByWordWrapping;
};
