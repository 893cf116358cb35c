// Animations on a manual clock, stepped as the frame loop steps them: UIView
// blocks (model at once, presentation moving, the delegate's calls), layer
// animations with their fill modes, timing, removal and groups.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Foundation/NSClock.h"
#include "PlayOutAnimations.h"
#include "QuartzCore/CAAnimationClock.h"
#include "QuartzCore/CAAnimationGroup.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CATransition.h"
#include "UIKit/UIView.h"

namespace {

template <class V = UIView>
V* makeAnimationView(CGRect frame) {
    return NSMakeAutoreleased<V>([&](V* x) { return x->initWithFrame(frame); });
}

// The delegate of a UIView block, by selector.
class BlockDelegate : public NSObject {
    NS_CLASS(BlockDelegate, NSObject)
    std::vector<std::string> calls;
    NSObject* lastContext = nullptr;
    void willStart(std::string name, NSObject* context) {
        calls.push_back("will " + name);
        lastContext = context;
    }
    void didStop(std::string name, bool finished, NSObject* context) {
        calls.push_back("did " + name + (finished ? " finished" : " cut"));
        lastContext = context;
    }
};
NS_IMPLEMENT_CLASS(BlockDelegate, NSObject,
    cls.method("animationWillStart:context:", &BlockDelegate::willStart);
    cls.method("animationDidStop:finished:context:", &BlockDelegate::didStop);
)

// A layer animation's delegate; may add another animation when one stops.
class LayerDelegate : public NSObject, public CAAnimationDelegate {
    NS_CLASS(LayerDelegate, NSObject)
    std::vector<std::string> calls;
    CALayer* addOnStop = nullptr;
    void animationDidStart(CAAnimation*) override { calls.push_back("start"); }
    void animationDidStop(CAAnimation* a, bool finished) override {
        auto* basic = dynamic_cast<CABasicAnimation*>(a);
        calls.push_back(std::string(finished ? "stop " : "cut ") + (basic ? basic->keyPath() : "other"));
        if (addOnStop) {
            CABasicAnimation* next = CABasicAnimation::animationWithKeyPath("opacity");
            next->setToValue(CAAnimationValue::number(0));
            next->setDelegate(this);
            CALayer* layer = addOnStop;
            addOnStop = nullptr;
            layer->addAnimation(next, "fade");
        }
    }
};
NS_IMPLEMENT_CLASS(LayerDelegate, NSObject)

class AnimationTest : public testing::Test {
protected:
    void SetUp() override { step(); }  // a step on the manual clock before anything is added
    void TearDown() override { playOutAnimations(clock); }
    void step() { CAAnimationClock::shared().step(); }
    void advance(double seconds) {
        clock.advance(seconds);
        step();
    }
    NSManualMonotonicClock clock{2000.0};
};

TEST_F(AnimationTest, AFrameAnimationSetsTheModelAtOnceAndShowsTheHalfwayFrame) {
    UIView* view = makeAnimationView(CGRectMake(0, 0, 100, 40));
    BlockDelegate* delegate = NSCreate<BlockDelegate>();
    NSObject* context = NSCreate<NSObject>();
    UIView::beginAnimations("tabBarSlide", context);
    UIView::setAnimationDuration(0.325);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    UIView::setAnimationDelegate(delegate);
    UIView::setAnimationWillStartSelector(sel("animationWillStart:context:"));
    UIView::setAnimationDidStopSelector(sel("animationDidStop:finished:context:"));
    view->setFrame(CGRectMake(100, 200, 300, 80));
    UIView::commitAnimations();
    EXPECT_EQ(view->frame(), CGRectMake(100, 200, 300, 80));  // the model at once
    EXPECT_TRUE(delegate->calls.empty());                    // nothing from inside the block

    advance(0.1625);
    CALayer* shown = view->layer()->presentationLayer();
    const CGRect half = shown->frame();
    EXPECT_NEAR(half.origin.x, 50, 1e-3);
    EXPECT_NEAR(half.origin.y, 100, 1e-3);
    EXPECT_NEAR(half.size.width, 200, 1e-3);
    EXPECT_NEAR(half.size.height, 60, 1e-3);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will tabBarSlide"}));

    advance(0.2);
    advance(0.1);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will tabBarSlide", "did tabBarSlide finished"}));
    EXPECT_EQ(delegate->lastContext, context);
    EXPECT_EQ(view->layer()->presentationLayer()->frame(), view->frame());
    EXPECT_FALSE(view->layer()->hasAnimations());
}

TEST_F(AnimationTest, CurvesDelaysAndStartingFromWhatShows) {
    // Ease-in starts slow, ease-out fast, ease-in-out is even at its middle.
    struct Case {
        UIViewAnimationCurve curve;
        double lo, hi;  // the share of the move shown a quarter of the way in
    };
    for (const Case c : {Case{UIViewAnimationCurveEaseIn, 0.0, 0.15}, Case{UIViewAnimationCurveEaseOut, 0.35, 0.6},
                         Case{UIViewAnimationCurveLinear, 0.2499, 0.2501}}) {
        UIView* v = makeAnimationView(CGRectMake(0, 0, 10, 10));
        UIView::beginAnimations("", nullptr);
        UIView::setAnimationDuration(1.0);
        UIView::setAnimationCurve(c.curve);
        v->setCenter(CGPointMake(105, 5));
        UIView::commitAnimations();
        advance(0.25);
        const double share = (v->layer()->presentationState().position.x - 5) / 100;
        EXPECT_GE(share, c.lo) << c.curve;
        EXPECT_LE(share, c.hi) << c.curve;
        advance(1.0);
    }
    EXPECT_NEAR(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut)->evaluate(0.5), 0.5, 1e-6);

