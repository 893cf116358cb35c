#pragma once
// Points, sizes, rectangles and affine transforms in single precision, as the
// engine's geometry is.
#include <string>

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
