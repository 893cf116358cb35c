/*
 * Bends the time of an inner action: each ease runs for the inner action's duration, maps its own
 * normalised time t through a curve and passes the result to the inner action's update. The inner
 * action is started and stopped with the ease but not stepped by it, so the ease's clock is the
 * one that counts. Curves of the In kind start slowly, Out curves end slowly and InOut curves join
 * both halves at 0.5. Reversing wraps the inner action's reverse in the matching curve. Elastic
 * and back curves leave the range 0 to 1, so the inner action must accept such times.
 */
#include "CCActionEase.h"

#include <cmath>
#include <utility>

#include "Foundation/NSException.h"

namespace {

// The single-precision constants of the curves.
constexpr float kEasePi = 3.14159265358979323846f;     // 0x40490FDB
constexpr float kHalfPi = kEasePi / 2;                 // 0x3FC90FDB
constexpr float kTwoPi = kEasePi * 2.0f;
constexpr float kExpInEndGap = 0.001f;             // 0x3A83126F
constexpr float kDefaultPeriod = 0.3f;             // 0x3E99999A
// Used only by CCEaseElasticInOut, when its period is 0.
constexpr float kInOutFallbackPeriod = 0.3f * 1.5f;  // 0.45000002
constexpr float kBackOvershoot = 1.70158f;         // 0x3FD9CD60
// About 2.5949. The in-out curve halves each of its two parts, so it uses a larger overshoot than
// the one-sided curves.
constexpr float kBackInOutOvershoot = 1.70158f * 1.525f;  // 0x402612FF

// The inner action's reverse (asserts when it has none).
inline CCActionInterval* innerReverse(CCActionInterval* inner) { return NSSend(inner, &CCActionInterval::reverse); }

}  // namespace

// ---------------------------------------------------------------------------
// CCActionEase

NS_IMPLEMENT_CLASS(CCActionEase, CCActionInterval)

CCActionEase::CCActionEase() = default;
CCActionEase::~CCActionEase() = default;

CCActionEase* CCActionEase::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCActionEase>([&](CCActionEase* a) { return a->initWithAction(action); });
}

bool CCActionEase::initWithAction(CCActionInterval* action) {
    // Checked before the next line reads the action's duration.
    NSAssert(action != nullptr, "Ease: arguments must be non-nil");
    if (!CCActionInterval::initWithDuration(action->duration())) return false;
    other_ = action;
    return true;
}

// The base sets target_ first, which is then handed to the inner action.
void CCActionEase::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    other_->startWithTarget(target_);
}

// Mirrors the start: the inner action is stopped before the ease gives up its own target.
void CCActionEase::stop() {
    other_->stop();
    CCActionInterval::stop();
}

// Passes time through unchanged; the subclasses put their curve here.
void CCActionEase::update(float t) { other_->update(t); }

// Builds the receiver's own class again. That suits curves with f(1 - t) = 1 - f(t), which is why
// the exponential, sine, bounce and back InOut classes inherit it. One-sided curves override it to
// swap In and Out or to change the rate.
CCActionEase* CCActionEase::reverse() {
    CCActionInterval* reversed = innerReverse(other_);
    return NSMakeSameClassAutoreleased(this, [&](CCActionEase* a) { return a->initWithAction(reversed); });
}

// The caller owns the result, unlike that of reverse, which is autoreleased. Subclasses with a
// parameter of their own, a rate or a period, override this to carry it along.
NSObject* CCActionEase::copyWithZone(void*) const {
    Ref<CCActionInterval> inner = Ref<CCActionInterval>::adopt(static_cast<CCActionInterval*>(other_->copy()));
    return NSMakeSameClass(this, [&](CCActionEase* a) { return a->initWithAction(inner); });
}

// ---------------------------------------------------------------------------
// Rate actions

NS_IMPLEMENT_CLASS(CCEaseRateAction, CCActionEase)

CCEaseRateAction* CCEaseRateAction::actionWithAction(CCActionInterval* action, float rate) {
    return NSMakeAutoreleased<CCEaseRateAction>([&](CCEaseRateAction* a) { return a->initWithAction(action, rate); });
}

bool CCEaseRateAction::initWithAction(CCActionInterval* action, float rate) {
    if (!CCActionEase::initWithAction(action)) return false;
    setRate(rate);
    return true;
}

