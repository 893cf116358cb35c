// The orbit camera, the progress actions with the progress-timer hook, and
// the tween of a named float property.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "CCActionCamera.h"
#include "CCActionProgressTimer.h"
#include "CCActionTween.h"
#include "CCCamera.h"
#include "CCNode.h"
#include "CCProgressTimer.h"
#include "Foundation/Ref.h"
#include "SceneTestSupport.h"

namespace {

// A timer that counts its geometry rebuilds.
class CountingTimer : public CCProgressTimer {
    NS_CLASS(CountingTimer, CCProgressTimer)

    int rebuilds = 0;

protected:
    void updateProgress() override { ++rebuilds; }
};

// A node with a tweenable "width" (registered setter) and an unregistered "depth".
class TweenTarget : public CCNode {
    NS_CLASS(TweenTarget, CCNode)

    std::vector<float> widths;
    void setWidth(float w) { widths.push_back(w); }
};

}  // namespace

NS_IMPLEMENT_CLASS(CountingTimer, CCProgressTimer)
NS_IMPLEMENT_CLASS(TweenTarget, CCNode, cls.method("setWidth:", &TweenTarget::setWidth);)

namespace {

struct Eye {
    float x, y, z;
};

Eye eyeOf(CCNode* node) {
    Eye e{};
    node->camera()->eyeX(&e.x, &e.y, &e.z);
    return e;
}

class CameraProgressTweenTest : public SceneTest {
protected:
    Ref<CCNode> node = CCNode::node();
};

TEST_F(CameraProgressTweenTest, OrbitTurnsTheViewHalfACircle) {
    // Radius 1 unit (FLT_EPSILON), angle from the z axis 0 to 180, no turn about it.
    CCOrbitCamera* orbit = CCOrbitCamera::actionWithDuration(1, 1, 0, 0, 180, 0, 0);
    orbit->startWithTarget(node);
    orbit->update(0);
    Eye e = eyeOf(node);
    EXPECT_EQ(e.x, 0.0f);
    EXPECT_EQ(e.y, 0.0f);
    EXPECT_EQ(e.z, FLT_EPSILON);  // above the centre on the +z side

    orbit->update(0.5f);  // through the x-z plane
    e = eyeOf(node);
    EXPECT_FLOAT_EQ(e.x, FLT_EPSILON);
    EXPECT_NEAR(e.z, 0.0f, FLT_EPSILON * 1e-6f);

    orbit->update(1);
    e = eyeOf(node);
    EXPECT_NEAR(e.x, 0.0f, FLT_EPSILON * 1e-6f);
    EXPECT_FLOAT_EQ(e.z, -FLT_EPSILON);  // on the -z side
    EXPECT_EQ(e.y, 0.0f);

    float radius = 0, zenith = 0;
    orbit->sphericalRadius(&radius, &zenith, nullptr);
    EXPECT_FLOAT_EQ(radius, 1.0f);
    EXPECT_FLOAT_EQ(zenith, 3.14159265f);
}

TEST_F(CameraProgressTweenTest, OrbitCirclesTheCentreItFoundAtTheStart) {
    // 2^20 units of FLT_EPSILON = 0.125, around a moved centre; the azimuth turns.
    node->camera()->setCenterX(5, 6, 7);
    node->camera()->setUpX(0, 0, 1);
    CCOrbitCamera* orbit = CCOrbitCamera::actionWithDuration(2, 1048576, 1048576, 90, 0, 0, 90);
    orbit->startWithTarget(node);
    orbit->update(0);
    Eye e = eyeOf(node);
    EXPECT_FLOAT_EQ(e.x, 5.125f);
    EXPECT_FLOAT_EQ(e.y, 6.0f);
    EXPECT_FLOAT_EQ(e.z, 7.0f);
    orbit->update(1);  // radius doubled, turned a quarter about z
    e = eyeOf(node);
    EXPECT_NEAR(e.x, 5.0f, 1e-6f);
    EXPECT_FLOAT_EQ(e.y, 6.25f);
    EXPECT_FLOAT_EQ(e.z, 7.0f);

    float radius = 0, zenith = 0, azimuth = 0;
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_FLOAT_EQ(radius, 2097152.0f);
    EXPECT_FLOAT_EQ(zenith, 3.14159265f / 2);
    EXPECT_FLOAT_EQ(azimuth, 3.14159265f / 2);

    // The centre and up vector are left alone.
    float cx, cy, cz, ux, uy, uz;
    node->camera()->centerX(&cx, &cy, &cz);
    node->camera()->upX(&ux, &uy, &uz);
    EXPECT_EQ(cx + cy + cz, 18.0f);
    EXPECT_EQ(uz, 1.0f);

    // Copies carry all parameters; the reverse runs the receiver backwards.
    Ref<CCOrbitCamera> copy = Ref<CCOrbitCamera>::adopt(static_cast<CCOrbitCamera*>(orbit->copy()));
    EXPECT_EQ(copy->duration(), 2.0f);
    Ref<CCNode> other = CCNode::node();
    copy->startWithTarget(other);
    copy->update(1);
    EXPECT_FLOAT_EQ(eyeOf(other).y, 0.25f);

    auto* back = NSCast<CCReverseTime>(orbit->reverse());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->innerAction(), orbit);
}

