#pragma once
// A registered touch delegate with its priority and the phases it handles.
// The handler retains its delegate until it is removed.
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"

// The phase bits of enabledSelectors.
enum {
    kCCTouchSelectorBeganBit = 1 << 0,
    kCCTouchSelectorMovedBit = 1 << 1,
    kCCTouchSelectorEndedBit = 1 << 2,
    kCCTouchSelectorCancelledBit = 1 << 3,
    kCCTouchSelectorAllBits = 0xF,
};

class CCTouchHandler : public NSObject {
    NS_CLASS(CCTouchHandler, NSObject)

    static CCTouchHandler* handlerWithDelegate(NSObject* delegate, int priority);
    // Asserts "Touch delegate may not be nil".
    virtual bool initWithDelegate(NSObject* delegate, int priority);

    NSObject* delegate() const { return delegate_; }
    void setDelegate(NSObject* delegate) { delegate_ = delegate; }
    int priority() const { return priority_; }
    void setPriority(int priority) { priority_ = priority; }
    int enabledSelectors() const { return enabledSelectors_; }
    void setEnabledSelectors(int bits) { enabledSelectors_ = bits; }

protected:
    // Sets each bit whose selector the delegate responds to.
    void enableSelectorsFor(const char* const names[4]);

private:
    Ref<NSObject> delegate_;
    int priority_ = 0;
    int enabledSelectors_ = 0;
};

class CCStandardTouchHandler : public CCTouchHandler {
    NS_CLASS(CCStandardTouchHandler, CCTouchHandler)
    static CCStandardTouchHandler* handlerWithDelegate(NSObject* delegate, int priority);
    bool initWithDelegate(NSObject* delegate, int priority) override;
};

class CCTargetedTouchHandler : public CCTouchHandler {
    NS_CLASS(CCTargetedTouchHandler, CCTouchHandler)
    static CCTargetedTouchHandler* handlerWithDelegate(NSObject* delegate, int priority, bool swallowsTouches);
    virtual bool initWithDelegate(NSObject* delegate, int priority, bool swallowsTouches);
    bool initWithDelegate(NSObject* delegate, int priority) override {
        return initWithDelegate(delegate, priority, false);
    }

    bool swallowsTouches() const { return swallowsTouches_; }
    void setSwallowsTouches(bool v) { swallowsTouches_ = v; }
    UITouchSet* claimedTouches() const { return claimedTouches_; }

private:
    bool swallowsTouches_ = false;
    Ref<UITouchSet> claimedTouches_;
};