// Keeps the class and inverts the rate: an ease-in of rate 2 comes back as an ease-in of rate 0.5.
// The rate is a divisor here and must not be 0.
CCEaseRateAction* CCEaseRateAction::reverse() {
    CCActionInterval* reversed = innerReverse(other_);
    return NSMakeSameClassAutoreleased(this,
                                     [&](CCEaseRateAction* a) { return a->initWithAction(reversed, 1 / rate_); });
}

NSObject* CCEaseRateAction::copyWithZone(void*) const {
    Ref<CCActionInterval> inner = Ref<CCActionInterval>::adopt(static_cast<CCActionInterval*>(other_->copy()));
    return NSMakeSameClass(this, [&](CCEaseRateAction* a) { return a->initWithAction(inner, rate_); });
}

NS_IMPLEMENT_CLASS(CCEaseIn, CCEaseRateAction)

CCEaseIn* CCEaseIn::actionWithAction(CCActionInterval* action, float rate) {
    return NSMakeAutoreleased<CCEaseIn>([&](CCEaseIn* a) { return a->initWithAction(action, rate); });
}

// With rate 2, t = 0.5 gives 0.25. A rate above 1 starts slowly, one below 1 starts fast, and a
// rate of 1 is linear.
void CCEaseIn::update(float t) { other_->update(std::pow(t, rate_)); }

NS_IMPLEMENT_CLASS(CCEaseOut, CCEaseRateAction)

CCEaseOut* CCEaseOut::actionWithAction(CCActionInterval* action, float rate) {
    return NSMakeAutoreleased<CCEaseOut>([&](CCEaseOut* a) { return a->initWithAction(action, rate); });
}

// The inverse function of CCEaseIn's curve at the same rate: with rate 2, t = 0.25 gives 0.5.
void CCEaseOut::update(float t) { other_->update(std::pow(t, 1 / rate_)); }

NS_IMPLEMENT_CLASS(CCEaseInOut, CCEaseRateAction)

CCEaseInOut* CCEaseInOut::actionWithAction(CCActionInterval* action, float rate) {
    return NSMakeAutoreleased<CCEaseInOut>([&](CCEaseInOut* a) { return a->initWithAction(action, rate); });
}

void CCEaseInOut::update(float t) {
    // The second half is the first mirrored through (0.5, 0.5): 1 - 0.5 (2 - u)^rate.
    // Its base is never negative, so a fractional rate stays on its curve
    // rather than turning into NaN; for whole rates it is the same curve.
    const float u = t * 2;
    // With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875. Both formulas give 0.5 at u = 1,
    // so there is no jump in the middle.
    if (u < 1)
        other_->update(0.5f * std::pow(u, rate_));
    else
        other_->update(1 - 0.5f * std::pow(2 - u, rate_));
}

// The curve is symmetric about its middle, so the rate is kept rather than inverted as in the
// parent class.
CCEaseInOut* CCEaseInOut::reverse() {
    CCActionInterval* reversed = innerReverse(other_);
    return NSMakeSameClassAutoreleased(this, [&](CCEaseInOut* a) { return a->initWithAction(reversed, rate_); });
}

// ---------------------------------------------------------------------------
// Exponential

NS_IMPLEMENT_CLASS(CCEaseExponentialIn, CCActionEase)

CCEaseExponentialIn* CCEaseExponentialIn::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseExponentialIn>([&](CCEaseExponentialIn* a) { return a->initWithAction(action); });
}

// Without the case for 0 the start would be 2^-10 - 0.001, about -0.00002, instead of exactly 0.
// At t = 1 the value is 0.999.
void CCEaseExponentialIn::update(float t) {
    other_->update(t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1)) - 1 * kExpInEndGap);
}

// Swaps to the Out curve, which mirrors this one up to the 0.001 taken off above.
CCActionEase* CCEaseExponentialIn::reverse() { return CCEaseExponentialOut::actionWithAction(innerReverse(other_)); }

NS_IMPLEMENT_CLASS(CCEaseExponentialOut, CCActionEase)

CCEaseExponentialOut* CCEaseExponentialOut::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseExponentialOut>(
        [&](CCEaseExponentialOut* a) { return a->initWithAction(action); });
}

// The formula alone would stop at 1 - 2^-10, about 0.99902; the case for 1 brings the inner action
// exactly to its end. At t = 0 it gives 0 by itself.
void CCEaseExponentialOut::update(float t) { other_->update(t == 1 ? 1 : -std::pow(2.0f, -10 * t) + 1); }

