#pragma once
// Ease actions wrap another timed action and bend its time: same duration,
// the inner action starts and stops with the wrapper, and each update(t)
// passes it f(t). Back and elastic curves leave [0, 1] on the way;
// CCEaseExponentialIn ends at 0.999 and CCEaseExponentialInOut runs from
// 2^-11 to 1 - 2^-11. All arithmetic is single precision.
#include "CCActionInterval.h"

class CCActionEase : public CCActionInterval {
    NS_CLASS(CCActionEase, CCActionInterval)

    static CCActionEase* actionWithAction(CCActionInterval* action);
    CCActionEase();
    ~CCActionEase() override;
    using CCActionInterval::initWithDuration;
    // Asserts "Ease: arguments must be non-nil"; takes the inner duration.
    virtual bool initWithAction(CCActionInterval* action);

    CCActionInterval* innerAction() const { return other_.get(); }

    void startWithTarget(NSObject* target) override;
    void stop() override;
    // f(t) = t here.
    void update(float t) override;
    // Same class around the inner action's reverse.
    CCActionEase* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

protected:
    Ref<CCActionInterval> other_;
};

// An ease with a rate (the exponent of the polynomial curves).
class CCEaseRateAction : public CCActionEase {
    NS_CLASS(CCEaseRateAction, CCActionEase)

    static CCEaseRateAction* actionWithAction(CCActionInterval* action, float rate);
    using CCActionEase::initWithAction;
    virtual bool initWithAction(CCActionInterval* action, float rate);

    float rate() const { return rate_; }
    void setRate(float rate) { rate_ = rate; }

    // Same class, rate 1/rate.
    CCEaseRateAction* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

protected:
    float rate_ = 0;
};

// t^rate.
class CCEaseIn : public CCEaseRateAction {
    NS_CLASS(CCEaseIn, CCEaseRateAction)
    static CCEaseIn* actionWithAction(CCActionInterval* action, float rate);
    void update(float t) override;
};

// t^(1/rate).
class CCEaseOut : public CCEaseRateAction {
    NS_CLASS(CCEaseOut, CCEaseRateAction)
    static CCEaseOut* actionWithAction(CCActionInterval* action, float rate);
    void update(float t) override;
};

// Both halves; the second is the first mirrored through (0.5, 0.5), so that
// any positive rate, whole or not, stays on its curve.
class CCEaseInOut : public CCEaseRateAction {
    NS_CLASS(CCEaseInOut, CCEaseRateAction)
    static CCEaseInOut* actionWithAction(CCActionInterval* action, float rate);
    void update(float t) override;
    // Same class, same rate.
    CCEaseInOut* reverse() override;
};

class CCEaseExponentialIn : public CCActionEase {
    NS_CLASS(CCEaseExponentialIn, CCActionEase)
    static CCEaseExponentialIn* actionWithAction(CCActionInterval* action);
    void update(float t) override;
    // A CCEaseExponentialOut.
    CCActionEase* reverse() override;
};

class CCEaseExponentialOut : public CCActionEase {
    NS_CLASS(CCEaseExponentialOut, CCActionEase)
    static CCEaseExponentialOut* actionWithAction(CCActionInterval* action);
    void update(float t) override;
    // A CCEaseExponentialIn.
    CCActionEase* reverse() override;
};

class CCEaseExponentialInOut : public CCActionEase {
    NS_CLASS(CCEaseExponentialInOut, CCActionEase)
    static CCEaseExponentialInOut* actionWithAction(CCActionInterval* action);
    void update(float t) override;
};

class CCEaseSineIn : public CCActionEase {
    NS_CLASS(CCEaseSineIn, CCActionEase)
    static CCEaseSineIn* actionWithAction(CCActionInterval* action);
    void update(float t) override;
    // A CCEaseSineOut.
    CCActionEase* reverse() override;
};

class CCEaseSineOut : public CCActionEase {
    NS_CLASS(CCEaseSineOut, CCActionEase)
    static CCEaseSineOut* actionWithAction(CCActionInterval* action);
    void update(float t) override;
    // A CCEaseSineIn.
    CCActionEase* reverse() override;
};

