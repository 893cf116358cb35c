#pragma once
// The base of every action that lasts a given time: turns the frame deltas of
// step() into a normalised time t in [0, 1] for update(). The first step of a
// run counts no time (t = 0); the step that reaches the duration gives
// exactly t = 1, after which isDone answers YES.
//
// A subclass provides initWithDuration (or an initialiser calling it first),
// startWithTarget (calling this one first), update(t), and optionally stop,
// reverse and copyWithZone. It does not override step or isDone.
//
// Also here: the composites (sequence, spawn, repeat, delay, reverse time),
// which drive their inner actions through update() only, and the property
// actions that change one property of their target node over time.
#include <type_traits>

#include "CCAction.h"
#include "Foundation/CGGeometry.h"
#include "ccTypes.h"

class CCAnimation;
class CCSpriteFrame;
class NSArray;

class CCActionInterval : public CCFiniteTimeAction {
    NS_CLASS(CCActionInterval, CCFiniteTimeAction)

    static CCActionInterval* actionWithDuration(float duration);

    // Refused: asserts "IntervalActionInit: Init not supported. Use InitWithDuration".
    bool init() override;
    // A duration of exactly 0 becomes FLT_EPSILON, so that t never divides by zero.
    virtual bool initWithDuration(float duration);

    // Seconds since the first step of the run.
    float elapsed() const { return elapsed_; }

    void startWithTarget(NSObject* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Asserts "CCIntervalAction: reverse not implemented." unless overridden.
    CCActionInterval* reverse() override;
    // A new instance of the receiver's class with initWithDuration of its duration.
    NSObject* copyWithZone(void* zone) const override;

    // The strength of a grid effect, driven by the amplitude-easing actions.
    // Only grid actions have one: here both raise "IntervalAction (Amplitude)"
    // with "Abstract class needs implementation".
    virtual void setAmplitudeRate(float rate);
    virtual float getAmplitudeRate();

protected:
    float elapsed_ = 0;
    bool firstTick_ = true;
};

// ---------------------------------------------------------------------------
// Composites

// One action after the other. The first takes the share split_ of the time;
// each inner action is started when its share begins and gets its final
// update(1) and stop when the sequence moves past it, even when one frame
// jumps over its whole share.
class CCSequence : public CCActionInterval {
    NS_CLASS(CCSequence, CCActionInterval)

    static CCSequence* actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
    // Pairs nest from the left: actions(p, q, r) is the sequence of
    // (the sequence of p and q) and r. A single action is answered itself.
    static CCFiniteTimeAction* actions(CCFiniteTimeAction* one) { return one; }
    template <class... Rest>
        requires(std::is_convertible_v<Rest, CCFiniteTimeAction*> && ...)
    static CCSequence* actions(CCFiniteTimeAction* one, CCFiniteTimeAction* two, Rest... rest) {
        CCSequence* pair = actionOne(one, two);
        if constexpr (sizeof...(rest) == 0) {
            return pair;
        } else {
            return actions(pair, rest...);
        }
    }
    // The same nesting over an array of at least one action.
    static CCFiniteTimeAction* actionsWithArray(const NSArray* actions);

    // Asserts "Sequence: arguments must be non-nil" and, for each argument,
    // "Sequence: re-init using the same parameters is not supported".
    bool initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);

    CCFiniteTimeAction* actionAt(int index) const { return actions_[index].get(); }

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    // Stops both inner actions, also one that never started.
    void stop() override;
    // The reversed second action, then the reversed first.
    CCSequence* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

private:
    Ref<CCFiniteTimeAction> actions_[2];
    float split_ = 0;
    int last_ = -1;
};

// Two actions at once. The shorter one is padded with a delay, so the spawn
// lasts as long as the longer one.
class CCSpawn : public CCActionInterval {
    NS_CLASS(CCSpawn, CCActionInterval)

