#pragma once
// The base of every action that lasts a given time: turns the frame deltas of
// step() into a normalised time t in [0, 1] for update(). The first step of a
// run counts no time (t = 0); the step that reaches the duration gives
// exactly t = 1, after which isDone answers YES.
//
// A subclass provides initWithDuration (or an initialiser calling it first),
// startWithTarget (calling this one first), update(t), and optionally stop,
// reverse and copyWithZone. It does not override step or isDone.
#include "CCAction.h"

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
