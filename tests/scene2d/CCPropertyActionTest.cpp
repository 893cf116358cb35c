// The actions that change one property of their node: where they are at
// given times, where they land, their reverses and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CCActionInterval.h"
#include "CCAnimation.h"
#include "CCNode.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/Ref.h"
#include "SceneTestSupport.h"
#include "Support/CGPointExtension.h"

namespace {

// A move subclass: copies and reverses must keep it.
class MyMoveBy : public CCMoveBy {
    NS_CLASS(MyMoveBy, CCMoveBy)
};

}  // namespace

NS_IMPLEMENT_CLASS(MyMoveBy, CCMoveBy)

namespace {

class PropertyActionTest : public SceneTest {
protected:
    // Starts the action on the node and reads `probe` after update(t) for each t.
    template <class T>
    std::vector<T> sample(CCActionInterval* action, CCNode* target, const std::vector<float>& ts,
                          std::function<T()> probe) {
        std::vector<T> out;
        action->startWithTarget(target);
        for (float t : ts) {
            action->update(t);
            out.push_back(probe());
        }
        return out;
    }

    // Runs the action through the manager until it is done.
    void runToEnd(CCNode* target, CCAction* action, float dt = 0.1f) {
        if (!target->isRunning()) target->onEnter();
        target->runAction(action);
        for (int i = 0; i < 1000 && target->numberOfRunningActions() > 0; ++i) tick(dt);
    }

    Ref<CCNode> node = CCNode::node();
};

TEST_F(PropertyActionTest, RotateToTurnsTheShorterWay) {
    struct Case {
        float from, to;
        float mid, end;
    } cases[] = {
        {350, 10, 360, 370},   // +20; the end is the angle reached, not reduced
        {10, 350, 0, -10},     // -20
        {0, 180, 90, 180},     // exactly 180 turns positive
        {180, 0, 90, 0},       // -180 turns negative
        {370, 10, 10, 10},     // the start is reduced first: a node at 370 jumps to 10
        {-170, 170, -180, -190},  // -20 across -180
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NSFormat("%g to %g", c.from, c.to));
        node->setRotation(c.from);
        auto angles = sample<float>(CCRotateTo::actionWithDuration(1, c.to), node, {0.5f, 1},
                                    [&] { return node->rotation(); });
        EXPECT_EQ(angles, (std::vector<float>{c.mid, c.end}));
    }

    // By: no reduction; the reverse turns back.
    node->setRotation(30);
    CCRotateBy* by = CCRotateBy::actionWithDuration(1, 450);
    runToEnd(node, by);
    EXPECT_EQ(node->rotation(), 480.0f);
    runToEnd(node, by->reverse());
    EXPECT_EQ(node->rotation(), 30.0f);
}

TEST_F(PropertyActionTest, MovesLandOnTheirTargets) {
    node->setPosition(ccp(10, 10));
    auto xy = [&] { return std::vector<float>{node->position().x, node->position().y}; };
    using P = std::vector<float>;

    EXPECT_EQ(sample<P>(CCMoveTo::actionWithDuration(1, ccp(100, 50)), node, {0.5f, 1}, xy),
              (std::vector<P>{{55, 30}, {100, 50}}));

    node->setPosition(ccp(10, 10));
    CCMoveBy* by = CCMoveBy::actionWithDuration(2, ccp(30, -20));
    runToEnd(node, by, 1.0f / 60);
    EXPECT_EQ(xy(), (P{40, -10}));
    runToEnd(node, by->reverse(), 1.0f / 60);
    EXPECT_EQ(xy(), (P{10, 10}));

    // Subclasses copy and reverse as themselves, with their offset.
    auto* mine = NSMakeAutoreleased<MyMoveBy>([](MyMoveBy* m) { return m->initWithDuration(1, ccp(3, 4)); });
    Ref<CCMoveBy> copy = Ref<CCMoveBy>::adopt(static_cast<CCMoveBy*>(mine->copy()));
    EXPECT_EQ(copy->className(), "MyMoveBy");
    EXPECT_EQ(copy->delta().x, 3.0f);
    EXPECT_EQ(mine->reverse()->className(), "MyMoveBy");
    EXPECT_EQ(mine->reverse()->delta().y, -4.0f);
    Ref<CCMoveTo> toCopy =
        Ref<CCMoveTo>::adopt(static_cast<CCMoveTo*>(CCMoveTo::actionWithDuration(1, ccp(7, 8))->copy()));
    node->setPosition(ccp(0, 0));
    runToEnd(node, toCopy);
    EXPECT_EQ(xy(), (P{7, 8}));
}