    static CCSpawn* actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
    static CCFiniteTimeAction* actions(CCFiniteTimeAction* one) { return one; }
    template <class... Rest>
        requires(std::is_convertible_v<Rest, CCFiniteTimeAction*> && ...)
    static CCSpawn* actions(CCFiniteTimeAction* one, CCFiniteTimeAction* two, Rest... rest) {
        CCSpawn* pair = actionOne(one, two);
        if constexpr (sizeof...(rest) == 0) {
            return pair;
        } else {
            return actions(pair, rest...);
        }
    }
    static CCFiniteTimeAction* actionsWithArray(const NSArray* actions);

    // Asserts "Spawn: arguments must be non-nil" and, for each argument,
    // "Spawn: reinit using same parameters is not supported".
    bool initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);

    // The stored actions (the shorter one inside its padding sequence).
    CCFiniteTimeAction* one() const { return one_.get(); }
    CCFiniteTimeAction* two() const { return two_.get(); }

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    void stop() override;
    CCSpawn* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

private:
    Ref<CCFiniteTimeAction> one_;
    Ref<CCFiniteTimeAction> two_;
};

// An action a number of times. Done when the count is reached, not when the
// time is up; an update counts every run boundary it crosses.
class CCRepeat : public CCActionInterval {
    NS_CLASS(CCRepeat, CCActionInterval)

    static CCRepeat* actionWithAction(CCFiniteTimeAction* action, unsigned times);
    bool initWithAction(CCFiniteTimeAction* action, unsigned times);

    CCFiniteTimeAction* innerAction() const { return innerAction_.get(); }
    void setInnerAction(CCFiniteTimeAction* action) { innerAction_ = action; }
    unsigned times() const { return times_; }
    // Runs finished so far.
    unsigned total() const { return total_; }

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    bool isDone() const override;
    void stop() override;
    CCRepeat* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

private:
    unsigned times_ = 0;
    unsigned total_ = 0;
    Ref<CCFiniteTimeAction> innerAction_;
};

// Nothing for a while.
class CCDelayTime : public CCActionInterval {
    NS_CLASS(CCDelayTime, CCActionInterval)

    static CCDelayTime* actionWithDuration(float duration);

    void update(float t) override;
    CCDelayTime* reverse() override;
};

// Another action backwards: its update gets 1 - t.
class CCReverseTime : public CCActionInterval {
    NS_CLASS(CCReverseTime, CCActionInterval)

    static CCReverseTime* actionWithAction(CCFiniteTimeAction* action);
    // Asserts "CCReverseTime: action should not be nil" and
    // "CCReverseTime: re-init doesn't support using the same arguments".
    bool initWithAction(CCFiniteTimeAction* action);

    CCFiniteTimeAction* innerAction() const { return other_.get(); }

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    void stop() override;
    // A copy of the inner action. An instant inner action, which ignores time,
    // comes back wrapped in a reverse time of its copy, which acts the same.
    CCActionInterval* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

private:
    Ref<CCFiniteTimeAction> other_;
};

// ---------------------------------------------------------------------------
// Rotation (degrees, clockwise)

// Turns to an angle the shorter way round: exactly 180 degrees turns positive.
class CCRotateTo : public CCActionInterval {
    NS_CLASS(CCRotateTo, CCActionInterval)

    static CCRotateTo* actionWithDuration(float duration, float angle);
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, float angle);

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;

protected:
    float dstAngle_ = 0;
    float startAngle_ = 0;
    float diffAngle_ = 0;
};

class CCRotateBy : public CCActionInterval {
    NS_CLASS(CCRotateBy, CCActionInterval)

    static CCRotateBy* actionWithDuration(float duration, float angle);
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, float angle);

    float angle() const { return angle_; }

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    CCRotateBy* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

protected:
    float angle_ = 0;
    float startAngle_ = 0;
};

// ---------------------------------------------------------------------------
// Position (points)

class CCMoveTo : public CCActionInterval {
    NS_CLASS(CCMoveTo, CCActionInterval)