    // A delay shows the old value until the animation begins.
    UIView* delayed = makeAnimationView(CGRectMake(0, 0, 10, 10));
    UIView::beginAnimations("late", nullptr);
    UIView::setAnimationDuration(0.5);
    UIView::setAnimationDelay(0.5);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    delayed->setAlpha(0);
    UIView::commitAnimations();
    advance(0.25);
    EXPECT_FLOAT_EQ(delayed->layer()->presentationState().opacity, 1);
    advance(0.5);
    EXPECT_NEAR(delayed->layer()->presentationState().opacity, 0.5, 1e-4);
    advance(1);

    // A second block from the current state starts where the first shows;
    // the first hears it was cut, once.
    UIView* moving = makeAnimationView(CGRectMake(0, 0, 10, 10));
    BlockDelegate* delegate = NSCreate<BlockDelegate>();
    UIView::beginAnimations("first", nullptr);
    UIView::setAnimationDuration(1.0);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    UIView::setAnimationDelegate(delegate);
    UIView::setAnimationDidStopSelector(sel("animationDidStop:finished:context:"));
    moving->setCenter(CGPointMake(105, 5));
    UIView::commitAnimations();
    advance(0.5);
    UIView::beginAnimations("second", nullptr);
    UIView::setAnimationDuration(1.0);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    UIView::setAnimationBeginsFromCurrentState(true);
    UIView::setAnimationDelegate(delegate);
    UIView::setAnimationDidStopSelector(sel("animationDidStop:finished:context:"));
    moving->setCenter(CGPointMake(5, 5));
    UIView::commitAnimations();
    step();
    EXPECT_NEAR(moving->layer()->presentationState().position.x, 55, 1e-3);
    advance(0.5);
    EXPECT_NEAR(moving->layer()->presentationState().position.x, 30, 1e-3);
    advance(0.6);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"did first cut", "did second finished"}));

    // A block that changes nothing still reports, at the next step; with
    // animations off the change is not animated.
    BlockDelegate* idle = NSCreate<BlockDelegate>();
    UIView::beginAnimations("idle", nullptr);
    UIView::setAnimationDelegate(idle);
    UIView::setAnimationDidStopSelector(sel("animationDidStop:finished:context:"));
    UIView::commitAnimations();
    EXPECT_TRUE(idle->calls.empty());
    step();
    EXPECT_EQ(idle->calls, (std::vector<std::string>{"did idle finished"}));
    UIView::setAnimationsEnabled(false);
    UIView::beginAnimations("off", nullptr);
    moving->setAlpha(0.5f);
    UIView::commitAnimations();
    UIView::setAnimationsEnabled(true);
    EXPECT_FALSE(moving->layer()->hasAnimations());
}