CCActionEase* CCEaseExponentialOut::reverse() { return CCEaseExponentialIn::actionWithAction(innerReverse(other_)); }

NS_IMPLEMENT_CLASS(CCEaseExponentialInOut, CCActionEase)

CCEaseExponentialInOut* CCEaseExponentialInOut::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseExponentialInOut>(
        [&](CCEaseExponentialInOut* a) { return a->initWithAction(action); });
}

// The halves meet at 0.5. The ends have no special case: t = 0 gives about 0.00049 and t = 1 about
// 0.99951.
void CCEaseExponentialInOut::update(float t) {
    const float u = t * 2;
    if (u < 1)
        other_->update(0.5f * std::pow(2.0f, 10 * (u - 1)));
    else
        other_->update(0.5f * (-std::pow(2.0f, -10 * (u - 1)) + 2));
}

// ---------------------------------------------------------------------------
// Sine

NS_IMPLEMENT_CLASS(CCEaseSineIn, CCActionEase)

CCEaseSineIn* CCEaseSineIn::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseSineIn>([&](CCEaseSineIn* a) { return a->initWithAction(action); });
}

// A quarter cosine wave turned upside down: t = 0.5 gives about 0.293.
void CCEaseSineIn::update(float t) { other_->update(-1 * std::cos(t * kHalfPi) + 1); }

// Played backwards, the motion at t must be where the forward one is at 1 - t, so the new curve
// has to be 1 - f(1 - t). For this cosine that is sin(t π/2), the Out curve.
CCActionEase* CCEaseSineIn::reverse() { return CCEaseSineOut::actionWithAction(innerReverse(other_)); }

NS_IMPLEMENT_CLASS(CCEaseSineOut, CCActionEase)

CCEaseSineOut* CCEaseSineOut::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseSineOut>([&](CCEaseSineOut* a) { return a->initWithAction(action); });
}

void CCEaseSineOut::update(float t) { other_->update(std::sin(t * kHalfPi)); }

CCActionEase* CCEaseSineOut::reverse() { return CCEaseSineIn::actionWithAction(innerReverse(other_)); }

NS_IMPLEMENT_CLASS(CCEaseSineInOut, CCActionEase)

CCEaseSineInOut* CCEaseSineInOut::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseSineInOut>([&](CCEaseSineInOut* a) { return a->initWithAction(action); });
}

// Half a cosine wave, flat at both ends: t = 0.25 gives about 0.146 and t = 0.75 about 0.854.
void CCEaseSineInOut::update(float t) { other_->update(-0.5f * (std::cos(kEasePi * t) - 1)); }

// ---------------------------------------------------------------------------
// Elastic

NS_IMPLEMENT_CLASS(CCEaseElastic, CCActionEase)

CCEaseElastic* CCEaseElastic::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseElastic>([&](CCEaseElastic* a) { return a->initWithAction(action); });
}

CCEaseElastic* CCEaseElastic::actionWithAction(CCActionInterval* action, float period) {
    return NSMakeAutoreleased<CCEaseElastic>([&](CCEaseElastic* a) { return a->initWithAction(action, period); });
}

bool CCEaseElastic::initWithAction(CCActionInterval* action) { return initWithAction(action, kDefaultPeriod); }

bool CCEaseElastic::initWithAction(CCActionInterval* action, float period) {
    if (!CCActionEase::initWithAction(action)) return false;
    period_ = period;
    return true;
}

// The shared elastic base defines no curve, so it has no matching reverse; the In, Out and InOut
// classes each supply one.
CCActionEase* CCEaseElastic::reverse() {
    NSAssert(false, "Override me");
    return nullptr;
}

NSObject* CCEaseElastic::copyWithZone(void*) const {
    Ref<CCActionInterval> inner = Ref<CCActionInterval>::adopt(static_cast<CCActionInterval*>(other_->copy()));
    return NSMakeSameClass(this, [&](CCEaseElastic* a) { return a->initWithAction(inner, period_); });
}

NS_IMPLEMENT_CLASS(CCEaseElasticIn, CCEaseElastic)

CCEaseElasticIn* CCEaseElasticIn::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseElasticIn>([&](CCEaseElasticIn* a) { return a->initWithAction(action); });
}

