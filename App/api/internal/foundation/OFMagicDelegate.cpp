/*
 * Passes a message with up to two arguments to the actual delegate if it responds to the selector,
 * and otherwise returns an empty NSArg. Each forward starts with accepts, which clears
 * justResponded_.
 */
#include "OFMagicDelegate.h"

NS_IMPLEMENT_CLASS(OFMagicDelegate, NSObject)

bool OFMagicDelegate::accepts(SEL selector) {
    justResponded_ = false;
    return actualDelegate_ && selector && actualDelegate_->respondsToSelector(selector);
}

NSArg OFMagicDelegate::forward(SEL selector) {
    if (!accepts(selector)) return {};
    NSArg r = actualDelegate_->performSelector(selector);
    // Set after the call, so that a refused forward nested inside it can't leave the flag false.
    justResponded_ = true;
    return r;
}

NSArg OFMagicDelegate::forward(SEL selector, NSArg a) {
    if (!accepts(selector)) return {};
    NSArg r = actualDelegate_->performSelector(selector, a);
    justResponded_ = true;
    return r;
}

NSArg OFMagicDelegate::forward(SEL selector, NSArg a, NSArg b) {
    if (!accepts(selector)) return {};
    NSArg r = actualDelegate_->performSelector(selector, a, b);
    justResponded_ = true;
    return r;
}
