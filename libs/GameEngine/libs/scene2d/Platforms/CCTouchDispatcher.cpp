/*
 * Passes touch events to registered delegates in rising order of priority number. The four entry
 * points at the end feed touches(), which offers each touch to the targeted handlers first and
 * then gives what they did not swallow to the standard handlers as one set. While that runs,
 * locked_ sends adds and removals to pending_, and applyPendingChanges carries them out
 * afterwards. There is one shared instance, created on first use by sharedDispatcher.
 */
#include "Platforms/CCTouchDispatcher.h"

#include <mutex>

#include "Foundation/NSException.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UITouch.h"

NS_IMPLEMENT_CLASS(CCTouchDispatcher, NSObject)

namespace {
CCTouchDispatcher* g_shared = nullptr;
}

CCTouchDispatcher* CCTouchDispatcher::sharedDispatcher() {
    // The constructor takes this lock again on the same thread, so it has to be a recursive one.
    std::lock_guard g(staticClass()->lock());
    if (!g_shared) {
        auto* d = new CCTouchDispatcher();
        d->init();
    }
    return g_shared;
}

CCTouchDispatcher::CCTouchDispatcher() {
    std::lock_guard g(staticClass()->lock());
    NSAssert(g_shared == nullptr, "Attempted to allocate a second instance of a singleton.");
    g_shared = this;
}

bool CCTouchDispatcher::init() {
    targetedHandlers_.reserve(8);
    standardHandlers_.reserve(4);
    pending_.reserve(8);
    dispatchEvents_ = true;
    // The table is indexed by the event kind that touches() receives as idx; the bit is what it
    // tests against a handler's enabledSelectors.
    handlerHelperData_[kCCTouchBegan] = {sel("ccTouchesBegan:withEvent:"), sel("ccTouchBegan:withEvent:"),
                                         kCCTouchSelectorBeganBit};
    handlerHelperData_[kCCTouchMoved] = {sel("ccTouchesMoved:withEvent:"), sel("ccTouchMoved:withEvent:"),
                                         kCCTouchSelectorMovedBit};
    handlerHelperData_[kCCTouchEnded] = {sel("ccTouchesEnded:withEvent:"), sel("ccTouchEnded:withEvent:"),
                                         kCCTouchSelectorEndedBit};
    handlerHelperData_[kCCTouchCancelled] = {sel("ccTouchesCancelled:withEvent:"),
                                             sel("ccTouchCancelled:withEvent:"), kCCTouchSelectorCancelledBit};
    return true;
}

// Keeps the array sorted by priority by counting the lower ones and inserting after them. Among
// equals the newest goes first: with 0, 0 and 5 present, a new 0 lands at index 0 and a new 3 at
// index 2. The same delegate may not be in one array twice.
template <class H>
void CCTouchDispatcher::forceAddHandler(H* handler, std::vector<Ref<H>>& array) {
    std::size_t index = 0;
    for (const auto& h : array) {
        NSAssert(h->delegate() != handler->delegate(), "Delegate already added to touch dispatcher.");
        if (h->priority() < handler->priority()) ++index;
    }
    array.insert(array.begin() + static_cast<std::ptrdiff_t>(index), Ref<H>(handler));
}

void CCTouchDispatcher::addTargetedDelegate(NSObject* delegate, int priority, bool swallowsTouches) {
    NSAssert(dynamic_cast<CCTargetedTouchDelegate*>(delegate) != nullptr || delegate == nullptr,
             "A targeted touch delegate must implement ccTouchBegan:withEvent:");
    CCTargetedTouchHandler* handler = CCTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches);
    // A handler added during an event is only queued and first hears of touches in a later event.
    if (locked_)
        pending_.push_back({handler, nullptr});
    else
        forceAddHandler(handler, targetedHandlers_);
}

void CCTouchDispatcher::addStandardDelegate(NSObject* delegate, int priority) {
    NSAssert(dynamic_cast<CCStandardTouchDelegate*>(delegate) != nullptr || delegate == nullptr,
             "A standard touch delegate must implement the standard touch protocol");
    CCStandardTouchHandler* handler = CCStandardTouchHandler::handlerWithDelegate(delegate, priority);
    if (locked_)
        pending_.push_back({handler, nullptr});
    else
        forceAddHandler(handler, standardHandlers_);
}

void CCTouchDispatcher::forceRemoveDelegate(NSObject* delegate) {
    // The first of each kind: a delegate registered in both arrays leaves both.
    for (auto it = targetedHandlers_.begin(); it != targetedHandlers_.end(); ++it)
        if ((*it)->delegate() == delegate) {
            targetedHandlers_.erase(it);
            break;
        }
    for (auto it = standardHandlers_.begin(); it != standardHandlers_.end(); ++it)
        if ((*it)->delegate() == delegate) {
            standardHandlers_.erase(it);
            break;
        }
}

void CCTouchDispatcher::removeDelegate(NSObject* delegate) {
    // A queued entry with no handler, no delegate and no removeAll would be taken for an add in
    // applyPendingChanges.
    if (!delegate) return;
    if (locked_)
        pending_.push_back({nullptr, delegate});
    else
        forceRemoveDelegate(delegate);
}

void CCTouchDispatcher::forceRemoveAllDelegates() {
    standardHandlers_.clear();
    targetedHandlers_.clear();
}

void CCTouchDispatcher::removeAllDelegates() {
    if (locked_)
        pending_.push_back({nullptr, nullptr, true});
    else
        forceRemoveAllDelegates();
}

