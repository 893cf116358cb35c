// Keyframe-animated characters on the fixture animations (see
// tests/fixtures/characters/make_fixtures.py for their keyframes).
#include <gtest/gtest.h>

#include <string>

#include "CCTexture2D.h"
#include "CharacterFixtures.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "GameEngineAnimatedCharacter.h"
#include "GameEngineAnimatedCharacterAnimation.h"
#include "GameEngineAnimatedCharacterComponent.h"

namespace {

using Character = GameEngineAnimatedCharacter;
using Component = GameEngineAnimatedCharacterComponent;

struct Pose {
    float x, y, rotation;
};

void expectPose(const Component* c, Pose p, const std::string& context) {
    EXPECT_FLOAT_EQ(c->position().x, p.x) << context;
    EXPECT_FLOAT_EQ(c->position().y, p.y) << context;
    EXPECT_FLOAT_EQ(c->rotation(), p.rotation) << context;
}

Component* componentOf(Character* character, size_t k) {
    return character->activeAnimation()->components().at(k).get();
}

class AnimatedCharacterTest : public CharacterTest {};

TEST_F(AnimatedCharacterTest, BuildsTheTreeWithPivotsAndTheFirstKeyframesImage) {
    Character* walker = Character::characterWithFile("walk");
    ASSERT_NE(walker, nullptr);
    GameEngineAnimatedCharacterAnimation* walk = walker->activeAnimation();
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->frameTime(), 100);
    EXPECT_EQ(walk->maxAnimationTime(), 1000);
    ASSERT_EQ(walk->components().size(), 3u);
    Component* torso = componentOf(walker, 0);
    Component* arm = componentOf(walker, 1);
    Component* hand = componentOf(walker, 2);
    EXPECT_EQ(torso->name(), "torso");
    EXPECT_EQ(arm->name(), "arm");
    EXPECT_EQ(hand->name(), "hand");
    EXPECT_EQ(torso->parent(), walker);
    EXPECT_EQ(arm->parent(), torso);
    EXPECT_EQ(arm->zOrder(), 1);
    EXPECT_EQ(hand->parent(), arm);

    // "torso-hd.png" is read as "torso.png"; the pivot (8, 16) of 16 x 32.
    ASSERT_NE(torso->texture(), nullptr);
    EXPECT_EQ(torso->texture()->pixelsWide(), 16u);
    EXPECT_EQ(torso->contentSize(), CGSizeMake(16, 32));
    EXPECT_EQ(torso->anchorPoint(), CGPointMake(0.5f, 0.5f));
    expectPose(torso, {100, 50, 0}, "torso");
    // Halved, negated, and placed from the torso's pivot.
    EXPECT_FLOAT_EQ(arm->anchorPoint().x, 0.5f);
    EXPECT_FLOAT_EQ(arm->anchorPoint().y, 20.0f / 24);
    expectPose(arm, {8, 36, -30}, "arm");
    // Nothing in slot 0: no image, no size, the origin.
    EXPECT_EQ(hand->texture(), nullptr);
    EXPECT_EQ(hand->contentSize(), CGSizeMake(0, 0));
    expectPose(hand, {0, 0, 0}, "hand");
    EXPECT_TRUE(hand->keyframe(3).valid);
    EXPECT_EQ(hand->keyframe(3).position, CGPointMake(4, 0));  // the arm's pivot (4, 20) added
}

