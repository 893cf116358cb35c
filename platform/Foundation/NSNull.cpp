#include "Foundation/NSNull.h"

NS_IMPLEMENT_CLASS(NSNull, NSObject)

NSNull* NSNull::null() {
    // Created once and never released, so retain/release by users cannot end it.
    static NSNull* shared = new NSNull();
    return shared;
}

NSObject* NSNull::copyWithZone(void*) const { return const_cast<NSNull*>(this)->retain(); }
