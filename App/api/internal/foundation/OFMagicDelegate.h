#pragma once
// A forwarding delegate: messages sent through it reach the actual delegate
// when that implements them and are swallowed otherwise; justResponded tells
// which happened. The actual delegate is not retained.
#include "Foundation/NSObject.h"

class OFMagicDelegate : public NSObject {
    NS_CLASS(OFMagicDelegate, NSObject)

    NSObject* actualDelegate() const { return actualDelegate_; }
    void setActualDelegate(NSObject* delegate) { actualDelegate_ = delegate; }
    bool justResponded() const { return justResponded_; }

    // The actual delegate's answer, or nothing when it does not implement the selector.
    NSArg forward(SEL selector);
    NSArg forward(SEL selector, NSArg a);
    NSArg forward(SEL selector, NSArg a, NSArg b);

private:
    bool accepts(SEL selector);

    NSObject* actualDelegate_ = nullptr;
    bool justResponded_ = false;
};
