/*
 * Parses and prints geometry values, and does the arithmetic on rectangles and affine transforms.
 * Everything is a pure function on values, so no state is shared and no call order matters. Most
 * rectangle operations first test for the null rectangle, then standardize, so that the edge
 * arithmetic can assume sizes that are not negative. Transforms are composed through one matrix
 * product, and mapping a rectangle goes through the mapping of points.
 */
#include "Foundation/CGGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Foundation/NSStringUtilities.h"

namespace {

// Returns s.size() when only whitespace is left, which atEnd relies on. The characters are listed
// by hand, so the result does not depend on the locale.
std::size_t skipSpace(std::string_view s, std::size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f'))
        ++i;
    return i;
}

// Leaves i past the whitespace even when c is missing; the parsers give up at the first failure,
// so i need not be restored.
bool expect(std::string_view s, std::size_t& i, char c) {
    i = skipSpace(s, i);
    if (i >= s.size() || s[i] != c) return false;
    ++i;
    return true;
}

// "{a, b}" at i.
bool readPair(std::string_view s, std::size_t& i, float& a, float& b) {
    // The && chain reads strictly left to right and stops at the first mismatch. By then a may
    // already be written, so callers must discard both values on failure.
    return expect(s, i, '{') && NSStr::scanFloat(s, i, a) && expect(s, i, ',') && NSStr::scanFloat(s, i, b) &&
           expect(s, i, '}');
}

bool hasNaN(CGRect r) {
    return std::isnan(r.origin.x) || std::isnan(r.origin.y) || std::isnan(r.size.width) || std::isnan(r.size.height);
}

bool atEnd(std::string_view s, std::size_t i) { return skipSpace(s, i) == s.size(); }

// Six significant digits keep the text far below 64 characters, so the conversion cannot run out
// of room. Longer values are rounded: 1234567 becomes "1.23457e+06", so printing and parsing again
// may not give back the same float.
std::string number(float v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::general, 6);
    return std::string(buf, res.ptr);
}

}  // namespace

// --- text forms ------------------------------------------------------------------

CGPoint CGPointFromString(std::string_view s) {
    std::size_t i = 0;
    CGPoint p;
    // All or nothing: "{3, 4} x" reads both numbers but fails atEnd, so the answer is the zero
    // point and not {3, 4}.
    if (!readPair(s, i, p.x, p.y) || !atEnd(s, i)) return CGPointZero;
    return p;
}

CGSize CGSizeFromString(std::string_view s) {
    std::size_t i = 0;
    CGSize z;
    if (!readPair(s, i, z.width, z.height) || !atEnd(s, i)) return CGSizeZero;
    return z;
}

CGRect CGRectFromString(std::string_view s) {
    std::size_t i = 0;
    CGRect r;
    if (!expect(s, i, '{') || !readPair(s, i, r.origin.x, r.origin.y) || !expect(s, i, ',') ||
        !readPair(s, i, r.size.width, r.size.height) || !expect(s, i, '}') || !atEnd(s, i))
        return CGRectZero;
    return r;
}

namespace {
// "{a, b}"; built by appending (g++ 12 misreports `"{" + string&&` as overlapping).
std::string braced(const std::string& a, const std::string& b) {
    std::string out;
    out.reserve(a.size() + b.size() + 4);
    out += '{';
    out += a;
    out += ", ";
    out += b;
    out += '}';
    return out;
}
}  // namespace

std::string NSStringFromCGPoint(CGPoint p) { return braced(number(p.x), number(p.y)); }
std::string NSStringFromCGSize(CGSize s) { return braced(number(s.width), number(s.height)); }
std::string NSStringFromCGRect(CGRect r) { return braced(NSStringFromCGPoint(r.origin), NSStringFromCGSize(r.size)); }

// --- rectangles --------------------------------------------------------------------

