#pragma once
// Actions that take no time: they do their whole work in startWithTarget, at
// the moment the action manager or a composite starts them. Run alone they
// act inside runAction and are dropped at the next frame; inside a sequence
// they mark a point in time.
#include <cstdint>
#include <functional>

#include "CCAction.h"
#include "CCSpriteStandIns.h"
#include "Foundation/CGGeometry.h"
#include "Foundation/NSSelector.h"
#include "Foundation/Ref.h"

class CCNode;
struct NSMethod;

class CCActionInstant : public CCFiniteTimeAction {
    NS_CLASS(CCActionInstant, CCFiniteTimeAction)

    static CCActionInstant* action();

    // Duration 0.
    bool init() override;
    bool isDone() const override;
    // Sends itself update(1).
    void step(float dt) override;
    // Nothing.
    void update(float t) override;
    // An autoreleased copy of itself.
    CCActionInstant* reverse() override;
    // A new instance of the receiver's class made with init.
    NSObject* copyWithZone(void* zone) const override;
};

class CCShow : public CCActionInstant {
    NS_CLASS(CCShow, CCActionInstant)

    static CCShow* action();
    void startWithTarget(NSObject* target) override;
    // A CCHide.
    CCActionInstant* reverse() override;
};

class CCHide : public CCActionInstant {
    NS_CLASS(CCHide, CCActionInstant)

    static CCHide* action();
    void startWithTarget(NSObject* target) override;
    // A CCShow.
    CCActionInstant* reverse() override;
};

class CCToggleVisibility : public CCActionInstant {
    NS_CLASS(CCToggleVisibility, CCActionInstant)

    static CCToggleVisibility* action();
    void startWithTarget(NSObject* target) override;
};

// Sets the flip flag of a sprite target.
class CCFlipX : public CCActionInstant {
    NS_CLASS(CCFlipX, CCActionInstant)

    static CCFlipX* actionWithFlipX(bool flip);
    bool initWithFlipX(bool flip);

    void startWithTarget(NSObject* target) override;
    // The opposite flag.
    CCFlipX* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

private:
    bool flipX_ = false;
};

class CCFlipY : public CCActionInstant {
    NS_CLASS(CCFlipY, CCActionInstant)

    static CCFlipY* actionWithFlipY(bool flip);
    bool initWithFlipY(bool flip);

    void startWithTarget(NSObject* target) override;
    CCFlipY* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

private:
    bool flipY_ = false;
};

class CCPlace : public CCActionInstant {
    NS_CLASS(CCPlace, CCActionInstant)

    static CCPlace* actionWithPosition(CGPoint position);
    bool initWithPosition(CGPoint position);

    void startWithTarget(NSObject* target) override;
    NSObject* copyWithZone(void* zone) const override;

private:
    CGPoint position_;
};

// Sends a selector to a callback object (retained) when started. The
// selector is one the callback object's class registers with cls.method.
class CCCallFunc : public CCActionInstant {
    NS_CLASS(CCCallFunc, CCActionInstant)

    static CCCallFunc* actionWithTarget(NSObject* target, SEL selector);
    CCCallFunc();
    ~CCCallFunc() override;
    virtual bool initWithTarget(NSObject* target, SEL selector);

    NSObject* targetCallback() const { return targetCallback_.get(); }
    void setTargetCallback(NSObject* target) { targetCallback_ = target; }
    SEL selector() const { return selector_; }

    // "<Class = ADDRESS | Tag = tag | target = CallbackClass | selector = name>".
    std::string description() const override;

    void startWithTarget(NSObject* target) override;
    // The call itself; may be sent directly. Here: the selector without arguments.
    virtual void execute();
    NSObject* copyWithZone(void* zone) const override;

protected:
    Ref<NSObject> targetCallback_;
    SEL selector_ = nullptr;
};

// The selector receives the node the action runs on.
class CCCallFuncN : public CCCallFunc {
    NS_CLASS(CCCallFuncN, CCCallFunc)

    static CCCallFuncN* actionWithTarget(NSObject* target, SEL selector);
    void execute() override;
};

// The selector receives the node and an untyped data pointer (not owned).
// The method is looked up once, at initialisation; it is registered with two
// parameters, the node and the data as an integer (std::intptr_t), since a
// message argument carries no raw pointers.
class CCCallFuncND : public CCCallFuncN {
    NS_CLASS(CCCallFuncND, CCCallFuncN)

    static CCCallFuncND* actionWithTarget(NSObject* target, SEL selector, void* data);
    bool initWithTarget(NSObject* target, SEL selector, void* data);

    void* data() const { return data_; }
    // The method found for the selector, or nullptr when the class has none
    // (execute then raises as an unrecognised selector does).
    const NSMethod* callbackMethod() const { return callbackMethod_; }

    void execute() override;
    NSObject* copyWithZone(void* zone) const override;

private:
    using CCCallFuncN::initWithTarget;
    void* data_ = nullptr;
    const NSMethod* callbackMethod_ = nullptr;
};

// The selector receives a stored object (retained).
class CCCallFuncO : public CCCallFunc {
    NS_CLASS(CCCallFuncO, CCCallFunc)

    static CCCallFuncO* actionWithTarget(NSObject* target, SEL selector, NSObject* object);
    bool initWithTarget(NSObject* target, SEL selector, NSObject* object);

    NSObject* object() const { return object_.get(); }
    void setObject(NSObject* object) { object_ = object; }

    void execute() override;
    NSObject* copyWithZone(void* zone) const override;

private:
    using CCCallFunc::initWithTarget;
    Ref<NSObject> object_;
};

// Calls a function without arguments when started.
class CCCallBlock : public CCActionInstant {
    NS_CLASS(CCCallBlock, CCActionInstant)

    static CCCallBlock* actionWithBlock(std::function<void()> block);
    bool initWithBlock(std::function<void()> block);

    void startWithTarget(NSObject* target) override;
    virtual void execute();
    NSObject* copyWithZone(void* zone) const override;

private:
    std::function<void()> block_;
};

// Calls a function with the node the action runs on.
class CCCallBlockN : public CCActionInstant {
    NS_CLASS(CCCallBlockN, CCActionInstant)

    static CCCallBlockN* actionWithBlock(std::function<void(CCNode*)> block);
    bool initWithBlock(std::function<void(CCNode*)> block);

    void startWithTarget(NSObject* target) override;
    virtual void execute();
    NSObject* copyWithZone(void* zone) const override;

private:
    std::function<void(CCNode*)> block_;
};
