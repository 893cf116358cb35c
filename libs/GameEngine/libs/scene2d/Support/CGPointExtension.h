#pragma once
// Point maths in single precision. The small operators are inline; the named
// functions of the engine's point rules live in the source file.
#include <cmath>

#include "Foundation/CGGeometry.h"

inline CGPoint ccp(float x, float y) { return CGPoint{x, y}; }
inline CGPoint ccpAdd(CGPoint a, CGPoint b) { return ccp(a.x + b.x, a.y + b.y); }
inline CGPoint ccpSub(CGPoint a, CGPoint b) { return ccp(a.x - b.x, a.y - b.y); }
inline CGPoint ccpNeg(CGPoint v) { return ccp(-v.x, -v.y); }
inline CGPoint ccpMult(CGPoint v, float s) { return ccp(v.x * s, v.y * s); }
inline CGPoint ccpMidpoint(CGPoint a, CGPoint b) { return ccpMult(ccpAdd(a, b), 0.5f); }
inline float ccpDot(CGPoint a, CGPoint b) { return a.x * b.x + a.y * b.y; }
inline float ccpCross(CGPoint a, CGPoint b) { return a.x * b.y - a.y * b.x; }
// Turned 90 degrees counter-clockwise / clockwise.
inline CGPoint ccpPerp(CGPoint v) { return ccp(-v.y, v.x); }
inline CGPoint ccpRPerp(CGPoint v) { return ccp(v.y, -v.x); }
// The projection of a onto b.
inline CGPoint ccpProject(CGPoint a, CGPoint b) { return ccpMult(b, ccpDot(a, b) / ccpDot(b, b)); }
// Complex multiplication: a rotated by the angle of b (and scaled by its length).
inline CGPoint ccpRotate(CGPoint a, CGPoint b) { return ccp(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x); }
inline CGPoint ccpUnrotate(CGPoint a, CGPoint b) { return ccp(a.x * b.x + a.y * b.y, a.y * b.x - a.x * b.y); }
inline float ccpLengthSQ(CGPoint v) { return ccpDot(v, v); }
inline CGPoint ccpForAngle(float radians) { return ccp(std::cos(radians), std::sin(radians)); }
inline CGPoint ccpFromSize(CGSize s) { return ccp(s.width, s.height); }

// Smallest power of two not below x (1 -> 1, 5 -> 8, 64 -> 64); 0 gives 0.
unsigned nextPowerOfTwo(unsigned x);

inline float pointLength(CGPoint v) { return std::sqrt(ccpLengthSQ(v)); }
float pointDistance(CGPoint a, CGPoint b);
// v / |v|; a zero vector gives non-numbers. Inline: particles call it per step.
inline CGPoint pointNormalize(CGPoint v) { return ccpMult(v, 1.0f / pointLength(v)); }
// a × (1 − t) + b × t.
CGPoint pointLerp(CGPoint a, CGPoint b, float t);
CGPoint pointComponentMultiply(CGPoint a, CGPoint b);
// atan2(y, x) in radians.
float pointToAngle(CGPoint v);
// v rotated about pivot by the angle in radians.
CGPoint pointRotateByAngle(CGPoint v, CGPoint pivot, float angle);

// The value held between the two bounds, which may come in either order.
float clampValue(float value, float bound1, float bound2);

// Where the lines A–B and C–D cross: A + S·(B − A) = C + T·(D − C). False when
// A equals B, C equals D, or the lines are parallel. T is negative when the
// crossing lies behind C.
bool lineIntersection(CGPoint A, CGPoint B, CGPoint C, CGPoint D, float* S, float* T);