class CCEaseSineInOut : public CCActionEase {
    NS_CLASS(CCEaseSineInOut, CCActionEase)
    static CCEaseSineInOut* actionWithAction(CCActionInterval* action);
    void update(float t) override;
};

// The elastic curves, with a period (0.3 by default).
class CCEaseElastic : public CCActionEase {
    NS_CLASS(CCEaseElastic, CCActionEase)

    static CCEaseElastic* actionWithAction(CCActionInterval* action);
    static CCEaseElastic* actionWithAction(CCActionInterval* action, float period);
    // Period 0.3.
    bool initWithAction(CCActionInterval* action) override;
    virtual bool initWithAction(CCActionInterval* action, float period);

    float period() const { return period_; }
    void setPeriod(float period) { period_ = period; }

    // Asserts "Override me".
    CCActionEase* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

protected:
    float period_ = 0;
};

class CCEaseElasticIn : public CCEaseElastic {
    NS_CLASS(CCEaseElasticIn, CCEaseElastic)
    static CCEaseElasticIn* actionWithAction(CCActionInterval* action);
    static CCEaseElasticIn* actionWithAction(CCActionInterval* action, float period);
    void update(float t) override;
    // A CCEaseElasticOut with the same period.
    CCActionEase* reverse() override;
};

class CCEaseElasticOut : public CCEaseElastic {
    NS_CLASS(CCEaseElasticOut, CCEaseElastic)
    static CCEaseElasticOut* actionWithAction(CCActionInterval* action);
    static CCEaseElasticOut* actionWithAction(CCActionInterval* action, float period);
    void update(float t) override;
    // A CCEaseElasticIn with the same period.
    CCActionEase* reverse() override;
};

// A period of 0 is replaced by 0.3 × 1.5 at the first update, in the field.
class CCEaseElasticInOut : public CCEaseElastic {
    NS_CLASS(CCEaseElasticInOut, CCEaseElastic)
    static CCEaseElasticInOut* actionWithAction(CCActionInterval* action);
    static CCEaseElasticInOut* actionWithAction(CCActionInterval* action, float period);
    void update(float t) override;
    // Same class, same period.
    CCActionEase* reverse() override;
};

// The bouncing curves.
class CCEaseBounce : public CCActionEase {
    NS_CLASS(CCEaseBounce, CCActionEase)
    static CCEaseBounce* actionWithAction(CCActionInterval* action);
    // Four parabolic arcs touching 1 at 1/2.75, 2/2.75, 2.5/2.75 and 1.
    float bounceTime(float t) const;
};

class CCEaseBounceIn : public CCEaseBounce {
    NS_CLASS(CCEaseBounceIn, CCEaseBounce)
    static CCEaseBounceIn* actionWithAction(CCActionInterval* action);
    void update(float t) override;
    // A CCEaseBounceOut.
    CCActionEase* reverse() override;
};

class CCEaseBounceOut : public CCEaseBounce {
    NS_CLASS(CCEaseBounceOut, CCEaseBounce)
    static CCEaseBounceOut* actionWithAction(CCActionInterval* action);
    void update(float t) override;
    // A CCEaseBounceIn.
    CCActionEase* reverse() override;
};

class CCEaseBounceInOut : public CCEaseBounce {
    NS_CLASS(CCEaseBounceInOut, CCEaseBounce)
    static CCEaseBounceInOut* actionWithAction(CCActionInterval* action);
    void update(float t) override;
};

// Overshoot curves (1.70158, and 1.70158 × 1.525 for in-out).
class CCEaseBackIn : public CCActionEase {
    NS_CLASS(CCEaseBackIn, CCActionEase)
    static CCEaseBackIn* actionWithAction(CCActionInterval* action);
    void update(float t) override;
    // A CCEaseBackOut.
    CCActionEase* reverse() override;
};

class CCEaseBackOut : public CCActionEase {
    NS_CLASS(CCEaseBackOut, CCActionEase)
    static CCEaseBackOut* actionWithAction(CCActionInterval* action);
    void update(float t) override;
    // A CCEaseBackIn.
    CCActionEase* reverse() override;
};

class CCEaseBackInOut : public CCActionEase {
    NS_CLASS(CCEaseBackInOut, CCActionEase)
    static CCEaseBackInOut* actionWithAction(CCActionInterval* action);
    void update(float t) override;
};