    static CCMoveTo* actionWithDuration(float duration, CGPoint position);
    using CCActionInterval::initWithDuration;
    // The end position (CCMoveBy: the offset).
    virtual bool initWithDuration(float duration, CGPoint position);

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;

protected:
    CGPoint endPosition_;
    CGPoint startPosition_;
    CGPoint delta_;
};

class CCMoveBy : public CCMoveTo {
    NS_CLASS(CCMoveBy, CCMoveTo)

    static CCMoveBy* actionWithDuration(float duration, CGPoint offset);
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, CGPoint offset) override;

    CGPoint delta() const { return delta_; }

    // The offset stays as given.
    void startWithTarget(NSObject* target) override;
    CCMoveBy* reverse() override;
    NSObject* copyWithZone(void* zone) const override;
};

// Parabolic jumps of a given height above the straight line to an offset.
class CCJumpBy : public CCActionInterval {
    NS_CLASS(CCJumpBy, CCActionInterval)

    static CCJumpBy* actionWithDuration(float duration, CGPoint position, float height, int jumps);
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, CGPoint position, float height, int jumps);

    // The parameter as given: the offset (CCJumpTo: the absolute end).
    CGPoint position() const { return delta_; }
    float height() const { return height_; }
    int jumps() const { return jumps_; }

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    // Same class, negated parameter, same height and jumps.
    CCJumpBy* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

protected:
    CGPoint startPosition_;
    CGPoint delta_;
    float height_ = 0;
    int jumps_ = 0;
    // The offset of the current run, worked out at each start, so that the
    // parameter survives a restart.
    CGPoint runDelta_;
};

// Jumps to an absolute end point.
class CCJumpTo : public CCJumpBy {
    NS_CLASS(CCJumpTo, CCJumpBy)

    static CCJumpTo* actionWithDuration(float duration, CGPoint position, float height, int jumps);

    void startWithTarget(NSObject* target) override;
};

// A cubic Bézier curve: the end point and two control points.
struct ccBezierConfig {
    CGPoint endPosition;
    CGPoint controlPoint_1;
    CGPoint controlPoint_2;
};

// Along a curve given relative to the start position.
class CCBezierBy : public CCActionInterval {
    NS_CLASS(CCBezierBy, CCActionInterval)

    static CCBezierBy* actionWithDuration(float duration, ccBezierConfig config);
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, ccBezierConfig config);

    // The parameter as given (CCBezierTo: absolute points).
    ccBezierConfig config() const { return config_; }

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    // Same class with the mirrored curve: end -end, control points 2 - end and 1 - end.
    CCBezierBy* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

protected:
    ccBezierConfig config_;
    CGPoint startPosition_;
    // The curve of the current run relative to its start, worked out at each
    // start, so that the parameter survives a restart.
    ccBezierConfig runConfig_;
};

// Along a curve given in absolute points.
class CCBezierTo : public CCBezierBy {
    NS_CLASS(CCBezierTo, CCBezierBy)

    static CCBezierTo* actionWithDuration(float duration, ccBezierConfig config);

    void startWithTarget(NSObject* target) override;
};

// ---------------------------------------------------------------------------
// Scale

class CCScaleTo : public CCActionInterval {
    NS_CLASS(CCScaleTo, CCActionInterval)

    static CCScaleTo* actionWithDuration(float duration, float scale);
    static CCScaleTo* actionWithDuration(float duration, float scaleX, float scaleY);
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, float scale);
    bool initWithDuration(float duration, float scaleX, float scaleY);

    float endScaleX() const { return endScaleX_; }
    float endScaleY() const { return endScaleY_; }

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;

protected:
    float startScaleX_ = 0;
    float startScaleY_ = 0;
    float endScaleX_ = 0;
    float endScaleY_ = 0;
    float deltaX_ = 0;
    float deltaY_ = 0;
};

// The end values are factors of the start scale.
class CCScaleBy : public CCScaleTo {
    NS_CLASS(CCScaleBy, CCScaleTo)

