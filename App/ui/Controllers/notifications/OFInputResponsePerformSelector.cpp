/*
 * Keeps a selector and its target until respondToInput() sends one to the other.
 */
#include "OFInputResponsePerformSelector.h"

NS_IMPLEMENT_CLASS(OFInputResponsePerformSelector, NSObject)

OFInputResponsePerformSelector* OFInputResponsePerformSelector::responseWithSelector(SEL selector, NSObject* target) {
    return NSMakeAutoreleased<OFInputResponsePerformSelector>(
        [&](OFInputResponsePerformSelector* r) { return r->initWithSelector(selector, target); });
}

bool OFInputResponsePerformSelector::initWithSelector(SEL selector, NSObject* target) {
    mSelector = selector;
    mTarget = target;
    return true;
}

void OFInputResponsePerformSelector::respondToInput() {
    // The order matters: the target is tested for null before it is asked whether it knows the
    // selector, and asked before the selector is sent.
    if (mTarget && mSelector && mTarget->respondsToSelector(mSelector)) mTarget->performSelector(mSelector);
}
