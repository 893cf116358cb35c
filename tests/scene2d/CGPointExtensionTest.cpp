/*
 * Checks the point helpers and the affine-to-GL matrix conversion against small inputs whose
 * answers can be worked out by hand. The table-driven tests loop over their cases and tag a
 * failure with its input or name. Plain equality is used where the floats should come out exact,
 * and a tolerance where rotation or division may round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Support/CGPointExtension.h"
#include "Support/TransformUtils.h"

TEST(PointMaths, NextPowerOfTwo) {
    struct Case {
        // Zero stays zero and an exact power is its own answer. 0x80000001 has no larger power of
        // two in 32 bits, so 0 is expected.
        unsigned in, out;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {64, 64}, {1023, 1024}, {1024, 1024}, {1025, 2048},
                 {0x80000000u, 0x80000000u}, {0x80000001u, 0}};
    for (const auto& c : cases) EXPECT_EQ(nextPowerOfTwo(c.in), c.out) << c.in;
}

TEST(PointMaths, ClampValueOrdersItsBounds) {
    struct Case {
        // The bounds may come in either order: 5 between 10 and 0 stays 5, and -1 rises to 0.
        float v, b1, b2, out;
    } cases[] = {{5, 10, 0, 5}, {-1, 10, 0, 0}, {11, 0, 10, 10}, {10, 0, 10, 10}, {0, 0, 10, 0}, {3, 3, 3, 3}};
    for (const auto& c : cases) EXPECT_EQ(clampValue(c.v, c.b1, c.b2), c.out) << c.v << " " << c.b1 << " " << c.b2;
}

TEST(PointMaths, LengthsAnglesAndRotation) {
    EXPECT_EQ(pointLength(ccp(3, 4)), 5.0f);
    EXPECT_EQ(pointDistance(ccp(1, 1), ccp(4, 5)), 5.0f);
    EXPECT_EQ(pointNormalize(ccp(0, -2)), ccp(0, -1));
    // A zero vector has no direction; callers get NaN in both parts and must test for it
    // themselves.
    CGPoint nan = pointNormalize(ccp(0, 0));
    EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.y));
    EXPECT_EQ(pointLerp(ccp(0, 10), ccp(10, 20), 0.25f), ccp(2.5f, 12.5f));
    EXPECT_EQ(pointComponentMultiply(ccp(2, 3), ccp(-4, 5)), ccp(-8, 15));
    EXPECT_FLOAT_EQ(pointToAngle(ccp(0, 2)), std::numbers::pi_v<float> / 2);
    EXPECT_FLOAT_EQ(pointToAngle(ccp(-1, 0)), std::numbers::pi_v<float>);

    const float halfPi = std::numbers::pi_v<float> / 2;
    CGPoint r = pointRotateByAngle(ccp(1, 0), ccp(0, 0), halfPi);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    // The offset from the pivot is (1, 0); a quarter turn makes it (0, 1), which added back to (2,
    // 2) gives (2, 3).
    r = pointRotateByAngle(ccp(3, 2), ccp(2, 2), halfPi);  // about a pivot
    EXPECT_NEAR(r.x, 2.0f, 1e-6f);
    EXPECT_NEAR(r.y, 3.0f, 1e-6f);

    // The small helpers agree with each other.
    EXPECT_EQ(ccpRotate(ccp(1, 2), ccpForAngle(0)), ccp(1, 2));
    EXPECT_EQ(ccpUnrotate(ccpRotate(ccp(1, 2), ccp(0, 1)), ccp(0, 1)), ccp(1, 2));
    EXPECT_EQ(ccpPerp(ccp(1, 2)), ccp(-2, 1));
    EXPECT_EQ(ccpRPerp(ccp(1, 2)), ccp(2, -1));
    // The dot product 6 over the squared length 4 is 1.5, and 1.5 times (2, 0) is (3, 0).
    EXPECT_EQ(ccpProject(ccp(3, 4), ccp(2, 0)), ccp(3, 0));
    EXPECT_EQ(ccpCross(ccp(1, 0), ccp(0, 1)), 1.0f);
    EXPECT_EQ(ccpMidpoint(ccp(0, 0), ccp(4, -2)), ccp(2, -1));
}

TEST(PointMaths, LineIntersection) {
    // S runs along A to B and T along C to D. The lines are endless, so a crossing outside either
    // segment is still a hit: from C (1, 1) towards D (1, 3), y = 0 lies at T = -0.5.
    struct Case {
        const char* name;
        CGPoint A, B, C, D;
        bool hit;
        float S, T;
    } cases[] = {
        {"crossing in both middles", {0, 0}, {2, 0}, {1, -1}, {1, 1}, true, 0.5f, 0.5f},
        {"crossing behind C", {0, 0}, {2, 0}, {1, 1}, {1, 3}, true, 0.5f, -0.5f},
        {"crossing beyond B", {0, 0}, {1, 0}, {3, -1}, {3, 1}, true, 3.0f, 0.5f},
        {"crossing before A", {0, 0}, {2, 0}, {-2, -1}, {-2, 1}, true, -1.0f, 0.5f},
        {"diagonals of a square", {0, 0}, {4, 4}, {0, 4}, {4, 0}, true, 0.5f, 0.5f},
        {"parallel horizontals", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false, 0, 0},
        {"same line", {0, 0}, {2, 0}, {3, 0}, {5, 0}, false, 0, 0},
        {"A equals B", {1, 1}, {1, 1}, {0, 0}, {2, 2}, false, 0, 0},
        {"C equals D", {0, 0}, {2, 0}, {1, 1}, {1, 1}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float S = -99, T = -99;
        EXPECT_EQ(lineIntersection(c.A, c.B, c.C, c.D, &S, &T), c.hit);
        // On a miss only the return value is checked, not what S and T hold.
        if (c.hit) {
            EXPECT_NEAR(S, c.S, 1e-6f);
            EXPECT_NEAR(T, c.T, 1e-6f);
        }
    }

    // A vertical C–D whose crossing lands a rounding step left of C's x: the
    // crossing is ahead of C, so T stays positive.
    float S = 0, T = 0;
    ASSERT_TRUE(lineIntersection(ccp(-5.32000017f, -2.01999998f), ccp(4.53999996f, 2.14000034f),
                                 ccp(1.35999966f, 9.73999977f), ccp(1.35999966f, -9.93999958f), &S, &T));
    EXPECT_NEAR(T, 8.94166f / 19.68f, 1e-5f);
}

TEST(TransformUtils, AffineToGLMatrixAndBack) {
    float m[16];
    for (float& v : m) v = 7;  // every element is written
    affineToGLMatrix(CGAffineTransformIdentity, m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;

    const CGAffineTransform t{2, 3, 4, 5, 6, 7};
    affineToGLMatrix(t, m);
    // Column-major order: the translation 6, 7 lands in elements 12 and 13.
    const float expected[16] = {2, 3, 0, 0, 4, 5, 0, 0, 0, 0, 1, 0, 6, 7, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << i;

    CGAffineTransform back;
    GLToAffineMatrix(m, back);
    EXPECT_EQ(back, t);
}
