// The ease curves at fixed times, their stored constants, and which class
// each ease reverses into.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "CCActionEase.h"
#include "CCNode.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/Ref.h"
#include "SceneTestSupport.h"
#include "Support/CGPointExtension.h"

namespace {

// A timed action that keeps the last time it was given.
class TimeTap : public CCActionInterval {
    NS_CLASS(TimeTap, CCActionInterval)

    float last = NAN;
    // How often the ease forwarded start and stop to this action; the run test expects one of each
    // for a full run.
    int starts = 0, stops = 0;
    // Set only on the object that reverse() returns, so ReversePairs can tell that an ease
    // reversed its inner action instead of passing the original along.
    bool reversed = false;

    // The duration of 2 matters to the tests: an ease around this tap must report 2 itself, and
    // one second of ticking is then t = 0.5.
    static TimeTap* make() {
        return NSMakeAutoreleased<TimeTap>([](TimeTap* t) { return t->initWithDuration(2); });
    }
    void startWithTarget(NSObject* target) override {
        CCActionInterval::startWithTarget(target);
        ++starts;
    }
    // The value is stored as it comes, without clamping, so the dips below 0 and overshoots above
    // 1 of the back and elastic curves reach the checks.
    void update(float t) override { last = t; }
    void stop() override {
        ++stops;
        CCActionInterval::stop();
    }
    // Returns a fresh, marked tap. The narrower return type overrides the base method and spares
    // callers a cast.
    TimeTap* reverse() override {
        TimeTap* r = make();
        r->reversed = true;
        return r;
    }
};

}  // namespace

// The unnamed namespace is closed before this macro and reopened after it, so that the macro
// expands at global scope.
NS_IMPLEMENT_CLASS(TimeTap, CCActionInterval)

