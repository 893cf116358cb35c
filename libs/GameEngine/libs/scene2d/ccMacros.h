#pragma once
// Small helpers of the 2D engine: angle conversion, the default blend
// factors and point/pixel conversion through the effective content scale.
#include <GLES/gl.h>

#include <cstdlib>

#include "Foundation/CGGeometry.h"
#include "ccContentScale.h"

// The float nearest pi / 180, and its inverse.
#define CC_DEGREES_TO_RADIANS(angle) ((angle) * 0.01745329252f)
#define CC_RADIANS_TO_DEGREES(angle) ((angle) * 57.29577951f)

// The blend function every node starts with: premultiplied alpha.
#define CC_BLEND_SRC GL_ONE
#define CC_BLEND_DST GL_ONE_MINUS_SRC_ALPHA

// Random numbers from the system's random(): [-1, 1] and [0, 1].
#define CCRANDOM_MINUS1_1() ((random() / (float)0x3fffffff) - 1.0f)
#define CCRANDOM_0_1() ((random() / (float)0x7fffffff))

// The effective content scale (points to pixels), read anew at each use.
#define CC_CONTENT_SCALE_FACTOR() effectiveContentScaleFactor()

inline CGRect CC_RECT_PIXELS_TO_POINTS(CGRect r) {
    const float s = CC_CONTENT_SCALE_FACTOR();
    return CGRectMake(r.origin.x / s, r.origin.y / s, r.size.width / s, r.size.height / s);
}
inline CGRect CC_RECT_POINTS_TO_PIXELS(CGRect r) {
    const float s = CC_CONTENT_SCALE_FACTOR();
    return CGRectMake(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}
