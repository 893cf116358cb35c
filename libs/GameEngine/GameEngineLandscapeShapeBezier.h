#pragma once
// A landscape ground shape outlined by cubic Bezier spans, flattened into an
// open vertex chain of ten segments per span.
#include <vector>

#include "Foundation/Ref.h"
#include "GameEngineLandscapeShape.h"

#include "GameEngineLandscapeShapeBezierPoint.h"

class GameEngineLandscapeShapeBezier : public GameEngineLandscapeShape {
    NS_CLASS(GameEngineLandscapeShapeBezier, GameEngineLandscapeShape)

    // Autoreleased.
    static GameEngineLandscapeShapeBezier* shapeBezierWithDict(NSDictionary* dict);
    bool initWithDict(NSDictionary* dict);

    // Rebuilds the vertices with n segments per span: 1 + (points - 1) * n
    // vertices, none for fewer than two points.
    void computeVertices(int n);
    // The outline, closed, as a debugging aid.
    void draw() const;

    const std::vector<Ref<GameEngineLandscapeShapeBezierPoint>>& bezierPoints() const { return bezierPoints_; }
    void addBezierPoint(CGPoint main, CGPoint control1, CGPoint control2);

private:
    std::vector<Ref<GameEngineLandscapeShapeBezierPoint>> bezierPoints_;
};