void CCTouchDispatcher::setPriority(int, NSObject*) {
    NSAssert(false, "Set priority no implemented yet. Don't forget to report this bug!");
}

void CCTouchDispatcher::touches(UITouchSet* touches, UIEvent* event, unsigned idx) {
    NSAssert(idx < 4, "Invalid idx value");
    locked_ = true;
    // Handlers may be removed (and released) during the walk: keep them alive.
    std::vector<Ref<CCTargetedTouchHandler>> targeted = targetedHandlers_;
    // The walk uses these copies and removals are queued, so a delegate removed during an event
    // can still be called for the rest of it.
    std::vector<Ref<CCStandardTouchHandler>> standard = standardHandlers_;
    // The set needs cutting down only if a targeted handler may swallow a touch that standard
    // handlers would otherwise get; in other cases the caller's set is used as it is.
    bool needsMutableSet = !targeted.empty() && !standard.empty();
    Ref<UITouchSet> working = touches;
    if (needsMutableSet) working = Ref<UITouchSet>::adopt(static_cast<UITouchSet*>(touches->mutableCopy()));
    const ccTouchHandlerHelperData& helper = handlerHelperData_[idx];

    try {
        if (!targeted.empty()) {
            for (UITouch* touch : touches->allObjects()) {
                for (const auto& handler : targeted) {
                    bool claimed = false;
                    auto* delegate = dynamic_cast<CCTargetedTouchDelegate*>(handler->delegate());
                    if (idx == kCCTouchBegan) {
                        claimed = delegate->ccTouchBegan(touch, event);
                        // Remembered per handler: moves, ends and cancels go only to targeted
                        // handlers that claimed the touch when it began.
                        if (claimed) handler->claimedTouches()->addObject(touch);
                    } else if (handler->claimedTouches()->containsObject(touch)) {
                        // Counts as claimed even if the delegate lacks this method, so a
                        // swallowing handler still keeps the touch from those after it.
                        claimed = true;
                        if (handler->enabledSelectors() & helper.type) {
                            switch (idx) {
                                case kCCTouchMoved: delegate->ccTouchMoved(touch, event); break;
                                case kCCTouchEnded: delegate->ccTouchEnded(touch, event); break;
                                default: delegate->ccTouchCancelled(touch, event); break;
                            }
                        }
                        // An ended or cancelled touch is forgotten whether or not the delegate
                        // implements the method.
                        if (helper.type & (kCCTouchSelectorCancelledBit | kCCTouchSelectorEndedBit))
                            handler->claimedTouches()->removeObject(touch);
                    }
                    // Of three touches, one claimed by a swallowing handler is hidden from the
                    // later targeted handlers, and the standard ones receive a set of two.
                    if (claimed && handler->swallowsTouches()) {
                        if (needsMutableSet) working->removeObject(touch);
                        break;
                    }
                }
            }
        }
        if (!standard.empty() && working->count() > 0) {
            for (const auto& handler : standard) {
                if (!(handler->enabledSelectors() & helper.type)) continue;
                auto* delegate = dynamic_cast<CCStandardTouchDelegate*>(handler->delegate());
                switch (idx) {
                    case kCCTouchBegan: delegate->ccTouchesBegan(working, event); break;
                    case kCCTouchMoved: delegate->ccTouchesMoved(working, event); break;
                    case kCCTouchEnded: delegate->ccTouchesEnded(working, event); break;
                    default: delegate->ccTouchesCancelled(working, event); break;
                }
            }
        }
    } catch (...) {
        // Without this a throwing delegate would leave adds and removals queueing until a later
        // event ended normally.
        locked_ = false;
        throw;
    }
    locked_ = false;

    applyPendingChanges();
}

void CCTouchDispatcher::applyPendingChanges() {
    // In the order asked: a delegate added and then removed during one event
    // ends removed, one removed and then added again ends registered.
    std::vector<PendingChange> queued = std::move(pending_);
    // The standard leaves a moved-from vector's contents unspecified; clearing makes the queue
    // empty for new requests.
    pending_.clear();
    for (PendingChange& change : queued) {
        // Tested first, since a removeAll entry carries neither handler nor delegate and would
        // fall through to the last branch.
        if (change.removeAll)
            forceRemoveAllDelegates();
        else if (change.delegate)
            forceRemoveDelegate(change.delegate);
        else if (auto* t = NSCast<CCTargetedTouchHandler>(change.handler.get()))
            forceAddHandler(t, targetedHandlers_);
        else
            forceAddHandler(static_cast<CCStandardTouchHandler*>(change.handler.get()), standardHandlers_);
    }
}

void CCTouchDispatcher::touchesBegan(UITouchSet* t, UIEvent* e) {
    // Events arriving while dispatching is off are dropped, not kept for later; a transition
    // switches it off in initWithDuration and on again in setNewScene or finishAtOnce.
    if (dispatchEvents_) touches(t, e, kCCTouchBegan);
}
void CCTouchDispatcher::touchesMoved(UITouchSet* t, UIEvent* e) {
    if (dispatchEvents_) touches(t, e, kCCTouchMoved);
}
void CCTouchDispatcher::touchesEnded(UITouchSet* t, UIEvent* e) {
    if (dispatchEvents_) touches(t, e, kCCTouchEnded);
}
void CCTouchDispatcher::touchesCancelled(UITouchSet* t, UIEvent* e) {
    if (dispatchEvents_) touches(t, e, kCCTouchCancelled);
}
