#pragma once
// Hands the GL view's touch events to registered delegates: targeted ones
// first, touch by touch, in priority order (lower first; among equals the
// latest registration first), then standard ones with the set of touches no
// targeted delegate swallowed. Changes made while an event is dispatched take
// effect after it, in the order they were made.
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Platforms/CCTouchDelegateProtocol.h"
#include "Platforms/CCTouchHandler.h"
#include "Platforms/EAGLTouchDelegate.h"

struct ccTouchHandlerHelperData {
    SEL touchesSel;
    SEL touchSel;
    int type;
};

enum { kCCTouchBegan, kCCTouchMoved, kCCTouchEnded, kCCTouchCancelled, kCCTouchMax };

class CCTouchDispatcher : public NSObject, public EAGLTouchDelegate {
    NS_CLASS(CCTouchDispatcher, NSObject)

    // Made on first use under the class lock; a second instance asserts
    // "Attempted to allocate a second instance of a singleton.".
    static CCTouchDispatcher* sharedDispatcher();
    CCTouchDispatcher();
    bool init() override;

    // The delegate must implement CCTargetedTouchDelegate / CCStandardTouchDelegate.
    void addTargetedDelegate(NSObject* delegate, int priority, bool swallowsTouches);
    void addStandardDelegate(NSObject* delegate, int priority);
    void removeDelegate(NSObject* delegate);
    void removeAllDelegates();
    // Not supported: asserts.
    void setPriority(int priority, NSObject* delegate);

    bool dispatchEvents() const { return dispatchEvents_; }
    void setDispatchEvents(bool v) { dispatchEvents_ = v; }

    void touchesBegan(UITouchSet* touches, UIEvent* event) override;
    void touchesMoved(UITouchSet* touches, UIEvent* event) override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;
    void touchesCancelled(UITouchSet* touches, UIEvent* event) override;

    // Dispatches one phase (0 began, 1 moved, 2 ended, 3 cancelled).
    void touches(UITouchSet* touches, UIEvent* event, unsigned idx);

    const std::vector<Ref<CCTargetedTouchHandler>>& targetedHandlers() const { return targetedHandlers_; }
    const std::vector<Ref<CCStandardTouchHandler>>& standardHandlers() const { return standardHandlers_; }

private:
    template <class H>
    void forceAddHandler(H* handler, std::vector<Ref<H>>& array);
    void forceRemoveDelegate(NSObject* delegate);
    void forceRemoveAllDelegates();

    std::vector<Ref<CCTargetedTouchHandler>> targetedHandlers_;
    std::vector<Ref<CCStandardTouchHandler>> standardHandlers_;
    bool locked_ = false;
    // Changes asked for during an event, applied after it in the order asked,
    // so that the last request about a delegate wins.
    struct PendingChange {
        Ref<CCTouchHandler> handler;  // set: add this handler
        Ref<NSObject> delegate;       // set: remove this delegate
        bool removeAll = false;
    };
    std::vector<PendingChange> pending_;
    void applyPendingChanges();
    bool dispatchEvents_ = false;
    ccTouchHandlerHelperData handlerHelperData_[kCCTouchMax];
};