    static CCScaleBy* actionWithDuration(float duration, float scale);
    static CCScaleBy* actionWithDuration(float duration, float scaleX, float scaleY);

    void startWithTarget(NSObject* target) override;
    // Same class with the reciprocal factors.
    CCScaleBy* reverse() override;
};

// ---------------------------------------------------------------------------
// Visibility, opacity, colour

// Visible in the second half of each of `blinks` equal slices; the final
// update (t = 1) shows the node, alone or in a composite, at any step size.
class CCBlink : public CCActionInterval {
    NS_CLASS(CCBlink, CCActionInterval)

    static CCBlink* actionWithDuration(float duration, unsigned blinks);
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, unsigned blinks);

    void update(float t) override;
    CCBlink* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

private:
    unsigned times_ = 0;
};

// Opacity 0 to 255 on a CCRGBAProtocol target.
class CCFadeIn : public CCActionInterval {
    NS_CLASS(CCFadeIn, CCActionInterval)

    static CCFadeIn* actionWithDuration(float duration);

    void update(float t) override;
    // A CCFadeOut of the same duration.
    CCActionInterval* reverse() override;
};

// Opacity 255 to 0.
class CCFadeOut : public CCActionInterval {
    NS_CLASS(CCFadeOut, CCActionInterval)

    static CCFadeOut* actionWithDuration(float duration);

    void update(float t) override;
    // A CCFadeIn of the same duration.
    CCActionInterval* reverse() override;
};

class CCFadeTo : public CCActionInterval {
    NS_CLASS(CCFadeTo, CCActionInterval)

    static CCFadeTo* actionWithDuration(float duration, GLubyte opacity);
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, GLubyte opacity);

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;

private:
    GLubyte toOpacity_ = 0;
    GLubyte fromOpacity_ = 0;
};

// Channels are truncated to integers and stored as bytes without clamping.
class CCTintTo : public CCActionInterval {
    NS_CLASS(CCTintTo, CCActionInterval)

    static CCTintTo* actionWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue);
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue);

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;

private:
    ccColor3B to_;
    ccColor3B from_;
};

class CCTintBy : public CCActionInterval {
    NS_CLASS(CCTintBy, CCActionInterval)

    static CCTintBy* actionWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue);
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue);

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    // A CCTintBy with the deltas negated.
    CCTintBy* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

private:
    GLshort deltaR_ = 0, deltaG_ = 0, deltaB_ = 0;
    GLshort fromR_ = 0, fromG_ = 0, fromB_ = 0;
};

// ---------------------------------------------------------------------------
// Frames

// Shows the frames of an animation on a sprite, each for an equal share of
// the duration; optionally puts the frame shown before back at stop.
class CCAnimate : public CCActionInterval {
    NS_CLASS(CCAnimate, CCActionInterval)

    // Restores the original frame.
    static CCAnimate* actionWithAnimation(CCAnimation* animation);
    static CCAnimate* actionWithAnimation(CCAnimation* animation, bool restoreOriginalFrame);
    static CCAnimate* actionWithDuration(float duration, CCAnimation* animation, bool restoreOriginalFrame);

    CCAnimate();
    ~CCAnimate() override;
    using CCActionInterval::initWithDuration;
    // Duration = frames × delay. Asserts "Animate: argument Animation must be non-nil".
    bool initWithAnimation(CCAnimation* animation);
    bool initWithAnimation(CCAnimation* animation, bool restoreOriginalFrame);
    bool initWithDuration(float duration, CCAnimation* animation, bool restoreOriginalFrame);

    CCAnimation* animation() const;
    void setAnimation(CCAnimation* animation);
    bool restoreOriginalFrame() const { return restoreOriginalFrame_; }

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    void stop() override;
    // The frames in reverse order, same duration, delay and flag.
    CCAnimate* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

private:
    Ref<CCAnimation> animation_;
    Ref<CCSpriteFrame> origFrame_;
    bool restoreOriginalFrame_ = false;
};