TEST_F(CameraProgressTweenTest, ProgressTimerHook) {
    Ref<CountingTimer> timer = Ref<CountingTimer>::adopt(new CountingTimer());
    timer->init();
    EXPECT_EQ(timer->percentage(), 0.0f);
    struct Step {
        float set, stored;
        int rebuilds;
    } steps[] = {
        {40, 40, 1}, {40, 40, 1},     // an equal value changes nothing
        {150, 100, 2}, {-5, 0, 3},    // clamped
        {NAN, 0, 3},                  // ignored
        {100, 100, 4},
    };
    for (const Step& s : steps) {
        timer->setPercentage(s.set);
        EXPECT_EQ(timer->percentage(), s.stored) << s.set;
        EXPECT_EQ(timer->rebuilds, s.rebuilds) << s.set;
    }
}

TEST_F(CameraProgressTweenTest, ProgressActionsDriveThePercentage) {
    Ref<CCProgressTimer> timer = CCProgressTimer::node();
    auto run = [&](CCActionInterval* action, std::vector<float> ts) {
        std::vector<float> out;
        action->startWithTarget(timer);
        for (float t : ts) {
            action->update(t);
            out.push_back(timer->percentage());
        }
        return out;
    };

    // A full timer starts again from 0; otherwise from where it is.
    timer->setPercentage(100);
    EXPECT_EQ(run(CCProgressTo::actionWithDuration(1, 60), {0, 0.5f, 1}), (std::vector<float>{0, 30, 60}));
    timer->setPercentage(40);
    EXPECT_EQ(run(CCProgressTo::actionWithDuration(1, 80), {0, 0.5f, 1}), (std::vector<float>{40, 60, 80}));

    // From-to ignores where the timer is; the timer clamps.
    CCProgressFromTo* fromTo = CCProgressFromTo::actionWithDuration(2, 20, 120);
    EXPECT_EQ(run(fromTo, {0, 0.5f, 1}), (std::vector<float>{20, 70, 100}));
    CCProgressFromTo* back = fromTo->reverse();
    EXPECT_EQ(back->duration(), 2.0f);
    EXPECT_EQ(run(back, {0, 1}), (std::vector<float>{100, 20}));

    Ref<CCProgressTo> toCopy =
        Ref<CCProgressTo>::adopt(static_cast<CCProgressTo*>(CCProgressTo::actionWithDuration(3, 10)->copy()));
    timer->setPercentage(50);
    EXPECT_EQ(toCopy->duration(), 3.0f);
    EXPECT_EQ(run(toCopy, {1}), (std::vector<float>{10}));
    Ref<CCProgressFromTo> fromToCopy = Ref<CCProgressFromTo>::adopt(static_cast<CCProgressFromTo*>(fromTo->copy()));
    EXPECT_EQ(run(fromToCopy, {0.25f}), (std::vector<float>{45}));

    // On something that is not a timer nothing happens.
    CCProgressTo* onNode = CCProgressTo::actionWithDuration(1, 10);
    onNode->startWithTarget(node);
    onNode->update(0.5f);
}

TEST_F(CameraProgressTweenTest, TweenSetsANamedFloatProperty) {
    Ref<TweenTarget> target = Ref<TweenTarget>::adopt(new TweenTarget());
    target->init();
    target->onEnter();
    EXPECT_EQ(CCActionTween::setterForKey("width"), sel("setWidth:"));

    CCActionTween* tween = CCActionTween::actionWithDuration(1, "width", 0, 10);
    tween->startWithTarget(target);
    for (float t : {0.0f, 0.5f, 1.0f}) tween->update(t);
    EXPECT_EQ(target->widths, (std::vector<float>{0, 5, 10}));

    // Reverse: same key, values exchanged. Copies carry key and values.
    target->widths.clear();
    CCActionTween* back = tween->reverse();
    EXPECT_EQ(back->key(), "width");
    Ref<CCActionTween> copy = Ref<CCActionTween>::adopt(static_cast<CCActionTween*>(tween->copy()));
    EXPECT_EQ(copy->key(), "width");
    EXPECT_EQ(copy->from(), 0.0f);
    EXPECT_EQ(copy->to(), 10.0f);
    target->runAction(back);
    target->runAction(copy);
    for (int i = 0; i < 3; ++i) tick(0.5f);
    EXPECT_EQ(target->widths, (std::vector<float>{10, 0, 5, 5, 0, 10}));

    // A key without a registered setter raises at the update.
    CCActionTween* unknown = CCActionTween::actionWithDuration(1, "depth", 0, 1);
    unknown->startWithTarget(target);
    try {
        unknown->update(0.5f);
        ADD_FAILURE() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "NSUnknownKeyException");
        EXPECT_NE(e.reason().find("not key value coding-compliant for the key depth."), std::string::npos)
            << e.reason();
    }

    // Every node's float setters are reachable by key.
    Ref<CCNode> node = Ref<CCNode>::adopt(new CCNode());
    node->init();
    CCActionTween* turn = CCActionTween::actionWithDuration(1, "rotation", 0, 90);
    turn->startWithTarget(node);
    turn->update(0.5f);
    EXPECT_EQ(node->rotation(), 45.0f);
}

}  // namespace
