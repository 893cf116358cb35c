/*
 * Packs numbers, points, rectangles and transforms into one array of doubles tagged with a kind,
 * so that animations can do arithmetic without knowing the property's type. The kind decides how
 * many slots count, and operations on two different kinds answer a none value. Plain kinds are
 * worked slot by slot. Transforms are added and subtracted by matrix product, and interpolated by
 * splitting both matrices into parts, blending the parts and building a matrix again.
 */
#include "QuartzCore/CAAnimationValue.h"

#include <cmath>

namespace {
// The number of leading slots of v in use; the loops below stop there, so a none value passes
// through them untouched.
int components(CAAnimationValue::Kind k) {
    switch (k) {
    case CAAnimationValue::Kind::None: return 0;
    case CAAnimationValue::Kind::Number: return 1;
    case CAAnimationValue::Kind::Point: return 2;
    case CAAnimationValue::Kind::Rect: return 4;
    case CAAnimationValue::Kind::Transform: return 6;
    }
    return 0;
}

// A transform as translation, turn, x and y scale and shear:
// M = shear(k) * scale(sx, sy) * rotate(angle), then translate.
struct Decomposed {
    // The angle is in radians, and shear is relative to sx, so compose multiplies the two.
    double tx, ty, angle, sx, sy, shear;
};

// Takes the turn from the first row, so sx is never negative and a mirroring shows up as a
// negative sy: (1, 0, 0, -1) gives angle 0, sx 1, sy -1.
Decomposed decompose(const double m[6]) {
    const double a = m[0], b = m[1], c = m[2], d = m[3];
    Decomposed r{m[4], m[5], 0, 0, 0, 0};
    r.sx = std::hypot(a, b);
    // With an empty first row there is no direction to read and the divisions by sx below would
    // fail, so the turn comes from the second row, which compose writes as sy * (-sin, cos).
    if (r.sx == 0) {
        r.sy = std::hypot(c, d);
        r.angle = r.sy == 0 ? 0 : std::atan2(-c, d);
        return r;
    }
    r.angle = std::atan2(b, a);
    const double ca = a / r.sx, sa = b / r.sx;
    // The second row in the turned frame: (c, d) = k * sx * (ca, sa) + sy * (-sa, ca).
    r.sy = -c * sa + d * ca;
    // Divided by sx because compose multiplies it back: (2, 0, 1, 1) has sx 2 and shear 0.5, and
    // compose returns c = 0.5 * 2 = 1.
    r.shear = (c * ca + d * sa) / r.sx;
    return r;
}

void compose(const Decomposed& r, double m[6]) {
    const double ca = std::cos(r.angle), sa = std::sin(r.angle);
    m[0] = r.sx * ca;
    m[1] = r.sx * sa;
    m[2] = r.shear * r.sx * ca - r.sy * sa;
    m[3] = r.shear * r.sx * sa + r.sy * ca;
    m[4] = r.tx;
    m[5] = r.ty;
}
}  // namespace

CAAnimationValue CAAnimationValue::number(double n) {
    CAAnimationValue r;
    r.kind = Kind::Number;
    r.v[0] = n;
    return r;
}

CAAnimationValue CAAnimationValue::point(CGPoint p) {
    CAAnimationValue r;
    r.kind = Kind::Point;
    r.v[0] = p.x;
    r.v[1] = p.y;
    return r;
}

CAAnimationValue CAAnimationValue::rect(CGRect rc) {
    CAAnimationValue r;
    r.kind = Kind::Rect;
    r.v[0] = rc.origin.x;
    r.v[1] = rc.origin.y;
    r.v[2] = rc.size.width;
    r.v[3] = rc.size.height;
    return r;
}

CAAnimationValue CAAnimationValue::transform(CGAffineTransform t) {
    CAAnimationValue r;
    r.kind = Kind::Transform;
    r.v[0] = t.a;
    r.v[1] = t.b;
    r.v[2] = t.c;
    r.v[3] = t.d;
    r.v[4] = t.tx;
    r.v[5] = t.ty;
    return r;
}

CGPoint CAAnimationValue::pointValue() const {
    return CGPointMake(static_cast<float>(v[0]), static_cast<float>(v[1]));
}

CGRect CAAnimationValue::rectValue() const {
    return CGRectMake(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                      static_cast<float>(v[3]));
}

CGAffineTransform CAAnimationValue::transformValue() const {
    return CGAffineTransformMake(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                                 static_cast<float>(v[3]), static_cast<float>(v[4]), static_cast<float>(v[5]));
}

CAAnimationValue CAAnimationValue::add(const CAAnimationValue& a, const CAAnimationValue& b) {
    if (a.kind != b.kind) return {};
    // The order matters, as matrix products do not commute: a acts first, then b.
    if (a.kind == Kind::Transform) return transform(CGAffineTransformConcat(a.transformValue(), b.transformValue()));
    CAAnimationValue r = a;
    for (int i = 0; i < components(a.kind); ++i) r.v[i] = a.v[i] + b.v[i];
    return r;
}

CAAnimationValue CAAnimationValue::subtract(const CAAnimationValue& a, const CAAnimationValue& b) {
    if (a.kind != b.kind) return {};
    // Multiplying by b's inverse on the right lets add(result, b) cancel it and give a again,
    // provided b can be inverted.
    if (a.kind == Kind::Transform)
        return transform(CGAffineTransformConcat(a.transformValue(), CGAffineTransformInvert(b.transformValue())));
    CAAnimationValue r = a;
    for (int i = 0; i < components(a.kind); ++i) r.v[i] = a.v[i] - b.v[i];
    return r;
}

CAAnimationValue CAAnimationValue::interpolate(const CAAnimationValue& a, const CAAnimationValue& b, double t) {
    if (a.kind != b.kind) return {};
    CAAnimationValue r = a;
    if (a.kind == Kind::Transform) {
        // The ends are returned as given, free of rounding from the split. This also holds
        // transforms at their ends when t leaves 0 to 1, whereas the plain kinds below run past
        // them.
        if (t <= 0) return a;
        if (t >= 1) return b;
        const Decomposed x = decompose(a.v), y = decompose(b.v);
        double turn = y.angle - x.angle;
        // The shorter way round, as a half turn either way looks the same.
        if (turn > M_PI + 1e-9) turn -= 2 * M_PI;
        // From 170 to -170 degrees the difference is -340, which becomes a turn of 20. The small
        // tolerance keeps a half turn that rounding pushed just over the limit from flipping
        // direction.
        if (turn < -M_PI - 1e-9) turn += 2 * M_PI;
        Decomposed m{x.tx + (y.tx - x.tx) * t, x.ty + (y.ty - x.ty) * t, x.angle + turn * t,
                     x.sx + (y.sx - x.sx) * t, x.sy + (y.sy - x.sy) * t, x.shear + (y.shear - x.shear) * t};
        compose(m, r.v);
        return r;
    }
    // Not clamped: from 0 to 10, a t of 1.2 gives 12.
    for (int i = 0; i < components(a.kind); ++i) r.v[i] = a.v[i] + (b.v[i] - a.v[i]) * t;
    return r;
}

bool CAAnimationValue::isFinite() const {
    // Only slots in use are checked, so a none value counts as finite.
    for (int i = 0; i < components(kind); ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}