TEST_F(AnimatedCharacterTest, SamplesInterpolateBetweenKeyframesAndHoldTheLast) {
    NSLogCapture log;
    Character* walker = Character::characterWithFile("walk");
    ASSERT_NE(walker, nullptr);
    walker->playAnimation("edges");
    ASSERT_EQ(walker->activeAnimation()->name(), "edges");
    Component* lone = componentOf(walker, 0);
    walker->playAnimation("walk");
    struct Case {
        Component* component;
        float time;
        Pose pose;
    } cases[] = {
        {componentOf(walker, 0), 0, {100, 50, 0}},
        {componentOf(walker, 0), 250, {125, 50, -25}},  // slots 0 and 4
        {componentOf(walker, 0), 400, {140, 50, -40}},  // on a keyframe
        {componentOf(walker, 0), 650, {120, 50, -20}},  // slots 4 and 9
        {componentOf(walker, 0), 950, {100, 50, 0}},    // after the last: it holds
        {componentOf(walker, 2), 250, {0, 0, 0}},       // before the first
        {componentOf(walker, 2), -20, {0, 0, 0}},
        {componentOf(walker, 2), 450, {9, 0, 45}},
        {componentOf(walker, 2), 800, {14, 0, 90}},
        {lone, 4700, {47, 0, 47}},
        {lone, 4750, {60.25f, 0, 59.75f}},  // slots 47 and 49
        {lone, 4800, {47, 0, 47}},          // from slot 48 on no later keyframe is looked for
        {lone, 5500, {100, 0, 98}},         // past the table: slot 49 is the last read
        {lone, 1e9f, {100, 0, 98}},
    };
    for (const Case& c : cases) {
        GameEngineAnimatedCharacterKeyframe k;
        c.component->getInterpolationData(c.time, k);
        const std::string context = c.component->name() + " at " + std::to_string(c.time);
        EXPECT_FLOAT_EQ(k.position.x, c.pose.x) << context;
        EXPECT_FLOAT_EQ(k.position.y, c.pose.y) << context;
        EXPECT_FLOAT_EQ(k.rotation, c.pose.rotation) << context;
    }
    // The file's bad entries were skipped, each with its line.
    EXPECT_TRUE(log.contains("keyframe index 50 is outside 0 to 49, skipped"));
    EXPECT_TRUE(log.contains("keyframe index -1 is outside 0 to 49, skipped"));
    EXPECT_TRUE(log.contains("keyframe entry 5 is not a dictionary, skipped"));
    EXPECT_TRUE(log.contains("edges: 6000 ms reach beyond the 50 keyframe slots of 100 ms"));
    EXPECT_EQ(lone->keyframe(0).position, CGPointZero);
}

TEST_F(AnimatedCharacterTest, TheClockLoopsDroppingTheOvershoot) {
    Character* walker = Character::characterWithFile("walk");
    ASSERT_NE(walker, nullptr);
    for (int i = 1; i <= 10; ++i) walker->tick(0.1f);
    EXPECT_EQ(walker->animationTime(), 1000);
    EXPECT_EQ(walker->animationFinishCount(), 0);
    walker->tick(0.1f);  // 1100 > 1000
    EXPECT_EQ(walker->animationTime(), 0);
    EXPECT_EQ(walker->animationFinishCount(), 1);
    expectPose(componentOf(walker, 0), {100, 50, 0}, "torso after the loop");
    walker->tick(0.25f);
    expectPose(componentOf(walker, 0), {125, 50, -25}, "torso at 250");
    // Playing again restarts the clock and the count.
    walker->playAnimation("walk");
    EXPECT_EQ(walker->animationTime(), 0);
    EXPECT_EQ(walker->animationFinishCount(), 0);
    EXPECT_EQ(componentOf(walker, 0)->parent(), walker);
}

