#pragma once
// One point of a Bezier outline with the two control points of the span
// that ends on it.
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

class GameEngineLandscapeShapeBezierPoint : public NSObject {
    NS_CLASS(GameEngineLandscapeShapeBezierPoint, NSObject)

    CGPoint mainPoint{0, 0};
    CGPoint controlPoint1{0, 0};
    CGPoint controlPoint2{0, 0};
};
