/*
 * Applies one-shot effects to a target: visibility, flip or position changes, and callbacks
 * through a selector or a stored function. Each startWithTarget override runs the base version
 * first and then acts on target_, so the order of those two steps matters. The callback classes
 * put the call itself in execute, which lets a variant change what is passed without touching the
 * start logic. Copies are made by running the class's own initialiser on a fresh instance of the
 * receiver's class, so a class that adds fields also supplies its own copyWithZone.
 */
#include "CCActionInstant.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "CCNode.h"
#include "CCSprite.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSStringFormat.h"

namespace {

// Gives nullptr when the target is null or is not a CCNode, so callers that dereference the result
// must test it.
inline CCNode* instantTargetNode(NSObject* target) { return dynamic_cast<CCNode*>(target); }

}  // namespace

// ---------------------------------------------------------------------------
// CCActionInstant

NS_IMPLEMENT_CLASS(CCActionInstant, CCFiniteTimeAction)

CCActionInstant* CCActionInstant::action() { return NSCreate<CCActionInstant>(); }

bool CCActionInstant::init() {
    if (!CCFiniteTimeAction::init()) return false;
    duration_ = 0;
    return true;
}

// True even before the action has started, since there is no elapsed time to wait for.
bool CCActionInstant::isDone() const { return true; }

// The frame time is ignored and the action reports full progress, 1, at once. With the empty
// update below, stepping repeats none of the work done at start.
void CCActionInstant::step(float) { update(1); }

void CCActionInstant::update(float) {}

// Subclasses that don't override this reverse to a plain copy: a reversed CCPlace sets the same
// position again rather than going back to the earlier one. The downcast holds because
// copyWithZone builds the receiver's own class.
CCActionInstant* CCActionInstant::reverse() { return NSAutorelease(static_cast<CCActionInstant*>(copy())); }

// Carries over no fields. That is enough for the show, hide and toggle actions, but a subclass
// with state would come out with its default values unless it overrides this.
NSObject* CCActionInstant::copyWithZone(void*) const {
    return NSMakeSameClass(this, [](CCActionInstant* a) { return a->init(); });
}

// ---------------------------------------------------------------------------
// Visibility

NS_IMPLEMENT_CLASS(CCShow, CCActionInstant)

CCShow* CCShow::action() { return NSCreate<CCShow>(); }

void CCShow::startWithTarget(NSObject* target) {
    CCActionInstant::startWithTarget(target);
    NSSend(instantTargetNode(target_), &CCNode::setVisible, true);
}

// The earlier state is not remembered: a node that was already visible before the show is still
// hidden by the reverse.
CCActionInstant* CCShow::reverse() { return CCHide::action(); }

NS_IMPLEMENT_CLASS(CCHide, CCActionInstant)

CCHide* CCHide::action() { return NSCreate<CCHide>(); }

void CCHide::startWithTarget(NSObject* target) {
    CCActionInstant::startWithTarget(target);
    NSSend(instantTargetNode(target_), &CCNode::setVisible, false);
}

CCActionInstant* CCHide::reverse() { return CCShow::action(); }

NS_IMPLEMENT_CLASS(CCToggleVisibility, CCActionInstant)

CCToggleVisibility* CCToggleVisibility::action() { return NSCreate<CCToggleVisibility>(); }

void CCToggleVisibility::startWithTarget(NSObject* target) {
    CCActionInstant::startWithTarget(target);
    // The explicit null test is needed because the new value is read from the node itself before
    // it is set.
    if (CCNode* node = instantTargetNode(target_)) node->setVisible(!node->visible());
}

// ---------------------------------------------------------------------------
// Flips

NS_IMPLEMENT_CLASS(CCFlipX, CCActionInstant)

CCFlipX* CCFlipX::actionWithFlipX(bool flip) {
    return NSMakeAutoreleased<CCFlipX>([&](CCFlipX* a) { return a->initWithFlipX(flip); });
}

bool CCFlipX::initWithFlipX(bool flip) {
    if (!CCActionInstant::init()) return false;
    flipX_ = flip;
    return true;
}

void CCFlipX::startWithTarget(NSObject* target) {
    CCActionInstant::startWithTarget(target);
    // Only a CCSprite matches the cast; a plain CCNode target yields nullptr here.
    NSSend(dynamic_cast<CCSprite*>(target_), &CCSprite::setFlipX, flipX_);
}

// Inverts the stored flag, not the sprite's state. After a flip to true, the reverse sets false
// even if the sprite was already flipped beforehand.
CCFlipX* CCFlipX::reverse() { return actionWithFlipX(!flipX_); }

