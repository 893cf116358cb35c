/*
 * Stores a point, a size or a rectangle as one CGRect and a kind, with the unused half zero.
 */
#include "Foundation/NSValue.h"

#include <cstdio>

NS_IMPLEMENT_CLASS(NSValue, NSObject)

NSValue* NSValue::make(Kind kind, CGRect r) {
    return NSMakeAutoreleased<NSValue>([&](NSValue* v) {
        v->kind_ = kind;
        v->rect_ = r;
        return v->init();
    });
}

// The point {3, 4} is kept as {{3, 4}, {0, 0}}.
NSValue* NSValue::valueWithCGPoint(CGPoint p) { return make(Kind::Point, CGRect{p, CGSizeZero}); }
NSValue* NSValue::valueWithCGSize(CGSize s) { return make(Kind::Size, CGRect{CGPointZero, s}); }
NSValue* NSValue::valueWithCGRect(CGRect r) { return make(Kind::Rect, r); }

// The kind must match too, or a zero point would equal a zero size; null or another class gives
// false.
bool NSValue::isEqual(const NSObject* other) const {
    auto* v = dynamic_cast<const NSValue*>(other);
    return v && v->kind_ == kind_ && CGRectEqualToRect(v->rect_, rect_);
}

std::string NSValue::description() const {
    // %g writes at most 13 characters a number, so four of them and the punctuation fit.
    char buf[160];
    switch (kind_) {
    case Kind::Point: std::snprintf(buf, sizeof buf, "NSPoint: {%g, %g}", rect_.origin.x, rect_.origin.y); break;
    case Kind::Size: std::snprintf(buf, sizeof buf, "NSSize: {%g, %g}", rect_.size.width, rect_.size.height); break;
    case Kind::Rect:
        std::snprintf(buf, sizeof buf, "NSRect: {{%g, %g}, {%g, %g}}", rect_.origin.x, rect_.origin.y,
                      rect_.size.width, rect_.size.height);
        break;
    }
    return buf;
}
