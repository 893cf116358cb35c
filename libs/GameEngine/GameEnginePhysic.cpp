/*
 * Scales points to physics metres and back through one shared object. Both factors are powers of
 * two, so ordinary values survive the round trip exactly: 20 points give 2.5 metres.
 */
#include "GameEnginePhysic.h"

NS_IMPLEMENT_CLASS(GameEnginePhysic, NSObject)

GameEnginePhysic* GameEnginePhysic::Instance() {
    static GameEnginePhysic* physic = nullptr;
    if (!physic) physic = NSMake<GameEnginePhysic>([](GameEnginePhysic* p) { return p->init(); });
    return physic;
}

CGPoint GameEnginePhysic::convertPointsToMeters(CGPoint p) const {
    return CGPointMake(p.x * kGameEngineMetersPerPoint, p.y * kGameEngineMetersPerPoint);
}

CGPoint GameEnginePhysic::convertMetersToPoints(CGPoint p) const {
    return CGPointMake(p.x * kGameEnginePointsPerMeter, p.y * kGameEnginePointsPerMeter);
}
