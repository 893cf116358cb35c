/*
 * Builds paths as a list of moves, lines, cubic curves and closes. The C functions at the end
 * check for null paths and hand over to the methods of CGPath. Arcs, rectangles and appended paths
 * are broken down into moveTo, lineTo, curveTo and close, which keep the element list, the current
 * point and the subpath start in step. Points are transformed before they are stored, so the
 * current point is in the transformed space. As a line or curve without a current point first
 * makes a move, a list that is not empty begins with a Move.
 */
#include "CoreGraphics/CGPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

NS_IMPLEMENT_CLASS(CGPath, NSObject)

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

CGPoint apply(const CGAffineTransform* m, double x, double y) {
    const CGPoint p = CGPointMake(static_cast<float>(x), static_cast<float>(y));
    return m ? CGPointApplyAffineTransform(p, *m) : p;
}

bool finite(float v) { return std::isfinite(v); }

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

// Goes through lineTo, so the current point becomes NaN too; on a path without a current point the
// mark is stored as a Move.
void CGPath::poison() { lineTo(CGPointMake(kNaN, kNaN)); }

void CGPath::moveTo(CGPoint p) {
    // A move right after a move only replaces it.
    if (!elements_.empty() && elements_.back().op == Op::Move) elements_.pop_back();
    elements_.push_back({Op::Move, {p}});
    current_ = subpathStart_ = p;
    hasCurrent_ = true;
}

void CGPath::lineTo(CGPoint p) {
    if (!hasCurrent_) {
        moveTo(p);
        return;
    }
    elements_.push_back({Op::Line, {p}});
    current_ = p;
}

void CGPath::curveTo(CGPoint c1, CGPoint c2, CGPoint end) {
    if (!hasCurrent_) moveTo(c1);
    elements_.push_back({Op::Curve, {c1, c2, end}});
    current_ = end;
}

// A second close in a row adds nothing. The current point goes back to the subpath's start and
// stays valid, so a line added next starts there without a new Move.
void CGPath::close() {
    if (!hasCurrent_ || elements_.empty() || elements_.back().op == Op::Close) return;
    elements_.push_back({Op::Close, {}});
    current_ = subpathStart_;
}

void CGPath::clear() {
    elements_.clear();
    hasCurrent_ = false;
    current_ = subpathStart_ = CGPointZero;
}

// Replays the elements through the methods above, so their rules hold at the seam: a Move at the
// end of this path is replaced by the one that begins the other. Only the added points are
// transformed.
void CGPath::append(const CGPath& other, const CGAffineTransform* m) {
    // A copy, so that a path can be appended to itself.
    const std::vector<Element> elements = other.elements_;
    for (const Element& e : elements) {
        const auto t = [&](int i) { return apply(m, e.points[i].x, e.points[i].y); };
        switch (e.op) {
            case Op::Move: moveTo(t(0)); break;
            case Op::Line: lineTo(t(0)); break;
            case Op::Curve: curveTo(t(0), t(1), t(2)); break;
            case Op::Close: close(); break;
        }
    }
}

namespace {

// The arc from angle a0 over `sweep` (radians, negative clockwise) as cubic
// curves of at most a quarter turn, begun by a line (or a move) to its start.
void appendArc(CGPath& path, const CGAffineTransform* m, double cx, double cy, double r, double a0, double sweep) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(a0) || !std::isfinite(sweep)) {
        // Numbers gone out of range on the way: the path draws nothing.
        path.lineTo(CGPointMake(kNaN, kNaN));
        return;
    }
    const CGPoint start = apply(m, cx + r * std::cos(a0), cy + r * std::sin(a0));
    if (path.hasCurrentPoint())
        path.lineTo(start);
    else
        path.moveTo(start);
    if (sweep == 0 || r == 0) return;
    // The small subtraction keeps rounding from adding a piece: a ratio of 4.0000000001 still
    // gives 4. A sweep of 135 degrees has ratio 1.5 and becomes two pieces of 67.5.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / kHalfPi - 1e-9)));
    const double step = sweep / pieces;
    // Length of the control arms as a fraction of the radius, about 0.5523 for a quarter turn. It
    // is negative for a clockwise step, which turns the arms to the direction of travel.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = a0;
    for (int i = 0; i < pieces; ++i) {
        const double b = a + step;
        const double x0 = cx + r * std::cos(a), y0 = cy + r * std::sin(a);
        const double x1 = cx + r * std::cos(b), y1 = cy + r * std::sin(b);
        // The controls lie on the tangents at both ends. For radius 10 round the origin, the
        // quarter from angle 0 runs from (10, 0) by (10, 5.523) and (5.523, 10) to (0, 10).
        path.curveTo(apply(m, x0 - k * r * std::sin(a), y0 + k * r * std::cos(a)),
                     apply(m, x1 + k * r * std::sin(b), y1 - k * r * std::cos(b)), apply(m, x1, y1));
        a = b;
    }
}

}  // namespace