TEST_F(PropertyActionTest, JumpsPeakAtEachJumpsMiddle) {
    node->setPosition(ccp(0, 0));
    auto xy = [&] { return std::vector<float>{node->position().x, node->position().y}; };
    using P = std::vector<float>;
    // Two jumps of height 50 along (100, 0): peaks at 0.25 and 0.75, on the line at 0.5.
    EXPECT_EQ(sample<P>(CCJumpBy::actionWithDuration(1, ccp(100, 0), 50, 2), node, {0.25f, 0.5f, 0.75f, 1}, xy),
              (std::vector<P>{{25, 50}, {50, 0}, {75, 50}, {100, 0}}));

    // The reverse goes back with the same height and count.
    CCJumpBy* reversed = CCJumpBy::actionWithDuration(1, ccp(100, 20), 50, 2)->reverse();
    EXPECT_EQ(reversed->position().x, -100.0f);
    EXPECT_EQ(reversed->height(), 50.0f);
    EXPECT_EQ(reversed->jumps(), 2);

    node->setPosition(ccp(10, 0));
    EXPECT_EQ(sample<P>(CCJumpTo::actionWithDuration(1, ccp(110, 20), 30, 1), node, {0.5f, 1}, xy),
              (std::vector<P>{{60, 40}, {110, 20}}));
}

TEST_F(PropertyActionTest, BezierFollowsTheCubic) {
    ccBezierConfig config{ccp(100, 0), ccp(0, 100), ccp(100, 100)};
    node->setPosition(ccp(10, 20));
    auto xy = [&] { return std::vector<float>{node->position().x, node->position().y}; };
    using P = std::vector<float>;
    // At 0.5: 0.375 × c1 + 0.375 × c2 + 0.125 × end.
    EXPECT_EQ(sample<P>(CCBezierBy::actionWithDuration(1, config), node, {0, 0.5f, 1}, xy),
              (std::vector<P>{{10, 20}, {10 + 50, 20 + 75}, {110, 20}}));

    // The reverse mirrors the curve: it retraces it back to the start.
    node->setPosition(ccp(110, 20));
    CCBezierBy* back = CCBezierBy::actionWithDuration(1, config)->reverse();
    EXPECT_EQ(sample<P>(back, node, {0.5f, 1}, xy), (std::vector<P>{{60, 95}, {10, 20}}));

    ccBezierConfig absolute{ccp(200, 200), ccp(100, 300), ccp(200, 300)};
    node->setPosition(ccp(100, 200));
    EXPECT_EQ(sample<P>(CCBezierTo::actionWithDuration(1, absolute), node, {0.5f, 1}, xy),
              (std::vector<P>{{150, 275}, {200, 200}}));
}