CGRect CGRectStandardize(CGRect r) {
    if (r.size.width < 0) {
        // The origin must move while the width is still negative: x = 10, width = -4 becomes x =
        // 6, width = 4. Flipping the sign first would move it the wrong way. A NaN width fails the
        // test and stays as it is.
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

float CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
float CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }
float CGRectGetMaxX(CGRect r) {
    r = CGRectStandardize(r);
    return r.origin.x + r.size.width;
}
float CGRectGetMaxY(CGRect r) {
    r = CGRectStandardize(r);
    return r.origin.y + r.size.height;
}
float CGRectGetMidX(CGRect r) {
    r = CGRectStandardize(r);
    return r.origin.x + r.size.width * 0.5f;
}
float CGRectGetMidY(CGRect r) {
    r = CGRectStandardize(r);
    return r.origin.y + r.size.height * 0.5f;
}
// Standardizing only flips the sign of a negative size, so the absolute value gives the same
// answer without moving the origin.
float CGRectGetWidth(CGRect r) { return std::fabs(r.size.width); }
float CGRectGetHeight(CGRect r) { return std::fabs(r.size.height); }

// One infinite origin coordinate of either sign is enough, and the size is not looked at. A
// rectangle whose origin overflowed to infinity therefore counts as null too.
bool CGRectIsNull(CGRect r) { return std::isinf(r.origin.x) || std::isinf(r.origin.y); }

// A negative size is not empty, since it stands for a positive one after standardizing.
bool CGRectIsEmpty(CGRect r) { return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0; }

bool CGRectContainsPoint(CGRect r, CGPoint p) {
    if (CGRectIsNull(r)) return false;
    r = CGRectStandardize(r);
    // With half-open edges, rectangles side by side do not both claim a point: x = 10 is outside
    // one spanning 0 to 10 and inside its neighbour starting at 10.
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

bool CGRectContainsRect(CGRect outer, CGRect inner) {
    if (CGRectIsNull(outer) || CGRectIsNull(inner)) return false;
    outer = CGRectStandardize(outer);
    inner = CGRectStandardize(inner);
    return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
           inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
           inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
}

CGRect CGRectIntersection(CGRect a, CGRect b) {
    // A rectangle with a NaN in it overlaps nothing.
    if (CGRectIsNull(a) || CGRectIsNull(b) || hasNaN(a) || hasNaN(b)) return CGRectNull;
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    const float x1 = std::max(a.origin.x, b.origin.x);
    const float y1 = std::max(a.origin.y, b.origin.y);
    const float x2 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float y2 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    // Touching edges give x1 == x2, as for spans 0 to 10 and 10 to 20, and so no overlap. The
    // negated form also turns away any comparison with NaN, which x1 >= x2 would let through.
    if (!(x1 < x2) || !(y1 < y2)) return CGRectNull;
    return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

bool CGRectIntersectsRect(CGRect a, CGRect b) { return !CGRectIsNull(CGRectIntersection(a, b)); }

CGRect CGRectUnion(CGRect a, CGRect b) {
    if (CGRectIsNull(a)) return CGRectIsNull(b) ? CGRectNull : CGRectStandardize(b);
    if (CGRectIsNull(b)) return CGRectStandardize(a);
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    // Only null rectangles are skipped; an empty one still stretches the result. A zero-sized
    // rectangle at (0, 0) joined with (5, 5, 1, 1) gives (0, 0, 6, 6).
    const float x1 = std::min(a.origin.x, b.origin.x);
    const float y1 = std::min(a.origin.y, b.origin.y);
    const float x2 = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float y2 = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

// Does not standardize, so a negative size keeps its sign in the result.
CGRect CGRectOffset(CGRect r, float dx, float dy) {
    if (CGRectIsNull(r)) return r;
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

CGRect CGRectInset(CGRect r, float dx, float dy) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // For a width of 10, dx = 3 leaves 4, dx = 5 leaves 0, which is empty but not null, and dx = 6
    // gives -2 and so the null rectangle. Without this test, a negative size would later be
    // standardized into a positive one.
    if (r.size.width < 0 || r.size.height < 0) return CGRectNull;
    return r;
}

// Exact float comparison. CGRectNull equals itself, because its infinities compare equal, while a
// rectangle holding a NaN equals nothing, itself included.
bool CGRectEqualToRect(CGRect a, CGRect b) { return CGRectStandardize(a) == CGRectStandardize(b); }
bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a == b; }
bool CGSizeEqualToSize(CGSize a, CGSize b) { return a == b; }

// --- affine transforms -------------------------------------------------------------

CGAffineTransform CGAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return {a, b, c, d, tx, ty};
}

CGAffineTransform CGAffineTransformMakeTranslation(float tx, float ty) { return {1, 0, 0, 1, tx, ty}; }
CGAffineTransform CGAffineTransformMakeScale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

CGAffineTransform CGAffineTransformMakeRotation(float angle) {
    const float s = std::sin(angle), c = std::cos(angle);
    return {c, s, -s, c, 0, 0};
}

// The constant third column is left implicit. The translation of t1 passes through t2's linear
// part before t2's own is added, so order matters: moving by 10 and then scaling by 2 gives tx =
// 10 * 2 = 20, while the reverse gives tx = 10.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    return {t1.a * t2.a + t1.b * t2.c,
            t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx,
            t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, float tx, float ty) {
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, float sx, float sy) {
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, float angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

// Divides the adjugate by the determinant. For a scale of 2 with tx = 10, det is 4 and inv 0.25,
// giving a = 0.5 and tx = (0 - 2 * 10) * 0.25 = -5, which takes 12 back to 1.
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
    const float det = t.a * t.d - t.b * t.c;
    // The caller gets its own transform back with no sign of failure, so code that needs a true
    // inverse must check the determinant itself.
    if (det == 0 || !std::isfinite(det)) return t;
    const float inv = 1.0f / det;
    return {t.d * inv,
            -t.b * inv,
            -t.c * inv,
            t.a * inv,
            (t.c * t.ty - t.d * t.tx) * inv,
            (t.b * t.tx - t.a * t.ty) * inv};
}

// Exact comparison: a transform brought back to identity by several steps may miss it through
// rounding.
bool CGAffineTransformIsIdentity(CGAffineTransform t) { return t == CGAffineTransformIdentity; }
bool CGAffineTransformEqualToTransform(CGAffineTransform a, CGAffineTransform b) { return a == b; }

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// The result may be negative, for instance under a mirroring scale.
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) {
    return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    const float x0 = r.origin.x, y0 = r.origin.y;
    const float x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    // All four corners are needed, since rotation or skew can make any of them the extreme one. A
    // quarter turn of (0, 0, 4, 2) maps them to about (0, 0), (0, 4), (-2, 0) and (-2, 4), so the
    // box is (-2, 0, 2, 4).
    const CGPoint corners[4] = {CGPointApplyAffineTransform({x0, y0}, t), CGPointApplyAffineTransform({x1, y0}, t),
                                CGPointApplyAffineTransform({x0, y1}, t), CGPointApplyAffineTransform({x1, y1}, t)};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const CGPoint& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}
