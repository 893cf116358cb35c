/*
 * Checks the text forms, rectangle functions and affine transforms against results worked out by
 * hand. Values that come from plain arithmetic on small numbers are compared exactly, while those
 * that pass through a rotation or a general inverse get a small tolerance, mostly through the two
 * expectNear helpers. Two rules run through the rectangle tests: a negative size means the same
 * area measured from the opposite corner, and the null rectangle stands for "no area", which is
 * different from a zero-sized one. The tests share only constants, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Foundation/CGGeometry.h"

namespace {

// A quarter turn in radians. As a float it is slightly off the true value, so its cosine is tiny
// rather than 0, which is why rotated results are compared with a tolerance.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// Compares the stored fields as they are, without standardizing, so the same area written with a
// negative size would fail here.
void expectNear(CGRect actual, CGRect expected, float eps = 1e-5f) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, eps);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, eps);
    EXPECT_NEAR(actual.size.width, expected.size.width, eps);
    EXPECT_NEAR(actual.size.height, expected.size.height, eps);
}

// The same tolerance applies to the linear entries and to the translation, so it suits transforms
// with small offsets; large ones would need a bigger eps.
void expectNear(CGAffineTransform t, CGAffineTransform u, float eps = 1e-5f) {
    EXPECT_NEAR(t.a, u.a, eps);
    EXPECT_NEAR(t.b, u.b, eps);
    EXPECT_NEAR(t.c, u.c, eps);
    EXPECT_NEAR(t.d, u.d, eps);
    EXPECT_NEAR(t.tx, u.tx, eps);
    EXPECT_NEAR(t.ty, u.ty, eps);
}

}  // namespace

// Spaces are accepted around the braces and numbers, but the whole string has to match. Text that
// starts well, such as "{1,2}x", gives the zero value and not the part already read.
TEST(CGGeometryText, ReadsTheLenientForms) {
    struct PointCase {
        const char* text;
        CGPoint expected;
    } points[] = {
        {"{1,2}", {1, 2}},
        {"{ 1.5 , -2 }", {1.5f, -2}},
        {"  {3,4}\n", {3, 4}},
        {"{1e2,-.5}", {100, -0.5f}},
        {"{+0.25,7.}", {0.25f, 7}},
        // malformed
        {"", {}},
        {"1,2", {}},
        {"{1,2", {}},
        {"{1 2}", {}},
        {"{1,}", {}},
        {"{,2}", {}},
        {"{1,2,3}", {}},
        {"{1,2}x", {}},
        {"{a,b}", {}},
        {"{inf,1}", {}},
        {"{{1,2}}", {}},
    };
    // The quotes make an empty or space-padded text visible in a failure message.
    for (const PointCase& c : points) EXPECT_EQ(CGPointFromString(c.text), c.expected) << '"' << c.text << '"';

    EXPECT_EQ(CGSizeFromString("{10, 20.5}"), CGSizeMake(10, 20.5f));
    EXPECT_EQ(CGSizeFromString("{10}"), CGSizeZero);

    struct RectCase {
        const char* text;
        CGRect expected;
    } rects[] = {
        {"{{2,4},{99,99}}", {{2, 4}, {99, 99}}},
        {"{ { -1.5 , 2 } , { 3 , 4e1 } }", {{-1.5f, 2}, {3, 40}}},
        {"{{0,0},{-5,-6}}", {{0, 0}, {-5, -6}}},
        // malformed
        {"{{2,4},{99}}", {}},
        {"{2,4,99,99}", {}},
        {"{{2,4}{99,99}}", {}},
        {"{{2,4},{99,99}", {}},
        {"{{2,4},{99,99}}}", {}},
        {"{1,2}", {}},
    };
    for (const RectCase& c : rects) EXPECT_EQ(CGRectFromString(c.text), c.expected) << '"' << c.text << '"';
}

// %g keeps six significant digits: 123456.7 is rounded to 123457, and 1e7 switches to exponent
// form because its exponent reaches that precision.
TEST(CGGeometryText, WritesWithPercentG) {
    EXPECT_EQ(NSStringFromCGPoint({1, 2}), "{1, 2}");
    EXPECT_EQ(NSStringFromCGPoint({1.5f, -0.25f}), "{1.5, -0.25}");
    EXPECT_EQ(NSStringFromCGSize({1e7f, 0.1f}), "{1e+07, 0.1}");
    EXPECT_EQ(NSStringFromCGSize({123456.7f, 0}), "{123457, 0}");
    EXPECT_EQ(NSStringFromCGRect(CGRectMake(2, 4, 99, 99)), "{{2, 4}, {99, 99}}");
    const CGRect r = CGRectMake(-3.5f, 0.125f, 640, 960);
    // The round trip is exact only because these numbers fit in six digits; 123456.7 would come
    // back as 123457.
    EXPECT_EQ(CGRectFromString(NSStringFromCGRect(r)), r);
}

TEST(CGGeometryRect, GettersStandardizeNegativeSizes) {
    // Starting at x = 10 with width -4, the rectangle covers 6 to 10, so its middle is 8 and its
    // width reads as 4.
    const CGRect r = CGRectMake(10, 20, -4, 6);
    EXPECT_EQ(CGRectGetMinX(r), 6);
    EXPECT_EQ(CGRectGetMidX(r), 8);
    EXPECT_EQ(CGRectGetMaxX(r), 10);
    EXPECT_EQ(CGRectGetMinY(r), 20);
    EXPECT_EQ(CGRectGetMidY(r), 23);
    EXPECT_EQ(CGRectGetMaxY(r), 26);
    EXPECT_EQ(CGRectGetWidth(r), 4);
    EXPECT_EQ(CGRectGetHeight(r), 6);
    EXPECT_EQ(CGRectStandardize(r), CGRectMake(6, 20, 4, 6));
    // Equality compares the areas covered: both rectangles span 0 to 10 on each axis.
    EXPECT_TRUE(CGRectEqualToRect(CGRectMake(0, 0, 10, 10), CGRectMake(10, 10, -10, -10)));
    EXPECT_FALSE(CGRectEqualToRect(CGRectMake(0, 0, 10, 10), CGRectMake(0, 0, 10, 11)));
    EXPECT_TRUE(CGPointEqualToPoint({1, 2}, {1, 2}));
    EXPECT_FALSE(CGSizeEqualToSize({1, 2}, {2, 1}));
}

// A point on the minimum edges is inside and one on the maximum edges is outside, so tiles that
// share an edge never both claim a point.
TEST(CGGeometryRect, ContainmentEdges) {
    const CGRect r = CGRectMake(0, 0, 10, 10);
    struct Case {
        CGPoint p;
        bool inside;
    } cases[] = {
        {{0, 0}, true},      {{9.99f, 5}, true}, {{10, 5}, false},     {{5, 10}, false},
        {{-0.01f, 5}, false}, {{5, -0.01f}, false}, {{10, 10}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CGRectContainsPoint(r, c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_TRUE(CGRectContainsPoint(CGRectMake(10, 10, -10, -10), {0, 0}));
    // With no width or height, even the rectangle's own origin is outside.
    EXPECT_FALSE(CGRectContainsPoint(CGRectMake(5, 5, 0, 0), {5, 5}));
    EXPECT_FALSE(CGRectContainsPoint(CGRectNull, {0, 0}));

    // Unlike points, an inner rectangle may reach the maximum edges: 2 + 8 = 10 still fits, 2 + 9
    // = 11 does not.
    EXPECT_TRUE(CGRectContainsRect(r, r));
    EXPECT_TRUE(CGRectContainsRect(r, CGRectMake(2, 2, 8, 8)));
    EXPECT_FALSE(CGRectContainsRect(r, CGRectMake(2, 2, 8, 9)));
    EXPECT_TRUE(CGRectContainsRect(r, CGRectMake(10, 10, -3, -3)));
    EXPECT_FALSE(CGRectContainsRect(r, CGRectNull));
    EXPECT_FALSE(CGRectContainsRect(CGRectNull, r));
}

TEST(CGGeometryRect, IntersectionUnionInset) {
    const CGRect a = CGRectMake(0, 0, 10, 10);
    EXPECT_EQ(CGRectIntersection(a, CGRectMake(5, 5, 10, 10)), CGRectMake(5, 5, 5, 5));
    // The second rectangle standardizes to 5 to 15 on both axes, leaving 5 to 10 in common.
    EXPECT_EQ(CGRectIntersection(a, CGRectMake(15, 15, -10, -10)), CGRectMake(5, 5, 5, 5));
    EXPECT_TRUE(CGRectIntersectsRect(a, CGRectMake(9, 9, 5, 5)));
    // Touching edges, disjoint rectangles and empty ones do not intersect.
    for (CGRect b : {CGRectMake(10, 0, 5, 5), CGRectMake(20, 20, 1, 1), CGRectMake(5, 5, 0, 0), CGRectNull}) {
        // A shared edge gives the null rectangle, not one of zero width, so callers can test the
        // result with CGRectIsNull.
        EXPECT_TRUE(CGRectIsNull(CGRectIntersection(a, b)));
        EXPECT_FALSE(CGRectIntersectsRect(a, b));
    }
    // Comparisons with NaN are false, so a check that only looks for disjoint edges would let this
    // one through as an overlap.
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(a, CGRectMake(NAN, 0, 5, 5))));

    // The union is the bounding box, so it also covers the gap between the two squares.
    EXPECT_EQ(CGRectUnion(CGRectMake(0, 0, 1, 1), CGRectMake(5, 5, 1, 1)), CGRectMake(0, 0, 6, 6));
    // Null adds nothing to a union, and the other operand comes back standardized: 3 with size -1
    // becomes 2 with size 1.
    EXPECT_EQ(CGRectUnion(CGRectNull, CGRectMake(3, 3, -1, -1)), CGRectMake(2, 2, 1, 1));
    EXPECT_EQ(CGRectUnion(a, CGRectNull), a);
    EXPECT_TRUE(CGRectIsNull(CGRectUnion(CGRectNull, CGRectNull)));

    // Each inset applies to both sides, so the width drops to 10 - 2 * 2 = 6 and the height to 10
    // - 2 * 3 = 4.
    EXPECT_EQ(CGRectInset(a, 2, 3), CGRectMake(2, 3, 6, 4));
    EXPECT_EQ(CGRectInset(a, -1, 0), CGRectMake(-1, 0, 12, 10));
    EXPECT_EQ(CGRectInset(a, 5, 5), CGRectMake(5, 5, 0, 0));
    // An inset of 5 leaves a zero-sized rectangle at the centre, but 6 would make the width -2.
    // That becomes null instead of being read as a flipped rectangle.
    EXPECT_TRUE(CGRectIsNull(CGRectInset(a, 6, 0)));
    EXPECT_EQ(CGRectOffset(a, 1, -2), CGRectMake(1, -2, 10, 10));
    EXPECT_TRUE(CGRectIsNull(CGRectOffset(CGRectNull, 1, 1)));

    EXPECT_TRUE(CGRectIsEmpty(CGRectNull));
    EXPECT_TRUE(CGRectIsEmpty(CGRectMake(3, 3, 0, 5)));
    // A negative width is not empty; this one covers x from 2 to 3.
    EXPECT_FALSE(CGRectIsEmpty(CGRectMake(3, 3, -1, 5)));
    EXPECT_FALSE(CGRectIsNull(CGRectZero));
}

TEST(CGGeometryAffine, RotationAndOrderOfSteps) {
    const CGAffineTransform rot = CGAffineTransformMakeRotation(kHalfPi);
    const CGPoint x = CGPointApplyAffineTransform({1, 0}, rot);
    const CGPoint y = CGPointApplyAffineTransform({0, 1}, rot);
    EXPECT_NEAR(x.x, 0, 1e-6f);
    EXPECT_NEAR(x.y, 1, 1e-6f);
    EXPECT_NEAR(y.x, -1, 1e-6f);
    EXPECT_NEAR(y.y, 0, 1e-6f);

    // Concat(t1, t2) applies t1 first.
    const CGAffineTransform move = CGAffineTransformMakeTranslation(1, 0);
    const CGAffineTransform grow = CGAffineTransformMakeScale(2, 3);
    // Moving first takes (0, 1) to (1, 1), then scaling gives (2, 3). In the other order, scaling
    // gives (0, 3) and the move gives (1, 3).
    EXPECT_EQ(CGPointApplyAffineTransform({0, 1}, CGAffineTransformConcat(move, grow)), CGPointMake(2, 3));
    EXPECT_EQ(CGPointApplyAffineTransform({0, 1}, CGAffineTransformConcat(grow, move)), CGPointMake(1, 3));
    // The modifying forms put their step before the given transform.
    EXPECT_EQ(CGAffineTransformTranslate(grow, 1, 0), CGAffineTransformConcat(move, grow));
    EXPECT_EQ(CGAffineTransformScale(move, 2, 3), CGAffineTransformConcat(grow, move));
    expectNear(CGAffineTransformRotate(move, kHalfPi), CGAffineTransformConcat(rot, move));

    EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransformMake(1, 0, 0, 1, 0, 0)));
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransformConcat(move, CGAffineTransformMakeTranslation(-1, 0))));
    EXPECT_FALSE(CGAffineTransformIsIdentity(move));
    // A size has no position, so the translation is ignored: 4 * 2 and 5 * 3.
    EXPECT_EQ(CGSizeApplyAffineTransform({4, 5}, CGAffineTransformTranslate(grow, 100, 100)), CGSizeMake(8, 15));
}

TEST(CGGeometryAffine, InverseUndoesTheTransform) {
    CGAffineTransform t = CGAffineTransformMakeTranslation(3, -2);
    // Each call puts its step in front, so a point is rotated first, then scaled, then moved.
    t = CGAffineTransformScale(t, 2, 0.5f);
    t = CGAffineTransformRotate(t, 0.7f);
    const CGAffineTransform inv = CGAffineTransformInvert(t);
    expectNear(CGAffineTransformConcat(t, inv), CGAffineTransformIdentity);
    expectNear(CGAffineTransformConcat(inv, t), CGAffineTransformIdentity);
    const CGPoint p = CGPointApplyAffineTransform(CGPointApplyAffineTransform({7, -11}, t), inv);
    EXPECT_NEAR(p.x, 7, 1e-4f);
    EXPECT_NEAR(p.y, -11, 1e-4f);

    // The determinant is 1 * 4 - 2 * 2 = 0, so there is no inverse and the input comes back
    // unchanged. Callers get no other sign of failure here.
    const CGAffineTransform singular = CGAffineTransformMake(1, 2, 2, 4, 5, 6);
    EXPECT_EQ(CGAffineTransformInvert(singular), singular);
    EXPECT_EQ(CGAffineTransformInvert(CGAffineTransformMakeScale(0, 1)), CGAffineTransformMakeScale(0, 1));
}

TEST(CGGeometryAffine, RectBecomesTheBoundingBoxOfItsCorners) {
    const CGRect r = CGRectMake(0, 0, 2, 1);
    // The far corner (2, 1) turns to (-1, 2), so the box runs from -1 to 0 across and from 0 to 2
    // down.
    expectNear(CGRectApplyAffineTransform(r, CGAffineTransformMakeRotation(kHalfPi)), CGRectMake(-1, 0, 1, 2));
    // Turned by an eighth, the unit square stands on a corner; its diagonal, the square root of 2,
    // becomes both width and height.
    const float s = std::sqrt(2.0f);
    expectNear(CGRectApplyAffineTransform(CGRectMake(0, 0, 1, 1), CGAffineTransformMakeRotation(kHalfPi / 2)),
               CGRectMake(-s / 2, 0, s, s));
    // Mirroring and translating a rect with a negative size.
    EXPECT_EQ(CGRectApplyAffineTransform(CGRectMake(2, 2, -2, -1), CGAffineTransformMake(-1, 0, 0, 1, 10, 5)),
              CGRectMake(8, 6, 2, 1));
    // Null has to survive a transform, or "no area" would turn into a real rectangle.
    EXPECT_TRUE(CGRectIsNull(CGRectApplyAffineTransform(CGRectNull, CGAffineTransformMakeScale(2, 2))));
}
