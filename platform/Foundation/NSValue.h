#pragma once
// A boxed geometry value (a point, a size or a rectangle), as notifications
// carry them in their user info.
#include <string>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

class NSValue : public NSObject {
    NS_CLASS(NSValue, NSObject)

    enum class Kind { Point, Size, Rect };

    // Autoreleased.
    static NSValue* valueWithCGPoint(CGPoint p);
    static NSValue* valueWithCGSize(CGSize s);
    static NSValue* valueWithCGRect(CGRect r);

    Kind kind() const { return kind_; }
    // The stored value read as the asked kind: a point is the rectangle's
    // origin, a size its size; the parts a kind lacks read as zero.
    CGPoint CGPointValue() const { return rect_.origin; }
    CGSize CGSizeValue() const { return rect_.size; }
    CGRect CGRectValue() const { return rect_; }

    bool isEqual(const NSObject* other) const override;
    std::string description() const override;

private:
    static NSValue* make(Kind kind, CGRect r);
    Kind kind_ = Kind::Rect;
    CGRect rect_ = CGRectZero;
};
