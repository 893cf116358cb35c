/*
 * Ties a touch delegate to a priority and to a bit mask of the phases it implements. Each factory
 * makes an autoreleased handler and runs the matching initWithDelegate. The standard and targeted
 * versions run the base init first, then probe the delegate with their own four selector names; a
 * plain CCTouchHandler keeps an empty mask.
 */
#include "Platforms/CCTouchHandler.h"

#include "Foundation/NSException.h"

NS_IMPLEMENT_CLASS(CCTouchHandler, NSObject)
NS_IMPLEMENT_CLASS(CCStandardTouchHandler, CCTouchHandler)
NS_IMPLEMENT_CLASS(CCTargetedTouchHandler, CCTouchHandler)

CCTouchHandler* CCTouchHandler::handlerWithDelegate(NSObject* delegate, int priority) {
    return NSMakeAutoreleased<CCTouchHandler>([&](CCTouchHandler* h) { return h->initWithDelegate(delegate, priority); });
}

bool CCTouchHandler::initWithDelegate(NSObject* delegate, int priority) {
    NSAssert(delegate != nullptr, "Touch delegate may not be nil");
    delegate_ = delegate;
    priority_ = priority;
    // enableSelectorsFor only adds bits, so the mask has to start from zero here.
    enabledSelectors_ = 0;
    return true;
}

void CCTouchHandler::enableSelectorsFor(const char* const names[4]) {
    // The index in names is the bit number, so the names must stand in the order began, moved,
    // ended, cancelled. A delegate with only the first and third gets 1 | 4 = 5.
    for (int i = 0; i < 4; ++i)
        if (delegate_->respondsToSelector(sel(names[i]))) enabledSelectors_ |= 1 << i;
}

CCStandardTouchHandler* CCStandardTouchHandler::handlerWithDelegate(NSObject* delegate, int priority) {
    return NSMakeAutoreleased<CCStandardTouchHandler>(
        [&](CCStandardTouchHandler* h) { return h->initWithDelegate(delegate, priority); });
}

bool CCStandardTouchHandler::initWithDelegate(NSObject* delegate, int priority) {
    // The base init must come first: it stores the delegate that enableSelectorsFor asks.
    if (!CCTouchHandler::initWithDelegate(delegate, priority)) return false;
    static const char* const names[4] = {"ccTouchesBegan:withEvent:", "ccTouchesMoved:withEvent:",
                                         "ccTouchesEnded:withEvent:", "ccTouchesCancelled:withEvent:"};
    enableSelectorsFor(names);
    return true;
}

CCTargetedTouchHandler* CCTargetedTouchHandler::handlerWithDelegate(NSObject* delegate, int priority,
                                                                    bool swallowsTouches) {
    return NSMakeAutoreleased<CCTargetedTouchHandler>(
        [&](CCTargetedTouchHandler* h) { return h->initWithDelegate(delegate, priority, swallowsTouches); });
}

bool CCTargetedTouchHandler::initWithDelegate(NSObject* delegate, int priority, bool swallowsTouches) {
    if (!CCTouchHandler::initWithDelegate(delegate, priority)) return false;
    swallowsTouches_ = swallowsTouches;
    // The Ref starts null, so claimedTouches() has a set to return only from here on.
    claimedTouches_ = UITouchSet::set();
    static const char* const names[4] = {"ccTouchBegan:withEvent:", "ccTouchMoved:withEvent:",
                                         "ccTouchEnded:withEvent:", "ccTouchCancelled:withEvent:"};
    enableSelectorsFor(names);
    return true;
}