NSObject* CCFlipX::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCFlipX* a) { return a->initWithFlipX(flipX_); });
}

NS_IMPLEMENT_CLASS(CCFlipY, CCActionInstant)

CCFlipY* CCFlipY::actionWithFlipY(bool flip) {
    return NSMakeAutoreleased<CCFlipY>([&](CCFlipY* a) { return a->initWithFlipY(flip); });
}

bool CCFlipY::initWithFlipY(bool flip) {
    if (!CCActionInstant::init()) return false;
    flipY_ = flip;
    return true;
}

void CCFlipY::startWithTarget(NSObject* target) {
    CCActionInstant::startWithTarget(target);
    NSSend(dynamic_cast<CCSprite*>(target_), &CCSprite::setFlipY, flipY_);
}

CCFlipY* CCFlipY::reverse() { return actionWithFlipY(!flipY_); }

NSObject* CCFlipY::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCFlipY* a) { return a->initWithFlipY(flipY_); });
}

// ---------------------------------------------------------------------------
// CCPlace

NS_IMPLEMENT_CLASS(CCPlace, CCActionInstant)

CCPlace* CCPlace::actionWithPosition(CGPoint position) {
    return NSMakeAutoreleased<CCPlace>([&](CCPlace* a) { return a->initWithPosition(position); });
}

bool CCPlace::initWithPosition(CGPoint position) {
    if (!CCActionInstant::init()) return false;
    position_ = position;
    return true;
}

void CCPlace::startWithTarget(NSObject* target) {
    CCActionInstant::startWithTarget(target);
    NSSend(instantTargetNode(target_), &CCNode::setPosition, position_);
}

NSObject* CCPlace::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCPlace* a) { return a->initWithPosition(position_); });
}

// ---------------------------------------------------------------------------
// CCCallFunc and its kin

NS_IMPLEMENT_CLASS(CCCallFunc, CCActionInstant)

CCCallFunc::CCCallFunc() = default;
CCCallFunc::~CCCallFunc() = default;

CCCallFunc* CCCallFunc::actionWithTarget(NSObject* target, SEL selector) {
    return NSMakeAutoreleased<CCCallFunc>([&](CCCallFunc* a) { return a->initWithTarget(target, selector); });
}

bool CCCallFunc::initWithTarget(NSObject* target, SEL selector) {
    if (!CCActionInstant::init()) return false;
    targetCallback_ = target;
    selector_ = selector;
    return true;
}

std::string CCCallFunc::description() const {
    return NSFormat("<%s = %08X | Tag = %i | target = %s | selector = %s>", className(),
                    reinterpret_cast<uintptr_t>(this), tag_,
                    targetCallback_ ? targetCallback_->className() : std::string("(null)"),
                    NSStringFromSelector(selector_));
}

void CCCallFunc::startWithTarget(NSObject* target) {
    CCActionInstant::startWithTarget(target);
    // Virtual call, so CCCallFuncN, CCCallFuncND and CCCallFuncO inherit this start and send their
    // own arguments. It must follow the base call, because the node variants read target_.
    execute();
}

void CCCallFunc::execute() {
    if (targetCallback_) targetCallback_->performSelector(selector_);
}

NSObject* CCCallFunc::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCCallFunc* a) { return a->initWithTarget(targetCallback_, selector_); });
}

// Adds no state, so the inherited initialiser and copyWithZone suffice; the copy is still a
// CCCallFuncN because it takes the receiver's class.
NS_IMPLEMENT_CLASS(CCCallFuncN, CCCallFunc)

CCCallFuncN* CCCallFuncN::actionWithTarget(NSObject* target, SEL selector) {
    return NSMakeAutoreleased<CCCallFuncN>([&](CCCallFuncN* a) { return a->initWithTarget(target, selector); });
}

void CCCallFuncN::execute() {
    if (targetCallback_) targetCallback_->performSelector(selector_, NSArg(target_));
}

NS_IMPLEMENT_CLASS(CCCallFuncND, CCCallFuncN)

CCCallFuncND* CCCallFuncND::actionWithTarget(NSObject* target, SEL selector, void* data) {
    return NSMakeAutoreleased<CCCallFuncND>(
        [&](CCCallFuncND* a) { return a->initWithTarget(target, selector, data); });
}

bool CCCallFuncND::initWithTarget(NSObject* target, SEL selector, void* data) {
    if (!CCCallFuncN::initWithTarget(target, selector)) return false;
    data_ = data;
    // Must come after the base initialiser, which sets both targetCallback_ and selector_ used in
    // this lookup. A null callback leaves no method, and execute then returns before looking at
    // it.
    callbackMethod_ = targetCallback_ ? targetCallback_->getClass()->lookup(selector_) : nullptr;
    return true;
}