namespace {

// Distance in units in the last place between two finite floats.
int64_t ulps(float a, float b) {
    // Maps the bits of a float to an integer that grows with the float, so neighbouring floats
    // differ by one. Positive floats keep their bits. Negative ones, whose sign bit makes i
    // negative, are mirrored below zero: -1.0f gives -0x3F800000, and -0.0f gives 0, the same key
    // as +0.0f.
    auto key = [](float f) {
        const int32_t i = std::bit_cast<int32_t>(f);
        return i < 0 ? static_cast<int64_t>(INT32_MIN) - i : static_cast<int64_t>(i);
    };
    // The keys are 64 bits wide because the distance between the largest negative and largest
    // positive float does not fit in an int32_t.
    return std::llabs(key(a) - key(b));
}

// Adds nothing to SceneTest; it only gives these tests a suite name of their own.
class EaseTest : public SceneTest {};

// f(t) of each curve, passed to the inner action.
float curve(const std::function<CCActionEase*(CCActionInterval*)>& make, float t) {
    // A new tap for each call means that no value is left over from an earlier curve. If the ease
    // passed nothing on, the result would still be NAN, which fails a comparison with any number.
    TimeTap* tap = TimeTap::make();
    CCActionEase* ease = make(tap);
    // The ease is driven by hand without a target or a scheduler, so t is exactly the value given
    // here and not a quotient of elapsed time and duration.
    ease->update(t);
    return tap->last;
}

// Each row gives a curve, a time and the exact result. The in-out rows show the two halves: with
// rate 2, t = 0.25 gives 0.5 × 0.5² = 0.125, and t = 0.75 gives 1 - 0.5 × 0.5² = 0.875. Bounce in
// is bounce out turned round, 1 - 0.765625 = 0.234375 at t = 0.5, and bounce in-out at 0.25 is
// half of that.
TEST_F(EaseTest, CurvesAtFixedTimes) {
    using Make = std::function<CCActionEase*(CCActionInterval*)>;
    struct Case {
        const char* name;
        // The factories take different numbers of arguments and return different classes. Wrapping
        // each in a lambda gives them one signature, with the result converted to the base
        // pointer.
        Make make;
        float t;
        double expected;  // from the curve's formula, worked out by hand
    } cases[] = {
        {"ease", [](CCActionInterval* a) { return CCActionEase::actionWithAction(a); }, 0.3f, 0.3},
        {"in 2", [](CCActionInterval* a) { return CCEaseIn::actionWithAction(a, 2); }, 0.5f, 0.25},
        {"in 3", [](CCActionInterval* a) { return CCEaseIn::actionWithAction(a, 3); }, 0.5f, 0.125},
        {"out 2", [](CCActionInterval* a) { return CCEaseOut::actionWithAction(a, 2); }, 0.25f, 0.5},
        {"in-out 2, first half", [](CCActionInterval* a) { return CCEaseInOut::actionWithAction(a, 2); }, 0.25f, 0.125},
        {"in-out 2, middle", [](CCActionInterval* a) { return CCEaseInOut::actionWithAction(a, 2); }, 0.5f, 0.5},
        {"in-out 2, second half", [](CCActionInterval* a) { return CCEaseInOut::actionWithAction(a, 2); }, 0.75f,
         0.875},
        {"in-out 2, end", [](CCActionInterval* a) { return CCEaseInOut::actionWithAction(a, 2); }, 1, 1},
        {"in-out 3, middle", [](CCActionInterval* a) { return CCEaseInOut::actionWithAction(a, 3); }, 0.5f, 0.5},
        {"in-out 3, second half", [](CCActionInterval* a) { return CCEaseInOut::actionWithAction(a, 3); }, 0.75f,
         0.9375},
        {"in-out 3, end", [](CCActionInterval* a) { return CCEaseInOut::actionWithAction(a, 3); }, 1, 1},
        // A fractional rate: the second half is the first mirrored, never NaN.
        {"in-out 2.5, first half", [](CCActionInterval* a) { return CCEaseInOut::actionWithAction(a, 2.5f); },
         0.25f, 0.08838834764831845},
        {"in-out 2.5, second half", [](CCActionInterval* a) { return CCEaseInOut::actionWithAction(a, 2.5f); },
         0.75f, 0.9116116523516815},
        {"in-out 2.5, end", [](CCActionInterval* a) { return CCEaseInOut::actionWithAction(a, 2.5f); }, 1, 1},
        {"in-out 0.5, second half", [](CCActionInterval* a) { return CCEaseInOut::actionWithAction(a, 0.5f); },
         0.875f, 0.75},
        {"exponential in", [](CCActionInterval* a) { return CCEaseExponentialIn::actionWithAction(a); }, 0.5f,
         0.03125 - 0.001},
        {"exponential out", [](CCActionInterval* a) { return CCEaseExponentialOut::actionWithAction(a); }, 0.5f,
         0.96875},
        {"exponential in-out, first half",
         [](CCActionInterval* a) { return CCEaseExponentialInOut::actionWithAction(a); }, 0.25f, 0.015625},
        {"exponential in-out, second half",
         [](CCActionInterval* a) { return CCEaseExponentialInOut::actionWithAction(a); }, 0.75f, 0.984375},
        {"sine in", [](CCActionInterval* a) { return CCEaseSineIn::actionWithAction(a); }, 0.5f, 1 - std::sqrt(0.5)},
        {"sine out", [](CCActionInterval* a) { return CCEaseSineOut::actionWithAction(a); }, 0.5f, std::sqrt(0.5)},
        {"sine in-out", [](CCActionInterval* a) { return CCEaseSineInOut::actionWithAction(a); }, 0.25f,
         0.5 - 0.5 * std::sqrt(0.5)},
        // With period 0.3 these land where the sine is 1/2.
        {"elastic in", [](CCActionInterval* a) { return CCEaseElasticIn::actionWithAction(a); }, 0.5f, -0.015625},
        {"elastic out", [](CCActionInterval* a) { return CCEaseElasticOut::actionWithAction(a); }, 0.5f, 1.015625},
        {"elastic in-out, first half", [](CCActionInterval* a) { return CCEaseElasticInOut::actionWithAction(a); },
         0.25f, -0.0078125},
        {"elastic in-out, second half", [](CCActionInterval* a) { return CCEaseElasticInOut::actionWithAction(a); },
         0.75f, 1.0078125},
        {"elastic in, end", [](CCActionInterval* a) { return CCEaseElasticIn::actionWithAction(a); }, 1, 1},
        {"elastic out, start", [](CCActionInterval* a) { return CCEaseElasticOut::actionWithAction(a); }, 0, 0},
        {"bounce out", [](CCActionInterval* a) { return CCEaseBounceOut::actionWithAction(a); }, 0.5f, 0.765625},
        {"bounce out, first arc", [](CCActionInterval* a) { return CCEaseBounceOut::actionWithAction(a); }, 0.2f,
         7.5625 * 0.04},
        {"bounce out, last arc", [](CCActionInterval* a) { return CCEaseBounceOut::actionWithAction(a); }, 0.95f,
         7.5625 * (0.95 - 2.625 / 2.75) * (0.95 - 2.625 / 2.75) + 0.984375},
        {"bounce in", [](CCActionInterval* a) { return CCEaseBounceIn::actionWithAction(a); }, 0.5f, 0.234375},
        {"bounce in-out, first half", [](CCActionInterval* a) { return CCEaseBounceInOut::actionWithAction(a); },
         0.25f, 0.1171875},
        {"bounce in-out, second half", [](CCActionInterval* a) { return CCEaseBounceInOut::actionWithAction(a); },
         0.75f, 0.8828125},
        {"back in", [](CCActionInterval* a) { return CCEaseBackIn::actionWithAction(a); }, 0.5f,
         0.25 * (2.70158 * 0.5 - 1.70158)},
        {"back in, end", [](CCActionInterval* a) { return CCEaseBackIn::actionWithAction(a); }, 1, 1},
        {"back out", [](CCActionInterval* a) { return CCEaseBackOut::actionWithAction(a); }, 0.5f,
         0.25 * (-2.70158 * 0.5 + 1.70158) + 1},
        {"back in-out, first half", [](CCActionInterval* a) { return CCEaseBackInOut::actionWithAction(a); }, 0.25f,
         0.25 * (3.5949095 * 0.5 - 2.5949095) * 0.5},
        {"back in-out, second half", [](CCActionInterval* a) { return CCEaseBackInOut::actionWithAction(a); }, 0.75f,
         0.25 * (-3.5949095 * 0.5 + 2.5949095) * 0.5 + 1},
    };
    for (const Case& c : cases) {
        // Adds the row's name and time to a failure message, since all rows share the same check.
        SCOPED_TRACE(NSFormat("%s at %g", c.name, c.t));
        // The tolerance has a fixed part for results near zero and a part that grows with the
        // result. At 1 it comes to 6e-7, about five float steps, while the 0.001 taken off by
        // exponential in is more than a thousand times larger and cannot go unnoticed.
        const float got = curve(c.make, c.t);
        // Single-precision arithmetic over a few operations: close to the
        // exact value, far closer than any other curve or constant would be.
        EXPECT_NEAR(got, c.expected, 4e-7 + 2e-7 * std::fabs(c.expected));
    }
}

// Unlike the table test, this one mostly compares exactly, down to the bit pattern of the
// constants, so that a constant written with fewer digits or computed in another order shows up.
TEST_F(EaseTest, EndsAndConstantsAsStored) {
    // At t = 0 the plain formula 2^(10(t - 1)) - 0.001 would give about -0.0000234, so the exact 0
    // expected below needs the start to be handled apart from the formula.
    auto expIn = [](CCActionInterval* a) { return CCEaseExponentialIn::actionWithAction(a); };
    auto expOut = [](CCActionInterval* a) { return CCEaseExponentialOut::actionWithAction(a); };
    auto expInOut = [](CCActionInterval* a) { return CCEaseExponentialInOut::actionWithAction(a); };
    // Exponential in stops 0.1 % short; in-out starts and ends 2^-11 inside.
    EXPECT_EQ(curve(expIn, 0), 0.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(0.001f), 0x3A83126Fu);
    // The end is not handled apart: 2^0 - 0.001 is what the inner action gets, so an action eased
    // this way stops just short of its goal.
    EXPECT_EQ(curve(expIn, 1), 1.0f - 0.001f);
    // Here the end is exact, although 1 - 2^-10 would be about 0.99902.
    EXPECT_EQ(curve(expOut, 1), 1.0f);
    EXPECT_EQ(curve(expOut, 0), 0.0f);
    // 0.5 × 2^-10 = 2^-11 = 0.00048828125. The in-out curve is not snapped to 0 and 1 at its ends,
    // and the next line checks the mirrored value.
    EXPECT_EQ(curve(expInOut, 0), 0.00048828125f);
    EXPECT_EQ(curve(expInOut, 1), 1 - 0.00048828125f);

    // The sine curves end on the float π/2.
    auto sineOut = [](CCActionInterval* a) { return CCEaseSineOut::actionWithAction(a); };
    // The sine may be rounded a little differently from one maths library to another, so two float
    // steps are allowed in place of equality.
    EXPECT_LE(ulps(curve(sineOut, 1), 1.0f), 2);
    EXPECT_EQ(std::bit_cast<uint32_t>(3.14159265358979323846f / 2), 0x3FC90FDBu);

    // Back overshoot constants and where the curves cross zero: t = o / (o + 1).
    EXPECT_EQ(std::bit_cast<uint32_t>(1.70158f), 0x3FD9CD60u);
    // The back curves use both the overshoot o and o + 1, so the sum is pinned after its rounding
    // to float as well.
    EXPECT_EQ(std::bit_cast<uint32_t>(1.70158f + 1), 0x402CE6B0u);
    // Back in-out scales the overshoot by 1.525, giving 2.5949095; the table test uses that number
    // and the same plus 1.
    EXPECT_EQ(std::bit_cast<uint32_t>(1.70158f * 1.525f), 0x402612FFu);
    EXPECT_EQ(std::bit_cast<uint32_t>(1.70158f * 1.525f + 1), 0x406612FFu);
    auto backIn = [](CCActionInterval* a) { return CCEaseBackIn::actionWithAction(a); };
    // Back in is t²((o + 1)t - o), so it is zero at 1.70158 / 2.70158, about 0.63. Rounding that
    // quotient to float can leave a tiny remainder, hence the bound.
    EXPECT_LE(std::fabs(curve(backIn, 1.70158f / 2.70158f)), 1e-7f);
    // At 0.3 the curve gives 0.09 × (2.70158 × 0.3 - 1.70158), about -0.08.
    EXPECT_LT(curve(backIn, 0.3f), 0.0f);  // the inner action receives values below 0

    // Bounce touches 1 at each arc's end.
    CCEaseBounce* bounce = CCEaseBounce::actionWithAction(TimeTap::make());
    EXPECT_EQ(bounce->bounceTime(0), 0.0f);
    EXPECT_EQ(bounce->bounceTime(1), 1.0f);
    // Rounding an edge to float can put it on either side of the boundary, so the arcs on both
    // sides must give 1 there. At 2 / 2.75 the arc before gives 0.25 + 0.75 and the arc after
    // gives 0.0625 + 0.9375.
    for (double edge : {1 / 2.75, 2 / 2.75, 2.5 / 2.75}) {
        SCOPED_TRACE(edge);
        EXPECT_LE(ulps(bounce->bounceTime(static_cast<float>(edge)), 1.0f), 2);
    }

    // Elastic: period 0.3 by default; an in-out with period 0 works with
    // 0.3 × 1.5 and keeps it.
    EXPECT_EQ(std::bit_cast<uint32_t>(CCEaseElasticIn::actionWithAction(TimeTap::make())->period()), 0x3E99999Au);
    // The tap is kept in a variable because its last value is read after the update below.
    TimeTap* tap = TimeTap::make();
    CCEaseElasticInOut* zero = CCEaseElasticInOut::actionWithAction(tap, 0);
    // The period is still 0 here: the replacement happens during update, not at construction, so
    // the same getter answers differently before and after the first step.
    EXPECT_EQ(zero->period(), 0.0f);
    zero->update(0.75f);
    EXPECT_EQ(zero->period(), 0.3f * 1.5f);
    // The product in float is not the float nearest to 0.45; this literal pins the result of the
    // multiplication.
    EXPECT_EQ(zero->period(), 0.45000002f);
    // The elastic formula divides by the period, so a 0 used as it stands would not give a finite
    // value.
    EXPECT_TRUE(std::isfinite(tap->last));
}

TEST_F(EaseTest, TheInnerActionStartsStopsAndKeepsTheDuration) {
    Ref<CCNode> node = CCNode::node();
    // In cocos2d, actions on a node that has not entered the scene are held paused, so this comes
    // before runAction.
    node->onEnter();
    TimeTap* tap = TimeTap::make();
    CCEaseIn* ease = CCEaseIn::actionWithAction(tap, 2);
    // The ease has no duration argument; it takes over the 2 seconds of the tap.
    EXPECT_EQ(ease->duration(), 2.0f);
    node->runAction(ease);
    // The start reaches the inner action inside runAction, before any tick.
    EXPECT_EQ(tap->starts, 1);
    // The first tick only sets the clock to zero and its 0.1 s is not counted. The next one
    // therefore gives t = 1 / 2 and 0.5² = 0.25; with the 0.1 s counted it would be 0.55² =
    // 0.3025.
    tick(0.1f);
    tick(1.0f);
    EXPECT_EQ(tap->last, 0.25f);
    // This reaches t = 1. The same tick stops the inner action and removes the ease from the node.
    tick(1.0f);
    EXPECT_EQ(tap->last, 1.0f);
    EXPECT_EQ(tap->stops, 1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // Eased movement lands on the target too.
    node->setPosition(ccp(0, 0));
    node->runAction(CCEaseBounceOut::actionWithAction(CCMoveTo::actionWithDuration(1, ccp(80, 40))));
    // One frame goes to starting the clock and sixty cover the second; the rest make up for
    // rounding in the sum of 1/60 steps. The position can be compared exactly because the curve
    // ends on 1.
    for (int i = 0; i < 70; ++i) tick(1.0f / 60);
    EXPECT_EQ(node->position().x, 80.0f);
    EXPECT_EQ(node->position().y, 40.0f);

    // A null inner action is refused when the ease is made, not later when it runs.
    EXPECT_EQ(assertionReason([] { CCEaseSineIn::actionWithAction(nullptr); }), "Ease: arguments must be non-nil");
}

TEST_F(EaseTest, ReversePairs) {
    using Make = std::function<CCActionEase*(CCActionInterval*)>;
    // A rate r reverses to 1 / r, so 4 becomes 0.25, but in-out keeps its rate because its curve
    // is symmetric about the middle. Elastic eases keep their period. NAN equals nothing, so a row
    // marked with it also fails if its reverse unexpectedly turns out to have a rate or period.
    struct Case {
        Make make;
        const char* reverseClass;
        float parameter;  // rate or period of the reverse; NAN when none
    } cases[] = {
        {[](CCActionInterval* a) { return CCActionEase::actionWithAction(a); }, "CCActionEase", NAN},
        {[](CCActionInterval* a) { return CCEaseIn::actionWithAction(a, 4); }, "CCEaseIn", 0.25f},
        {[](CCActionInterval* a) { return CCEaseOut::actionWithAction(a, 2); }, "CCEaseOut", 0.5f},
        {[](CCActionInterval* a) { return CCEaseRateAction::actionWithAction(a, 2); }, "CCEaseRateAction", 0.5f},
        {[](CCActionInterval* a) { return CCEaseInOut::actionWithAction(a, 3); }, "CCEaseInOut", 3},
        {[](CCActionInterval* a) { return CCEaseExponentialIn::actionWithAction(a); }, "CCEaseExponentialOut", NAN},
        {[](CCActionInterval* a) { return CCEaseExponentialOut::actionWithAction(a); }, "CCEaseExponentialIn", NAN},
        {[](CCActionInterval* a) { return CCEaseExponentialInOut::actionWithAction(a); }, "CCEaseExponentialInOut",
         NAN},
        {[](CCActionInterval* a) { return CCEaseSineIn::actionWithAction(a); }, "CCEaseSineOut", NAN},
        {[](CCActionInterval* a) { return CCEaseSineOut::actionWithAction(a); }, "CCEaseSineIn", NAN},
        {[](CCActionInterval* a) { return CCEaseSineInOut::actionWithAction(a); }, "CCEaseSineInOut", NAN},
        {[](CCActionInterval* a) { return CCEaseElasticIn::actionWithAction(a, 0.4f); }, "CCEaseElasticOut", 0.4f},
        {[](CCActionInterval* a) { return CCEaseElasticOut::actionWithAction(a, 0.4f); }, "CCEaseElasticIn", 0.4f},
        {[](CCActionInterval* a) { return CCEaseElasticInOut::actionWithAction(a, 0.4f); }, "CCEaseElasticInOut",
         0.4f},
        {[](CCActionInterval* a) { return CCEaseBounce::actionWithAction(a); }, "CCEaseBounce", NAN},
        {[](CCActionInterval* a) { return CCEaseBounceIn::actionWithAction(a); }, "CCEaseBounceOut", NAN},
        {[](CCActionInterval* a) { return CCEaseBounceOut::actionWithAction(a); }, "CCEaseBounceIn", NAN},
        {[](CCActionInterval* a) { return CCEaseBounceInOut::actionWithAction(a); }, "CCEaseBounceInOut", NAN},
        {[](CCActionInterval* a) { return CCEaseBackIn::actionWithAction(a); }, "CCEaseBackOut", NAN},
        {[](CCActionInterval* a) { return CCEaseBackOut::actionWithAction(a); }, "CCEaseBackIn", NAN},
        {[](CCActionInterval* a) { return CCEaseBackInOut::actionWithAction(a); }, "CCEaseBackInOut", NAN},
    };
    for (const Case& c : cases) {
        CCActionEase* ease = c.make(TimeTap::make());
        SCOPED_TRACE(ease->className());
        CCActionEase* back = ease->reverse();
        // Fatal, because the lines below dereference the result.
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->className(), c.reverseClass);
        // Swapping the curve is only half of a reverse; the flag shows that the inner action was
        // reversed too.
        EXPECT_TRUE(NSCast<TimeTap>(back->innerAction())->reversed);
        // The cast gives null for other classes, so one loop serves every row, and only eases with
        // a rate are compared here.
        if (auto* rate = NSCast<CCEaseRateAction>(back)) {
            EXPECT_EQ(rate->rate(), c.parameter);
        }
        if (auto* elastic = NSCast<CCEaseElastic>(back)) {
            EXPECT_EQ(elastic->period(), c.parameter);
        }

        // Copies keep the class, the parameter and get a copy of the inner action.
        Ref<CCActionEase> copy = Ref<CCActionEase>::adopt(static_cast<CCActionEase*>(ease->copy()));
        EXPECT_EQ(copy->className(), ease->className());
        // Two eases sharing one inner action would overwrite each other's progress, so the copy
        // must hold a different object.
        EXPECT_NE(copy->innerAction(), ease->innerAction());
        EXPECT_EQ(copy->duration(), 2.0f);
        if (auto* rate = NSCast<CCEaseRateAction>(copy.get())) {
            // The static_cast relies on ease having the class of its copy, which the class name
            // check above compares.
            EXPECT_EQ(rate->rate(), static_cast<CCEaseRateAction*>(ease)->rate());
        }
        if (auto* elastic = NSCast<CCEaseElastic>(copy.get())) {
            EXPECT_EQ(elastic->period(), static_cast<CCEaseElastic*>(ease)->period());
        }
    }
    // The elastic base class has no curve of its own to turn round, so its reverse raises until a
    // subclass overrides it.
    EXPECT_EQ(assertionReason([] { CCEaseElastic::actionWithAction(TimeTap::make())->reverse(); }), "Override me");
}

}  // namespace