CCEaseElasticIn* CCEaseElasticIn::actionWithAction(CCActionInterval* action, float period) {
    return NSMakeAutoreleased<CCEaseElasticIn>([&](CCEaseElasticIn* a) { return a->initWithAction(action, period); });
}

void CCEaseElasticIn::update(float t) {
    float newT;
    // Both ends are passed on exactly, because at t = 0 the formula leaves a small remainder of
    // the wave.
    if (t == 0 || t == 1) {
        newT = t;
    } else {
        // A shift of a quarter period places the wave's crest at t = 1, where the value is 1. With
        // period 0.3, t = 0.9 gives -0.5 × 0.5 = -0.25, a swing below the start. The period is a
        // divisor and must not be 0.
        const float s = period_ / 4;
        const float u = t - 1;
        newT = -std::pow(2.0f, 10 * u) * std::sin((u - s) * kTwoPi / period_);
    }
    other_->update(newT);
}

CCActionEase* CCEaseElasticIn::reverse() { return CCEaseElasticOut::actionWithAction(innerReverse(other_), period_); }

NS_IMPLEMENT_CLASS(CCEaseElasticOut, CCEaseElastic)

CCEaseElasticOut* CCEaseElasticOut::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseElasticOut>([&](CCEaseElasticOut* a) { return a->initWithAction(action); });
}

CCEaseElasticOut* CCEaseElasticOut::actionWithAction(CCActionInterval* action, float period) {
    return NSMakeAutoreleased<CCEaseElasticOut>(
        [&](CCEaseElasticOut* a) { return a->initWithAction(action, period); });
}

void CCEaseElasticOut::update(float t) {
    float newT;
    if (t == 0 || t == 1) {
        newT = t;
    } else {
        // The mirror image of CCEaseElasticIn: the swing is widest early and dies away around 1.
        // With period 0.3, t = 0.1 gives 0.5 × 0.5 + 1 = 1.25.
        const float s = period_ / 4;
        newT = std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period_) + 1;
    }
    other_->update(newT);
}

CCActionEase* CCEaseElasticOut::reverse() { return CCEaseElasticIn::actionWithAction(innerReverse(other_), period_); }

NS_IMPLEMENT_CLASS(CCEaseElasticInOut, CCEaseElastic)

CCEaseElasticInOut* CCEaseElasticInOut::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseElasticInOut>([&](CCEaseElasticInOut* a) { return a->initWithAction(action); });
}

CCEaseElasticInOut* CCEaseElasticInOut::actionWithAction(CCActionInterval* action, float period) {
    return NSMakeAutoreleased<CCEaseElasticInOut>(
        [&](CCEaseElasticInOut* a) { return a->initWithAction(action, period); });
}

void CCEaseElasticInOut::update(float t) {
    float newT;
    if (t == 0 || t == 1) {
        newT = t;
    } else {
        // The replacement is stored, so copies and reverses made afterwards carry it as well.
        if (period_ == 0) period_ = kInOutFallbackPeriod;
        const float s = period_ / 4;
        // Runs from -1 to 1, with the change of formula at 0. There the wave term is -1, so the
        // second formula starts at -0.5 + 1 = 0.5.
        const float u = t * 2 - 1;
        if (u < 0)
            newT = -0.5f * std::pow(2.0f, 10 * u) * std::sin((u - s) * kTwoPi / period_);
        else
            newT = std::pow(2.0f, -10 * u) * std::sin((u - s) * kTwoPi / period_) * 0.5f + 1;
    }
    other_->update(newT);
}

// Symmetric about the middle, so class and period both stay the same.
CCActionEase* CCEaseElasticInOut::reverse() {
    CCActionInterval* reversed = innerReverse(other_);
    return NSMakeSameClassAutoreleased(this,
                                     [&](CCEaseElasticInOut* a) { return a->initWithAction(reversed, period_); });
}

// ---------------------------------------------------------------------------
// Bounce

NS_IMPLEMENT_CLASS(CCEaseBounce, CCActionEase)

CCEaseBounce* CCEaseBounce::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseBounce>([&](CCEaseBounce* a) { return a->initWithAction(action); });
}

