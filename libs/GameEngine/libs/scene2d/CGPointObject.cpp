/*
 * Builds the autoreleased ratio and offset pair for one parallax child; the child pointer stays
 * null until setChild is called.
 */
#include "CGPointObject.h"

NS_IMPLEMENT_CLASS(CGPointObject, NSObject)

CGPointObject* CGPointObject::pointWithCGPoint(CGPoint ratio, CGPoint offset) {
    return NSMakeAutoreleased<CGPointObject>([&](CGPointObject* p) { return p->initWithCGPoint(ratio, offset); });
}

bool CGPointObject::initWithCGPoint(CGPoint ratio, CGPoint offset) {
    if (!NSObject::init()) return false;
    ratio_ = ratio;
    offset_ = offset;
    return true;
}
