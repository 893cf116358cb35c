/*
 * Describes a side-view figure of boxes in one fixed table and lets the base class build it.
 * Offsets and joint anchors are measured from the centre of the head, so the position given at
 * creation is the head's and the body extends down to y -4.9875 before scaling. After build, the
 * outer parts are named and the base class's box sprites are added, in that order.
 */
#include "GameEngineCharacterRagdollSide.h"

NS_IMPLEMENT_CLASS(GameEngineCharacterRagdollSide, GameEngineCharacterRagdoll)

namespace {
using R = GameEngineCharacterRagdoll;
// The feet take numbers from kLooseBody upwards, so that the joint table can refer to them
// although they are not among the named parts.
constexpr int kFirstFoot = R::kLooseBody;
constexpr int kSecondFoot = R::kLooseBody + 1;

// densityFactor stays 1 except for the left thigh and the right calf, which pass 0.9.
R::BodySpec sideBox(int part, b2Vec2 offset, b2Vec2 halfExtents, float densityFactor = 1) {
    return {part, offset, R::BodySpec::kBox, halfExtents, {}, 0, densityFactor};
}
// The arms are of their own category and pass through other figures' arms.
R::BodySpec arm(int part, b2Vec2 offset, b2Vec2 halfExtents) {
    // Box2D lets two fixtures touch only if each one's mask contains the other's category. Arm
    // against arm gives 0x0002 & 0xFFFD = 0, so they pass; against the default category 0x0001 the
    // result is 1, and that contact remains. These bits count only where no shared non-zero group
    // index decides first.
    return {part, offset, R::BodySpec::kBox, halfExtents, {}, 0, 1, 0x0002, 0xFFFD};
}
}  // namespace

GameEngineCharacterRagdollSide* GameEngineCharacterRagdollSide::ragdollWithWorld(GameEnginePhysicWorld* world,
                                                                                 CGPoint position, float scale) {
    return makeFigure<GameEngineCharacterRagdollSide>(world, position, scale);
}

bool GameEngineCharacterRagdollSide::initWithWorld(GameEnginePhysicWorld* world, CGPoint position, float scale) {
    return GameEngineCharacterRagdoll::initWithWorld(world, position, scale) &&
           create(position, scale, 1.5f, 0.4f, 0.1f);
}

void GameEngineCharacterRagdollSide::createPhysicObjects(CGPoint position) {
    // Shared by all figures of this class. Each foot spans x -0.249375 to 0.605625 around an ankle
    // at x 0, so it sticks out beyond the calf, which ends at 0.21375, towards the side the arms
    // reach to.
    static const Figure figure{
        -1,
        {
            {kHead, {0, 0}, BodySpec::kCircle, {0, 0}, {}, 0.4453125f},
            sideBox(kChest, {0, -0.9975f}, {0.534375f, 0.35625f}),
            sideBox(kStomach, {0, -1.531875f}, {0.534375f, 0.35625f}),
            sideBox(kPelvis, {0, -2.06625f}, {0.534375f, 0.35625f}),
            arm(kLUpperArm, {0.64125f, -0.7125f}, {0.64125f, 0.2315625f}),
            arm(kRUpperArm, {0.64125f, -0.7125f}, {0.64125f, 0.2315625f}),
            arm(kLForearm, {1.603125f, -0.7125f}, {0.605625f, 0.21375f}),
            arm(kRForearm, {1.603125f, -0.7125f}, {0.605625f, 0.21375f}),
            sideBox(kLThigh, {0, -3.028125f}, {0.2671875f, 0.78375f}, 0.9f),
            sideBox(kRThigh, {0, -3.028125f}, {0.2671875f, 0.78375f}),
            sideBox(kLCalf, {0, -4.275f}, {0.21375f, 0.7125f}),
            sideBox(kRCalf, {0, -4.275f}, {0.21375f, 0.7125f}, 0.9f),
            sideBox(kFirstFoot, {0.178125f, -4.7025f}, {0.4275f, 0.1425f}),
            sideBox(kSecondFoot, {0.178125f, -4.7025f}, {0.4275f, 0.1425f}),
        },
        {
            {0, kUpperNeck, kChest, kHead, {0, -0.534375f}, -40, 40},
            {1, kLShoulder, kChest, kLUpperArm, {-0.106875f, -0.7125f}, -130, 85},
            {2, kRShoulder, kChest, kRUpperArm, {-0.4275f, -0.7125f}, -130, 85},
            {3, kLElbow, kLUpperArm, kLForearm, {1.175625f, -0.7125f}, -10, 130},
            {4, kRElbow, kRUpperArm, kRForearm, {1.175625f, -0.7125f}, -10, 130},
            {5, kUpperAbs, kChest, kStomach, {0, -1.246875f}, -15, 15},
            {6, kLowerAbs, kStomach, kPelvis, {0, -1.78125f}, -15, 15},
            {7, kLHip, kPelvis, kLThigh, {0, -2.565f}, -130, 0},
            {8, kRHip, kPelvis, kRThigh, {0, -2.565f}, -130, 0},
            {9, kLKnee, kLThigh, kLCalf, {0, -3.740625f}, -150, 0},
            {10, kRKnee, kRThigh, kRCalf, {0, -3.740625f}, -150, 0},
            {12, kLAnkle, kLCalf, kFirstFoot, {0, -4.7025f}, -30, 30},
            {13, kRAnkle, kRCalf, kSecondFoot, {0, -4.7025f}, -30, 30},
        },
    };
    build(figure, position);
    // The calves stand in for the feet here, since the feet are loose bodies and not parts.
    setOuterParts(kLForearm, kRForearm, kLCalf, kRCalf);
    addSprites();
}

void GameEngineCharacterRagdollSide::addSprites() { addBoxFigureSprites(); }