TEST_F(AnimatedCharacterTest, AMorphBlendsFromThePoseAtTheCallIntoTheTargetPose) {
    Character* walker = Character::characterWithFile("walk");
    ASSERT_NE(walker, nullptr);
    GameEngineAnimatedCharacterAnimation* walk = walker->activeAnimation();
    for (int i = 0; i < 4; ++i) walker->tick(0.1f);
    expectPose(componentOf(walker, 0), {140, 50, -40}, "torso at 400");
    expectPose(componentOf(walker, 2), {7.3333335f, 0, 30}, "hand at 400");

    walker->playAnimation("wave", 0.5f, 0.4f);
    EXPECT_EQ(walker->morphTime(), 500);
    EXPECT_EQ(walker->morphTimeInitial(), 500);
    EXPECT_EQ(walker->animationTime(), 0);
    ASSERT_EQ(walker->activeAnimation()->name(), "wave");
    EXPECT_EQ(walk->root()->parent(), nullptr);
    EXPECT_EQ(componentOf(walker, 0)->parent(), walker);
    // Wave's keyframes are 200 ms apart: at 400 ms its torso is halfway
    // between its slots 0 and 4, whatever the walk's spacing was.
    EXPECT_EQ(componentOf(walker, 0)->morphEndKeyframe().position, CGPointMake(100, 150));

    walker->tick(0.25f);
    EXPECT_EQ(walker->morphTime(), 250);
    expectPose(componentOf(walker, 0), {120, 100, -20}, "torso halfway");
    expectPose(componentOf(walker, 1), {8, 36, 21}, "arm halfway");
    expectPose(componentOf(walker, 2), {15.666667f, 15, -30}, "hand halfway");

    // Past its end the morph hands over at the target time.
    walker->tick(0.3f);
    EXPECT_LT(walker->morphTime(), 1);
    EXPECT_EQ(walker->animationTime(), 400);
    expectPose(componentOf(walker, 0), {100, 150, 0}, "torso at wave's 400");
    walker->tick(0.1f);
    EXPECT_EQ(walker->animationTime(), 500);

    // A target past walk's table (50 slots of 100 ms) samples its last
    // keyframes, with a line in the log.
    NSLogCapture log;
    walker->playAnimation("walk", 0.5f, 6.0f);
    EXPECT_TRUE(log.contains("morph target 6000 ms lies beyond walk's 50 keyframe slots of 100 ms"));
    EXPECT_EQ(componentOf(walker, 2)->morphEndKeyframe().position, CGPointMake(14, 0));
    EXPECT_FLOAT_EQ(componentOf(walker, 2)->morphEndKeyframe().rotation, 90);
    log.clear();
    walker->playAnimation("wave", 0.5f, 9.8f);  // wave's slot 49
    EXPECT_FALSE(log.contains("lies beyond"));
}

TEST_F(AnimatedCharacterTest, SwitchesThatCannotMorphAndAnimationsThatCannotLoad) {
    NSLogCapture log;
    EXPECT_EQ(Character::characterWithFile("nothing"), nullptr);
    EXPECT_EQ(Character::characterWithFile("frozen"), nullptr);
    EXPECT_TRUE(log.contains("frozen: frame time 0 ms places no keyframe in time; not loaded"));

    // With nothing playing a morph is a plain switch.
    Character* bare = NSCreate<Character>();
    bare->tick(0.1f);
    bare->playAnimation("walk", 0.5f, 0);
    EXPECT_EQ(bare->morphTime(), 0);
    EXPECT_EQ(bare->morphTimeInitial(), 0);
    ASSERT_NE(bare->activeAnimation(), nullptr);
    GameEngineAnimatedCharacterAnimation* walk = bare->activeAnimation();

    // Into fewer components: a plain switch, logged.
    bare->playAnimation("still", 0.5f, 0);
    EXPECT_EQ(bare->morphTime(), 0);
    EXPECT_EQ(bare->activeAnimation()->name(), "still");
    EXPECT_TRUE(log.contains("a morph from 3 components into still's 1 is played as a plain switch"));
    // From fewer into more: the part with no match stands at its target pose.
    bare->playAnimation("walk", 0.5f, 0.4f);
    EXPECT_EQ(bare->activeAnimation(), walk);  // from the cache
    EXPECT_EQ(bare->morphTime(), 500);
    bare->tick(0.1f);
    expectPose(componentOf(bare, 2), {7.3333335f, 0, 30}, "hand at its target");

    // What cannot load leaves the current animation playing.
    for (const char* name : {"nothing", "frozen"}) {
        bare->playAnimation(name);
        EXPECT_EQ(bare->activeAnimation(), walk) << name;
        EXPECT_EQ(bare->dictAnimations()->objectForKey(name), nullptr) << name;
    }
    EXPECT_TRUE(log.contains("animation nothing cannot be played; the current one goes on"));
    EXPECT_EQ(bare->dictAnimations()->count(), 2u);
}

}  // namespace