void CGPath::addArc(const CGAffineTransform* m, float x, float y, float radius, float startAngle, float endAngle,
                    bool clockwise) {
    if (!finite(x) || !finite(y) || !finite(radius) || !finite(startAngle) || !finite(endAngle)) {
        poison();
        return;
    }
    const double r = std::fabs(radius);
    double sweep = static_cast<double>(endAngle) - startAngle;
    // Brings the sweep into the range from minus one turn to 0. From 0 to a quarter turn,
    // clockwise, 1.571 becomes -4.712, the long way round. Equal angles give 0, so only the start
    // point is added.
    if (clockwise) {
        if (sweep <= -kTwoPi) sweep = -kTwoPi;
        else if (sweep > 0) sweep = std::fmod(sweep, kTwoPi) - kTwoPi;
        if (sweep == -kTwoPi && endAngle == startAngle) sweep = 0;
    } else {
        // The mirror case: a sweep of 10 is held to one turn, so the arc then ends at its start
        // angle, not at endAngle.
        if (sweep >= kTwoPi) sweep = kTwoPi;
        else if (sweep < 0) sweep = std::fmod(sweep, kTwoPi) + kTwoPi;
        if (sweep == kTwoPi && endAngle == startAngle) sweep = 0;
    }
    appendArc(*this, m, x, y, r, startAngle, sweep);
}

void CGPath::addArcToPoint(const CGAffineTransform* m, float x1, float y1, float x2, float y2, float radius) {
    if (!finite(x1) || !finite(y1) || !finite(x2) || !finite(y2) || !finite(radius)) {
        poison();
        return;
    }
    if (!hasCurrent_) {
        moveTo(apply(m, x1, y1));
        return;
    }
    // The current point back in the space the arguments are in.
    CGPoint p0 = current_;
    if (m) {
        const double det = static_cast<double>(m->a) * m->d - static_cast<double>(m->b) * m->c;
        // A transform that flattens the plane cannot be inverted below. Written as a negation so
        // that a NaN determinant is caught as well.
        if (!(std::fabs(det) > 1e-12)) {
            lineTo(apply(m, x1, y1));
            return;
        }
        p0 = CGPointApplyAffineTransform(p0, CGAffineTransformInvert(*m));
    }
    double ux = p0.x - x1, uy = p0.y - y1, vx = x2 - static_cast<double>(x1), vy = y2 - static_cast<double>(y1);
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    const double r = std::fabs(radius);
    if (lu == 0 || lv == 0 || r == 0) {
        lineTo(apply(m, x1, y1));
        return;
    }
    ux /= lu, uy /= lu, vx /= lv, vy /= lv;
    const double cross = ux * vy - uy * vx;
    // Rounding can push the product just past 1, where acos would give NaN.
    const double cosTheta = std::clamp(ux * vx + uy * vy, -1.0, 1.0);
    // The cross product of unit vectors is the sine of the angle between them. Near 0 the lines
    // have no usable corner: the tangent of the half angle or the bisector's length could be 0,
    // and both are divided by below.
    if (std::fabs(cross) < 1e-9) {
        lineTo(apply(m, x1, y1));
        return;
    }
    const double half = std::acos(cosTheta) / 2;  // half the angle between the two lines
    // From (0, 0) round the corner (10, 0) towards (10, 10) with radius 2, half is 45 degrees, the
    // tangent points are (8, 0) and (10, 2), and the centre is (8, 2). The distance is not limited
    // by the lines' lengths, so a large radius puts the tangent points beyond their ends.
    const double toTangent = r / std::tan(half);
    const double tx1 = x1 + ux * toTangent, ty1 = y1 + uy * toTangent;
    const double tx2 = x1 + vx * toTangent, ty2 = y1 + vy * toTangent;
    double bx = ux + vx, by = uy + vy;
    const double lb = std::hypot(bx, by);
    bx /= lb, by /= lb;
    const double toCentre = r / std::sin(half);
    const double cx = x1 + bx * toCentre, cy = y1 + by * toCentre;
    const double a0 = std::atan2(ty1 - cy, tx1 - cx), a1 = std::atan2(ty2 - cy, tx2 - cx);
    // atan2 jumps at half a turn: from 170 to -170 degrees the difference is -340, which the loops
    // turn into 20.
    double sweep = a1 - a0;
    // The short way round: the arc always turns less than half a circle.
    while (sweep > M_PI) sweep -= kTwoPi;
    while (sweep < -M_PI) sweep += kTwoPi;
    appendArc(*this, m, cx, cy, r, a0, sweep);
}

