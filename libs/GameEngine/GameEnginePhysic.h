#pragma once
// The engine's conversion between screen points and physics metres: eight
// points to the metre. Reached through Instance().
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

// Points per physics metre, and its inverse as the engine multiplies by it.
constexpr float kGameEnginePointsPerMeter = 8.0f;
constexpr float kGameEngineMetersPerPoint = 0.125f;

class GameEnginePhysic : public NSObject {
    NS_CLASS(GameEnginePhysic, NSObject)

    // The shared instance, made on first use and kept for the process.
    static GameEnginePhysic* Instance();

    // Both coordinates times 0.125.
    CGPoint convertPointsToMeters(CGPoint p) const;
    // Both coordinates times 8.
    CGPoint convertMetersToPoints(CGPoint p) const;
};
