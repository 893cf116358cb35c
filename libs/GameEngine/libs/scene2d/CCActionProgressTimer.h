#pragma once
// Timed actions that drive the percentage of a CCProgressTimer. Values
// outside 0 to 100 are clamped by the timer, not by the actions.
#include "CCActionInterval.h"

// From the timer's percentage at the start (a full timer, at exactly 100,
// starts again from 0) to an end percentage. No reverse.
class CCProgressTo : public CCActionInterval {
    NS_CLASS(CCProgressTo, CCActionInterval)

    static CCProgressTo* actionWithDuration(float duration, float percent);
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, float percent);

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    // Duration and end percentage.
    NSObject* copyWithZone(void* zone) const override;

private:
    float to_ = 0;
    float from_ = 0;
};

// From one given percentage to another.
class CCProgressFromTo : public CCActionInterval {
    NS_CLASS(CCProgressFromTo, CCActionInterval)

    static CCProgressFromTo* actionWithDuration(float duration, float fromPercentage, float toPercentage);
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);

    void update(float t) override;
    // Same class with from and to exchanged.
    CCProgressFromTo* reverse() override;
    NSObject* copyWithZone(void* zone) const override;

private:
    float to_ = 0;
    float from_ = 0;
};