void CCCallFuncND::execute() {
    if (!targetCallback_) return;
    const NSArg node(target_);
    // The callback gets the pointer back by casting this integer to std::intptr_t and then to the
    // pointer type.
    const NSArg data(static_cast<int64_t>(reinterpret_cast<std::intptr_t>(data_)));
    if (!callbackMethod_) {
        // Raises as for any selector the class does not have.
        targetCallback_->performSelector(selector_, node, data);
        // Keeps the null callbackMethod_ from being dereferenced below.
        return;
    }
    // One slot per parameter the method reads; those beyond the two given are nil.
    std::vector<NSArg> args(std::max(2u, callbackMethod_->argumentCount));
    // The minimum of two slots keeps these writes in bounds: a method with 0 or 1 parameters still
    // gets 2 slots, while one with 4 gets 4, the last two left at their default.
    args[0] = node;
    args[1] = data;
    callbackMethod_->imp(targetCallback_.get(), args.data());
}

// Passing through the initialiser repeats the method lookup for the copy. The data pointer itself
// is shared, so what it points to must outlive both actions.
NSObject* CCCallFuncND::copyWithZone(void*) const {
    return NSMakeSameClass(this,
                         [&](CCCallFuncND* a) { return a->initWithTarget(targetCallback_, selector_, data_); });
}

NS_IMPLEMENT_CLASS(CCCallFuncO, CCCallFunc)

CCCallFuncO* CCCallFuncO::actionWithTarget(NSObject* target, SEL selector, NSObject* object) {
    return NSMakeAutoreleased<CCCallFuncO>(
        [&](CCCallFuncO* a) { return a->initWithTarget(target, selector, object); });
}

bool CCCallFuncO::initWithTarget(NSObject* target, SEL selector, NSObject* object) {
    if (!CCCallFunc::initWithTarget(target, selector)) return false;
    object_ = object;
    return true;
}

void CCCallFuncO::execute() {
    if (targetCallback_) targetCallback_->performSelector(selector_, NSArg(object_.get()));
}

// The copy refers to the same object_, not to a duplicate of it.
NSObject* CCCallFuncO::copyWithZone(void*) const {
    return NSMakeSameClass(this,
                         [&](CCCallFuncO* a) { return a->initWithTarget(targetCallback_, selector_, object_); });
}

// ---------------------------------------------------------------------------
// Blocks

NS_IMPLEMENT_CLASS(CCCallBlock, CCActionInstant)

CCCallBlock* CCCallBlock::actionWithBlock(std::function<void()> block) {
    // The lambda moves from the captured parameter, so it can deliver the block only once.
    return NSMakeAutoreleased<CCCallBlock>([&](CCCallBlock* a) { return a->initWithBlock(std::move(block)); });
}

bool CCCallBlock::initWithBlock(std::function<void()> block) {
    if (!CCActionInstant::init()) return false;
    block_ = std::move(block);
    return true;
}

void CCCallBlock::startWithTarget(NSObject* target) {
    CCActionInstant::startWithTarget(target);
    execute();
}

void CCCallBlock::execute() {
    // Calling an empty std::function throws std::bad_function_call, so an action made without a
    // block does nothing instead.
    if (block_) block_();
}

NSObject* CCCallBlock::copyWithZone(void*) const {
    // The block is copied, not moved, so the original stays usable. State captured by value is
    // duplicated, while captured pointers and references still lead to the same objects.
    return NSMakeSameClass(this, [&](CCCallBlock* a) { return a->initWithBlock(block_); });
}

NS_IMPLEMENT_CLASS(CCCallBlockN, CCActionInstant)

CCCallBlockN* CCCallBlockN::actionWithBlock(std::function<void(CCNode*)> block) {
    return NSMakeAutoreleased<CCCallBlockN>([&](CCCallBlockN* a) { return a->initWithBlock(std::move(block)); });
}

bool CCCallBlockN::initWithBlock(std::function<void(CCNode*)> block) {
    if (!CCActionInstant::init()) return false;
    block_ = std::move(block);
    return true;
}

void CCCallBlockN::startWithTarget(NSObject* target) {
    CCActionInstant::startWithTarget(target);
    execute();
}

void CCCallBlockN::execute() {
    // The block receives nullptr when the target is not a CCNode, so it has to allow for that.
    if (block_) block_(instantTargetNode(target_));
}

NSObject* CCCallBlockN::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCCallBlockN* a) { return a->initWithBlock(block_); });
}
