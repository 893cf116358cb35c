/*
 * Reads a loosely typed object as a plain value by testing its class: a number converts itself, a
 * string is parsed by the NSStr helpers, and anything else gives the type's empty value.
 */
#include "Foundation/NSValueConversions.h"

#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringUtilities.h"

int NSIntValue(const NSObject* v) {
    if (auto* n = NSCast<NSNumber>(v)) return n->intValue();
    if (auto* s = NSCast<NSString>(v)) return NSStr::intValue(s->view());
    return 0;
}

// Not routed through NSIntValue, because 3000000000 does not fit a 32-bit int.
long long NSLongLongValue(const NSObject* v) {
    if (auto* n = NSCast<NSNumber>(v)) return n->longLongValue();
    if (auto* s = NSCast<NSString>(v)) return NSStr::longLongValue(s->view());
    return 0;
}

float NSFloatValue(const NSObject* v) {
    if (auto* n = NSCast<NSNumber>(v)) return n->floatValue();
    if (auto* s = NSCast<NSString>(v)) return NSStr::floatValue(s->view());
    return 0;
}

double NSDoubleValue(const NSObject* v) {
    if (auto* n = NSCast<NSNumber>(v)) return n->doubleValue();
    if (auto* s = NSCast<NSString>(v)) return NSStr::doubleValue(s->view());
    return 0;
}

bool NSBoolValue(const NSObject* v) {
    if (auto* n = NSCast<NSNumber>(v)) return n->boolValue();
    if (auto* s = NSCast<NSString>(v)) return NSStr::boolValue(s->view());
    return false;
}

// The string's characters are copied out of its view, so the result does not depend on the
// object's lifetime.
std::string NSStringValue(const NSObject* v) {
    if (auto* s = NSCast<NSString>(v)) return std::string(s->view());
    if (auto* n = NSCast<NSNumber>(v)) return n->stringValue();
    return {};
}
