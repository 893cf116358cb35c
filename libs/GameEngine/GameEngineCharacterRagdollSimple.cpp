/*
 * Describes a front-view figure of boxes in one fixed table, measured from the centre of the head,
 * and lets the base class build it. Since its parts can collide with each other, the table itself
 * has to keep parts without a common joint from overlapping at the start. Build comes before the
 * naming of the outer parts and the sprites, which rely on the parts it made.
 */
#include "GameEngineCharacterRagdollSimple.h"

NS_IMPLEMENT_CLASS(GameEngineCharacterRagdollSimple, GameEngineCharacterRagdoll)

namespace {
using R = GameEngineCharacterRagdoll;

// Leaves out the trailing fields, so density and collision filter keep the defaults of BodySpec.
R::BodySpec simpleBox(int part, b2Vec2 offset, b2Vec2 halfExtents) {
    return {part, offset, R::BodySpec::kBox, halfExtents, {}, 0};
}
}  // namespace

GameEngineCharacterRagdollSimple* GameEngineCharacterRagdollSimple::ragdollWithWorld(GameEnginePhysicWorld* world,
                                                                                     CGPoint position, float scale) {
    return makeFigure<GameEngineCharacterRagdollSimple>(world, position, scale);
}

bool GameEngineCharacterRagdollSimple::initWithWorld(GameEnginePhysicWorld* world, CGPoint position, float scale) {
    return GameEngineCharacterRagdoll::initWithWorld(world, position, scale) &&
           create(position, scale, 1.5f, 0.4f, 0.1f);
}

void GameEngineCharacterRagdollSimple::createPhysicObjects(CGPoint position) {
    // Joined boxes overlap on purpose: the thigh ends at y -3.811875, the calf begins at -3.5625,
    // and the knee anchor at -3.740625 lies between. Unjoined ones must start apart: the thighs'
    // inner edges are at x -0.0178125 and 0.0178125, a gap of only 0.035625, so wider thighs need
    // larger offsets. To mirror a limb, negate x and both limits and exchange the limits, as the
    // left shoulder's -85 to 130 becomes -130 to 85 on the right.
    static const Figure figure{
        0,
        {
            {kHead, {0, 0}, BodySpec::kCircle, {0, 0}, {}, 0.4453125f},
            simpleBox(kChest, {0, -0.9975f}, {0.534375f, 0.35625f}),
            simpleBox(kStomach, {0, -1.531875f}, {0.534375f, 0.35625f}),
            simpleBox(kPelvis, {0, -2.06625f}, {0.534375f, 0.35625f}),
            simpleBox(kLUpperArm, {-1.06875f, -0.7125f}, {0.64125f, 0.2315625f}),
            simpleBox(kRUpperArm, {1.06875f, -0.7125f}, {0.64125f, 0.2315625f}),
            simpleBox(kLForearm, {-2.030625f, -0.7125f}, {0.605625f, 0.21375f}),
            simpleBox(kRForearm, {2.030625f, -0.7125f}, {0.605625f, 0.21375f}),
            simpleBox(kLThigh, {-0.285f, -3.028125f}, {0.2671875f, 0.78375f}),
            simpleBox(kRThigh, {0.285f, -3.028125f}, {0.2671875f, 0.78375f}),
            simpleBox(kLCalf, {-0.285f, -4.275f}, {0.21375f, 0.7125f}),
            simpleBox(kRCalf, {0.285f, -4.275f}, {0.21375f, 0.7125f}),
        },
        {
            {0, kUpperNeck, kChest, kHead, {0, -0.534375f}, -40, 40},
            {1, kLShoulder, kChest, kLUpperArm, {-0.64125f, -0.7125f}, -85, 130},
            {2, kRShoulder, kChest, kRUpperArm, {0.64125f, -0.7125f}, -130, 85},
            {3, kLElbow, kLUpperArm, kLForearm, {-1.603125f, -0.7125f}, -130, 10},
            {4, kRElbow, kRUpperArm, kRForearm, {1.603125f, -0.7125f}, -10, 130},
            {5, kUpperAbs, kChest, kStomach, {0, -1.246875f}, -15, 15},
            {6, kLowerAbs, kStomach, kPelvis, {0, -1.78125f}, -15, 15},
            {7, kLHip, kPelvis, kLThigh, {-0.285f, -2.565f}, -25, 45},
            {8, kRHip, kPelvis, kRThigh, {0.285f, -2.565f}, -45, 25},
            {9, kLKnee, kLThigh, kLCalf, {-0.285f, -3.740625f}, -25, 115},
            {10, kRKnee, kRThigh, kRCalf, {0.285f, -3.740625f}, -115, 25},
        },
    };
    build(figure, position);
    // This figure has no hands or feet, so forearms and calves are the ends of its limbs.
    setOuterParts(kLForearm, kRForearm, kLCalf, kRCalf);
    addSprites();
}

void GameEngineCharacterRagdollSimple::addSprites() { addBoxFigureSprites(); }
