/*
 * Describes a side-view ragdoll as data and leaves the physics work to its base class. The
 * outlines give the polygon parts their shapes in local coordinates; createPhysicObjects places
 * them by offset in one table, adds the joints in the same figure coordinates and hands the table
 * to build, then names the outer parts and adds the sprites. The table holds neither position nor
 * scale, which arrive through initWithWorld, so one table serves figures of every size.
 */
#include "GameEngineCharacterRagdollDetailed.h"

#include "GameEnginePhysicObject.h"

NS_IMPLEMENT_CLASS(GameEngineCharacterRagdollDetailed, GameEngineCharacterRagdoll)

namespace {
using R = GameEngineCharacterRagdoll;

// Outlines counter-clockwise, metres, as drawn for the figure's sprites.
const std::vector<b2Vec2> kFootOutline{
    {-0.336f, 0.165f}, {-0.366f, -0.165f}, {0.366f, -0.159f}, {0.36f, -0.069f}, {-0.084f, 0.165f}};
// Outline, offset and joint anchor must be changed together. The calf's top edge at 0.6, placed at
// offset y -1.665, comes to -1.065, which is exactly the height of the knee anchor.
const std::vector<b2Vec2> kCalfOutline{{-0.174f, -0.6f}, {0.093f, -0.6f}, {0.174f, 0.6f}, {-0.156f, 0.6f}};
const std::vector<b2Vec2> kThighOutline{{-0.27f, -0.465f}, {0.048f, -0.465f}, {0.27f, 0.465f}, {-0.255f, 0.465f}};
const std::vector<b2Vec2> kPelvisOutline{
    {-0.267f, -0.273f}, {0.252f, -0.267f}, {0.378f, 0.273f}, {-0.243f, 0.273f}, {-0.378f, 0.03f}};
const std::vector<b2Vec2> kStomachOutline{{-0.309f, -0.282f}, {0.279f, -0.282f}, {0.309f, 0.282f}, {-0.273f, 0.282f}};
const std::vector<b2Vec2> kChestOutline{{-0.249f, -0.372f}, {0.327f, -0.372f}, {0.009f, 0.372f}, {-0.327f, 0.372f}};
const std::vector<b2Vec2> kNeckOutline{{-0.174f, -0.087f}, {0.159f, -0.087f}, {0.174f, 0.057f}, {-0.126f, 0.09f}};
const std::vector<b2Vec2> kUpperArmOutline{
    {-0.075f, -0.414f}, {0.126f, -0.414f}, {0.156f, 0.414f}, {-0.117f, 0.414f}, {-0.159f, 0.153f}};
// The forearm spans 0.129 to 0.855 once placed at offset y 0.492. The elbow anchor at 0.87 lies
// just above its top and the wrist anchor at 0.135 just inside its lower end.
const std::vector<b2Vec2> kForearmOutline{{-0.102f, -0.363f}, {0.066f, -0.363f}, {0.102f, 0.363f}, {-0.084f, 0.363f}};
const std::vector<b2Vec2> kHandOutline{
    {-0.141f, -0.204f}, {0.03f, -0.237f}, {0.141f, 0.084f}, {0.042f, 0.237f}, {-0.117f, 0.237f}};

// Fills the fields by position, so the order must follow BodySpec. The zero half extents and zero
// radius belong to the box and circle shapes.
R::BodySpec polygon(int part, b2Vec2 offset, const std::vector<b2Vec2>& outline) {
    return {part, offset, R::BodySpec::kPolygon, {0, 0}, outline, 0};
}
}  // namespace

GameEngineCharacterRagdollDetailed* GameEngineCharacterRagdollDetailed::ragdollWithWorld(GameEnginePhysicWorld* world,
                                                                                         CGPoint position,
                                                                                         float scale) {
    return makeFigure<GameEngineCharacterRagdollDetailed>(world, position, scale);
}

bool GameEngineCharacterRagdollDetailed::initWithWorld(GameEnginePhysicWorld* world, CGPoint position, float scale) {
    // The && keeps create from running on a figure whose base initialiser failed.
    return GameEngineCharacterRagdoll::initWithWorld(world, position, scale) &&
           create(position, scale, 2.0f, 0.4f, 0.1f);
}