// Four parabolas of the same steepness, 7.5625 = 2.75². The first rises from 0 to 1; the others
// dip to 0.75, 0.9375 and 0.984375 and climb back to 1, so the pieces join without a jump. Offsets
// and floors belong together: changing one breaks a joint. For example, t = 0.5 falls in the
// second piece and gives 0.015625 + 0.75 = 0.765625.
float CCEaseBounce::bounceTime(float t) const {
    // The thresholds are compared in double precision, the arcs in single.
    if (t < 1 / 2.75) return 7.5625f * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    // Takes everything from 2.5 / 2.75 upwards and ends at 0.015625 + 0.984375 = 1 for t = 1.
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

NS_IMPLEMENT_CLASS(CCEaseBounceIn, CCEaseBounce)

CCEaseBounceIn* CCEaseBounceIn::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseBounceIn>([&](CCEaseBounceIn* a) { return a->initWithAction(action); });
}

void CCEaseBounceIn::update(float t) { other_->update(1 - bounceTime(1 - t)); }

CCActionEase* CCEaseBounceIn::reverse() { return CCEaseBounceOut::actionWithAction(innerReverse(other_)); }

NS_IMPLEMENT_CLASS(CCEaseBounceOut, CCEaseBounce)

CCEaseBounceOut* CCEaseBounceOut::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseBounceOut>([&](CCEaseBounceOut* a) { return a->initWithAction(action); });
}

void CCEaseBounceOut::update(float t) { other_->update(bounceTime(t)); }

CCActionEase* CCEaseBounceOut::reverse() { return CCEaseBounceIn::actionWithAction(innerReverse(other_)); }

NS_IMPLEMENT_CLASS(CCEaseBounceInOut, CCEaseBounce)

CCEaseBounceInOut* CCEaseBounceInOut::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseBounceInOut>([&](CCEaseBounceInOut* a) { return a->initWithAction(action); });
}

void CCEaseBounceInOut::update(float t) {
    float newT;
    // Each half is a whole bounce curve squeezed into half the time and half the range: t = 0.25
    // gives 0.234375 / 2, about 0.117, and t = 0.75 about 0.883.
    if (t < 0.5f) {
        t = t * 2;
        newT = (1 - bounceTime(1 - t)) * 0.5f;
    } else {
        newT = bounceTime(t * 2 - 1) * 0.5f + 0.5f;
    }
    other_->update(newT);
}

// ---------------------------------------------------------------------------
// Back

NS_IMPLEMENT_CLASS(CCEaseBackIn, CCActionEase)

CCEaseBackIn* CCEaseBackIn::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseBackIn>([&](CCEaseBackIn* a) { return a->initWithAction(action); });
}

// Pulls back before moving forward: the value is negative until t = o / (o + 1), about 0.63, and t
// = 0.5 gives about -0.088. The ends come out at 0 and 1 whatever o is.
void CCEaseBackIn::update(float t) {
    const float o = kBackOvershoot;
    other_->update(t * t * ((o + 1) * t - o));
}

CCActionEase* CCEaseBackIn::reverse() { return CCEaseBackOut::actionWithAction(innerReverse(other_)); }

NS_IMPLEMENT_CLASS(CCEaseBackOut, CCActionEase)

CCEaseBackOut* CCEaseBackOut::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseBackOut>([&](CCEaseBackOut* a) { return a->initWithAction(action); });
}

// CCEaseBackIn mirrored, so it shoots past the end and returns: t = 0.5 gives about 1.088.
void CCEaseBackOut::update(float t) {
    const float o = kBackOvershoot;
    const float u = t - 1;
    other_->update(u * u * ((o + 1) * u + o) + 1);
}

CCActionEase* CCEaseBackOut::reverse() { return CCEaseBackIn::actionWithAction(innerReverse(other_)); }

NS_IMPLEMENT_CLASS(CCEaseBackInOut, CCActionEase)

CCEaseBackInOut* CCEaseBackInOut::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCEaseBackInOut>([&](CCEaseBackInOut* a) { return a->initWithAction(action); });
}

// Pulls back in the first half and overshoots in the second: t = 0.25 gives about -0.1 and t =
// 0.75 about 1.1.
void CCEaseBackInOut::update(float t) {
    const float o = kBackInOutOvershoot;
    const float u = t * 2;
    if (u < 1) {
        other_->update((u * u * ((o + 1) * u - o)) / 2);
    } else {
        // Shifts the second half to run from -1 to 0, so it starts at -1 / 2 + 1 = 0.5, where the
        // first half stops, and ends at 1.
        const float v = u - 2;
        other_->update((v * v * ((o + 1) * v + o)) / 2 + 1);
    }
}
