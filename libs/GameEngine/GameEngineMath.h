#pragma once
// The engine's value scaling, geometric tests and random draws, reached
// through Instance(). The draws use the C library's random(), not
// GameEngineRandom.
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

class GameEngineMath : public NSObject {
    NS_CLASS(GameEngineMath, NSObject)

    static GameEngineMath* Instance();

    // s mapped linearly from [a, b] onto [c, d], not clamped.
    float scaleValueWithSource(float s, float a, float b, float c, float d) const;
    // d - (d - c) / (b - a) x (s - a): note the maximum comes before the minimum.
    float scaleValueInvertedWithSource(float s, float a, float b, float d, float c) const;
    float getMaxFloatFromA(float a, float b, float c) const;

    // Edges included.
    bool rect(CGRect r, CGPoint p) const;
    // 2 when p is outside r grown by th left and right and tv top and bottom;
    // else 0 inside r, 1 in the margin.
    int rect(CGRect r, CGPoint p, float th, float tv) const;
    // The sign of the turn P1 -> P2 -> P3: 1, -1 or 0.
    int check_tri_clock_dirP1(CGPoint p1, CGPoint p2, CGPoint p3) const;
    // Whether the segments P1-P2 and P3-P4 cross (collinear touching does not count).
    bool lineIntersectsP1(CGPoint p1, CGPoint p2, CGPoint p3, CGPoint p4) const;
    bool circleAt(CGPoint c, float radius, CGRect r) const;

    bool getRandomBoolWithChance(int percent) const;
    bool getRandomBool() const;
    // a when b < a; else a value from a to b inclusive.
    int getRandomFrom(int a, int b) const;
};