void GameEngineCharacterRagdollDetailed::createPhysicObjects(CGPoint position) {
    // Built once, on the first call, and shared by later figures, so nothing that differs between
    // figures may go in here. Left and right twins have equal offsets and outlines and overlap
    // completely; with the group value 0 of the simple figure they would push each other apart. A
    // joint's limits depend on the order of its two parts: the knee lists calf before thigh with 0
    // to 150, which is the same bend as thigh before calf with -150 to 0. Whoever swaps the parts
    // must negate and exchange the limits.
    static const Figure figure{
        -1,
        {
            polygon(kLFoot, {0.069f, -2.439f}, kFootOutline),
            polygon(kRFoot, {0.069f, -2.439f}, kFootOutline),
            polygon(kLCalf, {-0.09f, -1.665f}, kCalfOutline),
            polygon(kRCalf, {-0.09f, -1.665f}, kCalfOutline),
            polygon(kLThigh, {0.033f, -0.612f}, kThighOutline),
            polygon(kRThigh, {0.033f, -0.612f}, kThighOutline),
            polygon(kPelvis, {0.048f, 0.123f}, kPelvisOutline),
            polygon(kStomach, {0.147f, 0.675f}, kStomachOutline),
            polygon(kChest, {0.126f, 1.341f}, kChestOutline),
            polygon(kNeck, {-0.018f, 1.806f}, kNeckOutline),
            {kHead, {0.066f, 2.214f}, BodySpec::kCircle, {0, 0}, {}, 0.345f},
            polygon(kLUpperArm, {-0.03f, 1.275f}, kUpperArmOutline),
            polygon(kRUpperArm, {-0.03f, 1.275f}, kUpperArmOutline),
            polygon(kLForearm, {-0.003f, 0.492f}, kForearmOutline),
            polygon(kRForearm, {-0.003f, 0.492f}, kForearmOutline),
            polygon(kLHand, {0.003f, -0.111f}, kHandOutline),
            polygon(kRHand, {0.003f, -0.111f}, kHandOutline),
        },
        {
            {0, kLAnkle, kLFoot, kLCalf, {-0.135f, -2.25f}, -30, 30},
            {1, kRAnkle, kRFoot, kRCalf, {-0.135f, -2.25f}, -30, 30},
            {2, kLKnee, kLCalf, kLThigh, {-0.09f, -1.065f}, 0, 150},
            {3, kRKnee, kRCalf, kRThigh, {-0.09f, -1.065f}, 0, 150},
            {4, kLHip, kLThigh, kPelvis, {0.015f, -0.135f}, -130, 0},
            {5, kRHip, kRThigh, kPelvis, {0.015f, -0.135f}, -130, 0},
            {6, kLowerAbs, kPelvis, kStomach, {0.105f, 0.405f}, -30, 30},
            {7, kUpperAbs, kStomach, kChest, {0.135f, 0.96f}, -30, 10},
            {8, kLowerNeck, kChest, kNeck, {0.135f, 0.96f}, -10, 10},
            {9, kUpperNeck, kChest, kHead, {-0.015f, 1.89f}, -35, 45},
            {10, kLShoulder, kChest, kLUpperArm, {-0.045f, 1.635f}, -60, 180},
            {11, kRShoulder, kChest, kRUpperArm, {-0.045f, 1.635f}, -60, 180},
            {12, kLElbow, kLForearm, kLUpperArm, {-0.015f, 0.87f}, -60, 180},
            {13, kRElbow, kRForearm, kRUpperArm, {-0.015f, 0.87f}, -160, 0},
            {14, kLWrist, kLHand, kLForearm, {-0.03f, 0.135f}, -10, 10},
            {15, kRWrist, kRHand, kRForearm, {-0.03f, 0.135f}, -10, 10},
        },
    };
    // Must come first: the sprites are attached to the parts that this creates.
    build(figure, position);
    setOuterParts(kLHand, kRHand, kLFoot, kRFoot);
    addSprites();
}

void GameEngineCharacterRagdollDetailed::addSprites() {
    // The left limbs behind the trunk, the right ones in front of it.
    addSpriteFor(LThigh(), "ragdollDetailedThigh.png");
    addSpriteFor(LCalf(), "ragdollDetailedCalf.png");
    addSpriteFor(LFoot(), "ragdollDetailedFoot.png");
    addSpriteFor(LUpperArm(), "ragdollDetailedUpperArm.png");
    addSpriteFor(LForearm(), "ragdollDetailedLowerArm.png");
    addSpriteFor(LHand(), "ragdollDetailedHand.png");
    // The right leg follows the left arm but still precedes the trunk; of the right limbs, only
    // the arm is added after trunk and head.
    addSpriteFor(RThigh(), "ragdollDetailedThigh.png");
    addSpriteFor(RCalf(), "ragdollDetailedCalf.png");
    addSpriteFor(RFoot(), "ragdollDetailedFoot.png");
    addSpriteFor(Neck(), "ragdollDetailedNeck.png");
    addSpriteFor(Chest(), "ragdollDetailedChest.png");
    addSpriteFor(Stomach(), "ragdollDetailedStomach.png");
    addSpriteFor(Pelvis(), "ragdollDetailedPelvis.png");
    addSpriteFor(Head(), "ragdollDetailedHead.png");
    addSpriteFor(RUpperArm(), "ragdollDetailedUpperArm.png");
    addSpriteFor(RForearm(), "ragdollDetailedLowerArm.png");
    addSpriteFor(RHand(), "ragdollDetailedHand.png");
}

// Without a chest the answer is CGPointZero, which a caller cannot tell from a real position
// there. Even a new figure does not report the position it was created with, because the chest has
// the offset {0.126, 1.341} from it.
CGPoint GameEngineCharacterRagdollDetailed::getPos() const { return Chest() ? Chest()->getPos() : CGPointZero; }
