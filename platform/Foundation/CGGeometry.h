#pragma once
// Points, sizes, rectangles and affine transforms in single precision, as the
// engine's geometry is.
#include <limits>
#include <string>
#include <string_view>

struct CGPoint {
    float x = 0, y = 0;
    bool operator==(const CGPoint&) const = default;
};
struct CGSize {
    float width = 0, height = 0;
    bool operator==(const CGSize&) const = default;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};
// | a  b  0 |
// | c  d  0 |
// | tx ty 1 |
struct CGAffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CGAffineTransform&) const = default;
};

inline CGPoint CGPointMake(float x, float y) { return {x, y}; }
inline CGSize CGSizeMake(float w, float h) { return {w, h}; }
inline CGRect CGRectMake(float x, float y, float w, float h) { return {{x, y}, {w, h}}; }

inline const CGPoint CGPointZero{};
inline const CGSize CGSizeZero{};
inline const CGRect CGRectZero{};
inline const CGAffineTransform CGAffineTransformIdentity{};

// --- text forms ------------------------------------------------------------------
// "{x, y}", "{w, h}" and "{{x, y}, {w, h}}" with any whitespace around the
// parts and numbers in decimal (sign, fraction, exponent). Text that does not
// have this form, including anything but whitespace after the closing brace,
// gives zero values.
CGPoint CGPointFromString(std::string_view s);
CGSize CGSizeFromString(std::string_view s);
CGRect CGRectFromString(std::string_view s);
// "{1, 2}", "{{2, 4}, {99, 99}}": numbers as "%g" (6 significant digits)
// in any locale.
std::string NSStringFromCGPoint(CGPoint p);
std::string NSStringFromCGSize(CGSize s);
std::string NSStringFromCGRect(CGRect r);

// --- rectangles --------------------------------------------------------------------
// The null rectangle: what an empty intersection answers; origin at infinity.
inline const CGRect CGRectNull{{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()}, {0, 0}};

// The getters answer the standardized rectangle's values, so a negative size
// gives the same answers as its positive equivalent (width and height >= 0).
float CGRectGetMinX(CGRect r);
float CGRectGetMidX(CGRect r);
float CGRectGetMaxX(CGRect r);
float CGRectGetMinY(CGRect r);
float CGRectGetMidY(CGRect r);
float CGRectGetMaxY(CGRect r);
float CGRectGetWidth(CGRect r);
float CGRectGetHeight(CGRect r);
// Negative width or height turned positive, moving the origin to the minimum corner.
CGRect CGRectStandardize(CGRect r);
bool CGRectIsNull(CGRect r);
// Null, or zero width or height.
bool CGRectIsEmpty(CGRect r);
// Min edges inclusive, max edges exclusive: a point on the right or top edge is outside.
bool CGRectContainsPoint(CGRect r, CGPoint p);
// `inner` lies within `outer`, edges included; false when either is null.
bool CGRectContainsRect(CGRect outer, CGRect inner);
// The interiors overlap: rectangles that only touch do not intersect, and an
// empty rectangle intersects nothing.
bool CGRectIntersectsRect(CGRect a, CGRect b);
// The overlap (standardized), or CGRectNull when the interiors do not overlap
// (or a coordinate is NaN).
CGRect CGRectIntersection(CGRect a, CGRect b);
// The smallest rectangle holding both; a null rectangle is ignored.
CGRect CGRectUnion(CGRect a, CGRect b);
CGRect CGRectOffset(CGRect r, float dx, float dy);
// Standardized, then shrunk by dx on the left and right and dy at top and
// bottom (negative values grow it); CGRectNull when the size would turn negative.
CGRect CGRectInset(CGRect r, float dx, float dy);
// Same position and size once both are standardized.
bool CGRectEqualToRect(CGRect a, CGRect b);
bool CGPointEqualToPoint(CGPoint a, CGPoint b);
bool CGSizeEqualToSize(CGSize a, CGSize b);

// --- affine transforms -------------------------------------------------------------
// Row vectors: a point (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty).
CGAffineTransform CGAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
CGAffineTransform CGAffineTransformMakeTranslation(float tx, float ty);
CGAffineTransform CGAffineTransformMakeScale(float sx, float sy);
// Counter-clockwise by `angle` radians in a y-up space.
CGAffineTransform CGAffineTransformMakeRotation(float angle);
// Each applies the new step first, then `t`: Translate(t, ...) == Concat(MakeTranslation(...), t).
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, float tx, float ty);
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, float sx, float sy);
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, float angle);
// `t1` then `t2` (the matrix product t1 * t2).
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
// The inverse; a singular transform (determinant 0, or not finite) is answered unchanged.
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t);
bool CGAffineTransformIsIdentity(CGAffineTransform t);
bool CGAffineTransformEqualToTransform(CGAffineTransform a, CGAffineTransform b);
CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t);
// Sizes are vectors: no translation.
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t);
// The bounding box of the four transformed corners; a null rectangle stays null.
CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t);