// Absolute jumps and curves keep their targets across restarts and copies.
TEST_F(PropertyActionTest, AbsoluteJumpsAndCurvesLandOnTheirTargetEveryRun) {
    auto position = [&] { return std::vector<float>{node->position().x, node->position().y}; };
    using P = std::vector<float>;

    struct Case {
        const char* name;
        std::function<CCActionInterval*()> make;
    } cases[] = {
        {"jump", [] { return CCJumpTo::actionWithDuration(1, ccp(100, 40), 25, 3); }},
        {"bezier", [] { return CCBezierTo::actionWithDuration(1, {ccp(100, 40), ccp(0, 90), ccp(60, 90)}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A repeat restarts the same instance from where the last run ended.
        node->setPosition(ccp(10, 0));
        CCActionInterval* action = c.make();
        runToEnd(node, CCRepeat::actionWithAction(action, 3), 0.25f);
        EXPECT_EQ(position(), (P{100, 40}));

        // The same instance run again from elsewhere, and forever.
        node->setPosition(ccp(-50, 7));
        runToEnd(node, action, 0.25f);
        EXPECT_EQ(position(), (P{100, 40}));

        node->setPosition(ccp(0, 0));
        if (!node->isRunning()) node->onEnter();
        node->runAction(CCRepeatForever::actionWithAction(action));
        tick(0.25f);  // the first step counts no time
        for (int run = 0; run < 3; ++run) {
            for (int i = 0; i < 4; ++i) tick(0.25f);
            EXPECT_EQ(position(), (P{100, 40})) << "run " << run;
        }
        node->stopAllActions();

        // A copy made after runs still carries the absolute target.
        Ref<CCActionInterval> copy = Ref<CCActionInterval>::adopt(static_cast<CCActionInterval*>(action->copy()));
        node->setPosition(ccp(30, 30));
        runToEnd(node, copy, 0.25f);
        EXPECT_EQ(position(), (P{100, 40}));
    }
}

TEST_F(PropertyActionTest, ScalesMultiplyOrReachTheirEnds) {
    auto scales = [&] { return std::vector<float>{node->scaleX(), node->scaleY()}; };
    using P = std::vector<float>;

    node->setScale(1.5f);
    CCScaleBy* by = CCScaleBy::actionWithDuration(1, 2);
    runToEnd(node, by);
    EXPECT_EQ(scales(), (P{3, 3}));
    runToEnd(node, by->reverse());
    EXPECT_EQ(scales(), (P{1.5f, 1.5f}));

    node->setScale(1);
    EXPECT_EQ(sample<P>(CCScaleTo::actionWithDuration(1, 2, 3), node, {0.5f, 1}, scales),
              (std::vector<P>{{1.5f, 2}, {2, 3}}));
    node->setScaleX(2);
    node->setScaleY(4);
    EXPECT_EQ(sample<P>(CCScaleBy::actionWithDuration(1, 0.5f, 2), node, {1}, scales), (std::vector<P>{{1, 8}}));

    Ref<CCScaleBy> copy =
        Ref<CCScaleBy>::adopt(static_cast<CCScaleBy*>(CCScaleBy::actionWithDuration(1, 2, 5)->copy()));
    EXPECT_EQ(copy->className(), "CCScaleBy");
    EXPECT_EQ(copy->endScaleY(), 5.0f);
}

TEST_F(PropertyActionTest, BlinkShowsTheSecondHalfOfEachSlice) {
    // 3 blinks over 3 s: visible from 0.5 to 1 s, 1.5 to 2 s and 2.5 to 3 s.
    struct Sample {
        float seconds;
        bool visible;
    } samples[] = {{0.1f, false}, {0.4f, false}, {0.75f, true}, {1.25f, false},
                   {1.75f, true}, {2.2f, false}, {2.9f, true}};
    CCBlink* blink = CCBlink::actionWithDuration(3, 3);
    blink->startWithTarget(node);
    for (const Sample& s : samples) {
        blink->update(s.seconds / 3);
        EXPECT_EQ(node->visible(), s.visible) << s.seconds << " s";
    }

    // The final update (time up) shows the node, whatever the frame before showed.
    for (bool before : {true, false}) {
        node->setVisible(true);
        CCBlink* b = CCBlink::actionWithDuration(3, 3);
        b->startWithTarget(node);
        b->step(0);
        b->step(before ? 2.9f : 2.2f);
        EXPECT_EQ(node->visible(), before);
        b->step(1);
        EXPECT_TRUE(b->isDone());
        EXPECT_TRUE(node->visible());
    }
    EXPECT_EQ(CCBlink::actionWithDuration(2, 5)->reverse()->duration(), 2.0f);
}

TEST_F(PropertyActionTest, FadesAndTintsTruncateToBytes) {
    CCSprite* sprite = CCSprite::node();
    auto opacity = [&] { return static_cast<int>(sprite->opacity()); };

    sprite->setOpacity(255);
    EXPECT_EQ(sample<int>(CCFadeTo::actionWithDuration(1, 0), sprite, {0, 0.25f, 0.5f, 1}, opacity),
              (std::vector<int>{255, 191, 127, 0}));
    EXPECT_EQ(sample<int>(CCFadeIn::actionWithDuration(1), sprite, {0, 0.5f, 1}, opacity),
              (std::vector<int>{0, 127, 255}));
    EXPECT_EQ(sample<int>(CCFadeOut::actionWithDuration(1), sprite, {0, 0.5f, 1}, opacity),
              (std::vector<int>{255, 127, 0}));
    EXPECT_EQ(CCFadeIn::actionWithDuration(2)->reverse()->className(), "CCFadeOut");
    EXPECT_EQ(CCFadeOut::actionWithDuration(2)->reverse()->className(), "CCFadeIn");
    EXPECT_EQ(CCFadeOut::actionWithDuration(2)->reverse()->duration(), 2.0f);

    auto color = [&] {
        ccColor3B c = sprite->color();
        return std::vector<int>{c.r, c.g, c.b};
    };
    using C = std::vector<int>;
    sprite->setColor(ccc3(255, 255, 255));
    EXPECT_EQ(sample<C>(CCTintTo::actionWithDuration(1, 0, 128, 255), sprite, {0.5f, 1}, color),
              (std::vector<C>{{127, 191, 255}, {0, 128, 255}}));

    sprite->setColor(ccc3(200, 100, 0));
    CCTintBy* by = CCTintBy::actionWithDuration(1, -100, 50, 10);
    EXPECT_EQ(sample<C>(by, sprite, {0.5f, 1}, color), (std::vector<C>{{150, 125, 5}, {100, 150, 10}}));
    EXPECT_EQ(sample<C>(by->reverse(), sprite, {1}, color), (std::vector<C>{{200, 100, 0}}));

    // Copies carry their parameters.
    sprite->setOpacity(0);
    runToEnd(sprite, Ref<CCFadeTo>::adopt(static_cast<CCFadeTo*>(CCFadeTo::actionWithDuration(1, 99)->copy())));
    EXPECT_EQ(opacity(), 99);

    // A node without colour is left alone.
    Ref<CCNode> plain = CCNode::node();
    runToEnd(plain, CCFadeIn::actionWithDuration(0.5f));
    runToEnd(plain, CCTintBy::actionWithDuration(0.5f, 1, 1, 1));
}

// A sprite with four frames of 0.25 s each.
class AnimateTest : public PropertyActionTest {
protected:
    void SetUp() override {
        PropertyActionTest::SetUp();
        NSMutableArray* list = NSMutableArray::array();
        for (int i = 0; i < 4; ++i) {
            CCSpriteFrame* f = CCSpriteFrame::frameWithTexture(nullptr, CGRectMake(i * 10.0f, 0, 10, 10));
            frames.push_back(f);
            list->addObject(f);
        }
        animation = CCAnimation::animationWithFrames(list, 0.25f);
        sprite = CCSprite::node();
        original = CCSpriteFrame::frameWithTexture(nullptr, CGRectMake(0, 50, 5, 5));
        sprite->setDisplayFrame(original);
    }
    // Index of the frame the sprite shows, -1 for another one.
    int shown() const {
        for (size_t i = 0; i < frames.size(); ++i)
            if (sprite->isFrameDisplayed(frames[i])) return static_cast<int>(i);
        return -1;
    }

    std::vector<Ref<CCSpriteFrame>> frames;
    Ref<CCAnimation> animation;
    Ref<CCSprite> sprite;
    Ref<CCSpriteFrame> original;
};

TEST_F(AnimateTest, FramesTakeEqualSharesAndTheOriginalComesBack) {
    CCAnimate* animate = CCAnimate::actionWithAnimation(animation);
    EXPECT_EQ(animate->duration(), 1.0f);
    EXPECT_TRUE(animate->restoreOriginalFrame());
    EXPECT_EQ(sample<int>(animate, sprite, {0, 0.24f, 0.25f, 0.5f, 0.99f, 1}, [&] { return shown(); }),
              (std::vector<int>{0, 0, 1, 2, 3, 3}));
    animate->stop();
    EXPECT_TRUE(sprite->isFrameDisplayed(original));

    // Without restoring, the last frame stays.
    CCAnimate* again = CCAnimate::actionWithAnimation(animation, false);
    again->startWithTarget(sprite);
    again->update(0.1f);
    EXPECT_EQ(shown(), 0);
    again->update(1);
    again->stop();
    EXPECT_EQ(shown(), 3);  // no restore

    // The reverse plays copies of the frames backwards; copies keep everything.
    CCAnimate* back = CCAnimate::actionWithDuration(2, animation, false)->reverse();
    EXPECT_EQ(back->duration(), 2.0f);
    EXPECT_EQ(sample<int>(back, sprite, {0, 1}, [&] { return shown(); }), (std::vector<int>{3, 0}));
    EXPECT_NE(back->animation()->frames()->objectAtIndex(0), frames[3].get());
    Ref<CCAnimate> copy = Ref<CCAnimate>::adopt(static_cast<CCAnimate*>(animate->copy()));
    EXPECT_EQ(copy->animation(), animation.get());
    EXPECT_TRUE(copy->restoreOriginalFrame());

    EXPECT_EQ(assertionReason([] { CCAnimate::actionWithAnimation(nullptr); }),
              "Animate: argument Animation must be non-nil");
}

}  // namespace
