#include "CGPointExtension.h"

#include <utility>

unsigned nextPowerOfTwo(unsigned x) {
    x = x - 1;
    x = x | (x >> 1);
    x = x | (x >> 2);
    x = x | (x >> 4);
    x = x | (x >> 8);
    x = x | (x >> 16);
    return x + 1;
}

float pointDistance(CGPoint a, CGPoint b) { return pointLength(ccpSub(a, b)); }

CGPoint pointLerp(CGPoint a, CGPoint b, float t) { return ccpAdd(ccpMult(a, 1.0f - t), ccpMult(b, t)); }

CGPoint pointComponentMultiply(CGPoint a, CGPoint b) { return ccp(a.x * b.x, a.y * b.y); }

float pointToAngle(CGPoint v) { return std::atan2(v.y, v.x); }

CGPoint pointRotateByAngle(CGPoint v, CGPoint pivot, float angle) {
    const CGPoint d = ccpSub(v, pivot);
    const float c = std::cos(angle), s = std::sin(angle);
    return ccp(d.x * c - d.y * s + pivot.x, d.x * s + d.y * c + pivot.y);
}

float clampValue(float value, float bound1, float bound2) {
    if (bound1 > bound2) std::swap(bound1, bound2);
    if (value < bound1) return bound1;
    if (value < bound2) return value;
    return bound2;
}

bool lineIntersection(CGPoint A, CGPoint B, CGPoint C, CGPoint D, float* S, float* T) {
    if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y)) return false;

    const CGPoint AB = ccpSub(B, A);
    const float length = pointLength(AB);
    const float cosA = AB.x / length;
    const float sinA = AB.y / length;

    // C and D in the frame where A is the origin and A–B runs along x.
    auto toFrame = [&](CGPoint p) {
        const CGPoint d = ccpSub(p, A);
        return ccp(d.x * cosA + d.y * sinA, d.y * cosA - d.x * sinA);
    };
    const CGPoint Cr = toFrame(C);
    const CGPoint Dr = toFrame(D);
    if (Cr.y == Dr.y) return false;  // parallel

    // Distance from A to the crossing along A–B.
    const float along = Dr.x + (Cr.x - Dr.x) * Dr.y / (Dr.y - Cr.y);
    const CGPoint P = ccpAdd(A, ccpMult(ccp(cosA, sinA), along));

    const CGPoint CP = ccpSub(P, C);
    const CGPoint CD = ccpSub(D, C);
    const float magnitude = std::sqrt(ccpLengthSQ(CP) / ccpLengthSQ(CD));

    if (S) *S = along / length;
    // The crossing lies behind C when it points away from D. Testing the sign
    // of the projection, rather than each coordinate's sign, keeps a rounding
    // speck in an axis-aligned C–D from turning T negative.
    if (T) *T = ccpDot(CP, CD) >= 0.0f ? magnitude : -magnitude;
    return true;
}