void CGPath::addRect(const CGAffineTransform* m, CGRect rect) {
    const float x0 = rect.origin.x, y0 = rect.origin.y;
    const float x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
    // Tests the far corner as well, since a finite origin and size can add up to infinity.
    if (!finite(x0) || !finite(y0) || !finite(x1) || !finite(y1)) {
        poison();
        return;
    }
    moveTo(apply(m, x0, y0));
    lineTo(apply(m, x1, y0));
    lineTo(apply(m, x1, y1));
    lineTo(apply(m, x0, y1));
    close();
}

CGRect CGPath::boundingBox() const {
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const Element& e : elements_) {
        // A Close has no points of its own; counting its unused ones would stretch the box to the
        // origin.
        const int n = e.op == Op::Curve ? 3 : e.op == Op::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            const CGPoint p = e.points[i];
            if (!any) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
            }
            // Comparisons with NaN are false, so a NaN point after the first leaves the box as it
            // was, while a NaN first point stays in it.
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    return any ? CGRectMake(minX, minY, maxX - minX, maxY - minY) : CGRectZero;
}

CGMutablePathRef CGPathCreateMutable() { return NSMake<CGPath>([](CGPath* p) { return p->init(); }); }

CGMutablePathRef CGPathCreateMutableCopy(CGPathRef path) {
    CGPath* copy = CGPathCreateMutable();
    if (path) copy->append(*path, nullptr);
    return copy;
}

// The cast is needed because the reference count changes even on a path the caller sees as const.
CGPathRef CGPathRetain(CGPathRef path) {
    if (path) const_cast<CGPath*>(path)->retain();
    return path;
}

void CGPathRelease(CGPathRef path) {
    if (path) const_cast<CGPath*>(path)->release();
}

void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, float x, float y) {
    if (path) path->moveTo(apply(m, x, y));
}

void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, float x, float y) {
    if (path) path->lineTo(apply(m, x, y));
}

void CGPathAddCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, float cx1, float cy1, float cx2,
                           float cy2, float x, float y) {
    if (path) path->curveTo(apply(m, cx1, cy1), apply(m, cx2, cy2), apply(m, x, y));
}

// Passes the transform on instead of applying it here, because the circle has to be worked out
// before its points are transformed.
void CGPathAddArc(CGMutablePathRef path, const CGAffineTransform* m, float x, float y, float radius,
                  float startAngle, float endAngle, bool clockwise) {
    if (path) path->addArc(m, x, y, radius, startAngle, endAngle, clockwise);
}

void CGPathAddArcToPoint(CGMutablePathRef path, const CGAffineTransform* m, float x1, float y1, float x2, float y2,
                         float radius) {
    if (path) path->addArcToPoint(m, x1, y1, x2, y2, radius);
}

void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect) {
    if (path) path->addRect(m, rect);
}

void CGPathAddPath(CGMutablePathRef path, const CGAffineTransform* m, CGPathRef other) {
    if (path && other) path->append(*other, m);
}

void CGPathCloseSubpath(CGMutablePathRef path) {
    if (path) path->close();
}

bool CGPathIsEmpty(CGPathRef path) { return !path || path->isEmpty(); }
CGRect CGPathGetBoundingBox(CGPathRef path) { return path ? path->boundingBox() : CGRectZero; }
CGPoint CGPathGetCurrentPoint(CGPathRef path) { return path ? path->currentPoint() : CGPointZero; }