TEST_F(AnimationTest, APositionAnimationHeldForwardsUntilRemoved) {
    UIView* banner = makeAnimationView(CGRectMake(0, 0, 320, 40));  // centre (160, 20)
    LayerDelegate* delegate = NSCreate<LayerDelegate>();
    CABasicAnimation* slide = CABasicAnimation::animationWithKeyPath("position.y");
    slide->setFromValue(CAAnimationValue::number(20));
    slide->setToValue(CAAnimationValue::number(-20));
    slide->setDuration(0.5);
    slide->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut));
    slide->setRemovedOnCompletion(false);
    slide->setFillMode(kCAFillModeForwards);
    slide->setDelegate(delegate);
    banner->layer()->addAnimation(slide, "position.y");
    // The layer holds a copy: changing the original changes nothing.
    slide->setToValue(CAAnimationValue::number(999));
    EXPECT_NE(banner->layer()->animationForKey("position.y"), slide);

    advance(0.25);
    const float y = banner->layer()->presentationState().position.y;
    EXPECT_LT(y, 0);  // ease-out: past the middle at half time
    EXPECT_GT(y, -20);
    advance(0.3);
    advance(5);
    EXPECT_FLOAT_EQ(banner->layer()->presentationState().position.y, -20);  // held
    EXPECT_EQ(banner->center().y, 20);  // the model never moved
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"start", "stop position.y"}));
    banner->layer()->removeAnimationForKey("position.y");
    step();
    EXPECT_FLOAT_EQ(banner->layer()->presentationState().position.y, 20);
    EXPECT_EQ(delegate->calls.size(), 2u);  // already stopped: no second stop

    // From, to and by, with the missing end from what shows.
    struct Case {
        CAAnimationValue from, to, by;
        float start, end;
    };
    const auto n = [](double v) { return CAAnimationValue::number(v); };
    for (const Case& c : {Case{n(1), {}, n(4), 1, 5}, Case{{}, n(8), n(3), 5, 8}, Case{{}, n(30), {}, 20, 30},
                         Case{n(0), {}, {}, 0, 20}, Case{{}, {}, n(-5), 20, 15}}) {
        CABasicAnimation* a = CABasicAnimation::animationWithKeyPath("position.y");
        a->setFromValue(c.from);
        a->setToValue(c.to);
        a->setByValue(c.by);
        a->setDuration(1);
        a->setFillMode(kCAFillModeBoth);
        a->setRemovedOnCompletion(false);
        a->setBeginTime(CACurrentMediaTime() + 1);
        banner->layer()->addAnimation(a, "y");
        step();
        EXPECT_FLOAT_EQ(banner->layer()->presentationState().position.y, c.start);  // backwards fill
        advance(3);
        EXPECT_FLOAT_EQ(banner->layer()->presentationState().position.y, c.end);  // forwards fill
        banner->layer()->removeAnimationForKey("y");
    }
}

TEST_F(AnimationTest, RemovalCutsAndAnimationsAddedInACallbackWaitForTheNextStep) {
    CALayer* layer = makeAnimationView(CGRectMake(0, 0, 10, 10))->layer();
    {
        // The delegate lives only through the animation until it stops.
        LayerDelegate* delegate = new LayerDelegate();
        CABasicAnimation* a = CABasicAnimation::animationWithKeyPath("opacity");
        a->setToValue(CAAnimationValue::number(0));
        a->setDuration(1);
        a->setDelegate(delegate);
        layer->addAnimation(a, "fade");
        delegate->release();
        EXPECT_GT(delegate->retainCount(), 0u);
        advance(0.1);
        // Replacing it under its key cuts it, reported at the next step.
        CABasicAnimation* b = CABasicAnimation::animationWithKeyPath("opacity");
        b->setToValue(CAAnimationValue::number(0.5));
        layer->addAnimation(b, "fade");
        EXPECT_EQ(delegate->calls, (std::vector<std::string>{"start"}));
        step();
        EXPECT_EQ(delegate->calls, (std::vector<std::string>{"start", "cut opacity"}));
        layer->removeAllAnimations();
        step();
    }
    // A delegate adding an animation when one stops: the new one starts on the next step.
    LayerDelegate* chain = NSCreate<LayerDelegate>();
    chain->addOnStop = layer;
    CABasicAnimation* first = CABasicAnimation::animationWithKeyPath("position.x");
    first->setToValue(CAAnimationValue::number(50));
    first->setDuration(0.2);
    first->setDelegate(chain);
    layer->addAnimation(first, "x");
    advance(0.1);
    advance(0.2);
    EXPECT_EQ(chain->calls, (std::vector<std::string>{"start", "stop position.x"}));
    EXPECT_NE(layer->animationForKey("fade"), nullptr);
    step();
    EXPECT_EQ(chain->calls, (std::vector<std::string>{"start", "stop position.x", "start"}));
    advance(1);
    EXPECT_EQ(chain->calls.back(), "stop opacity");
}

TEST_F(AnimationTest, AGroupRunsItsMembersOnTheirBeginTimes) {
    UIView* view = makeAnimationView(CGRectMake(0, 0, 20, 20));  // centre (10, 10)
    CABasicAnimation* moveX = CABasicAnimation::animationWithKeyPath("position.x");
    moveX->setFromValue(CAAnimationValue::number(0));
    moveX->setToValue(CAAnimationValue::number(100));
    moveX->setDuration(1);
    moveX->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
    CABasicAnimation* fade = CABasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(CAAnimationValue::number(1));
    fade->setToValue(CAAnimationValue::number(0));
    fade->setBeginTime(1);
    fade->setDuration(1);
    fade->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
    CAAnimationGroup* group = CAAnimationGroup::animation();
    group->setAnimations({moveX, fade});
    group->setDuration(2);
    LayerDelegate* delegate = NSCreate<LayerDelegate>();
    group->setDelegate(delegate);
    view->layer()->addAnimation(group, "group");

    advance(0.5);
    CALayerState s = view->layer()->presentationState();
    EXPECT_NEAR(s.position.x, 50, 1e-3);
    EXPECT_FLOAT_EQ(s.opacity, 1);  // the fade's turn has not come
    advance(1.0);
    s = view->layer()->presentationState();
    EXPECT_FLOAT_EQ(s.position.x, 10);  // the move ended (no fill): the model shows
    EXPECT_NEAR(s.opacity, 0.5, 1e-3);
    advance(1.0);
    EXPECT_FALSE(view->layer()->hasAnimations());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"start", "stop other"}));

    // A quarter turn passes through the eighth turn, not through a squashed square.
    CABasicAnimation* turn = CABasicAnimation::animationWithKeyPath("transform");
    turn->setToValue(CAAnimationValue::transform(CGAffineTransformMake(0, 1, -1, 0, 0, 0)));
    turn->setDuration(1);
    turn->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
    view->layer()->addAnimation(turn, "turn");
    advance(0.5);
    const CGAffineTransform t = view->layer()->presentationState().transform;
    EXPECT_NEAR(t.a, std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(t.b, std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(t.a * t.d - t.b * t.c, 1, 1e-4);
    advance(1);
}

}  // namespace
