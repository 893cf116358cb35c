/*
 * Builds anti-aliased coverage from polygon edges and flattens paths into polylines. addPolygon
 * feeds addEdge, which cuts an edge at the box's left and right sides and hands the pieces to
 * accumulate; that adds signed changes of coverage to acc_, one row of cells per pixel row. The
 * header's forEachRow sums a row from left to right to get the coverage, so edges have to be in
 * before rows are read. Nothing here clears acc_, so shapes added to one rasterizer share one
 * winding sum. flatten is static and touches none of this state.
 */
#include "CoreGraphics/CGRasterizer.h"

#include <algorithm>
#include <cmath>

namespace {
// Boxes beyond this many pixels are refused (contexts are smaller anyway).
constexpr double kMaxBoxPixels = double(size_t(1) << 26);
}  // namespace

CGRasterizer::CGRasterizer(long x0, long y0, long x1, long y1) : x0_(x0), y0_(y0), x1_(x1), y1_(y1) {
    // A refused box collapses to zero width and height: addEdge then returns at once and
    // forEachRow has no rows, so the empty acc_ is not touched.
    if (x1_ <= x0_ || y1_ <= y0_ || double(x1_ - x0_) * double(y1_ - y0_) > kMaxBoxPixels) {
        x1_ = x0_;
        y1_ = y0_;
        return;
    }
    // Two cells more than the width, because an edge on the right side still writes: in a box 10
    // wide, x = 10 gives i0 = 10 and adds to cells 10 and 11.
    stride_ = static_cast<size_t>(x1_ - x0_) + 2;
    acc_.assign(stride_ * static_cast<size_t>(y1_ - y0_), 0.0f);
}

void CGRasterizer::addEdge(Point a, Point b) {
    if (x1_ <= x0_) return;
    const double w = static_cast<double>(x1_ - x0_);
    double ax = a.x - x0_, ay = a.y - y0_, bx = b.x - x0_, by = b.y - y0_;
    if (ay == by) return;
    const double h = static_cast<double>(y1_ - y0_);
    // An edge wholly above or below the box meets no row.
    if ((ay <= 0 && by <= 0) || (ay >= h && by >= h)) return;
    // Pieces left of the box count as a vertical edge on its left side (the
    // winding they give the pixels to their right is the same); pieces right
    // of it as one on its right side, where they reach no pixel.
    double ts[4] = {0, 1, 0, 0};
    int n = 2;
    if (ax != bx) {
        for (double edge : {0.0, w}) {
            // Kept only when strictly between the ends. With w = 10, an edge from x = -5 to 15 is
            // cut at 0.25 and 0.75; run the other way it meets the right side first, so the values
            // need sorting.
            const double t = (edge - ax) / (bx - ax);
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    // At most four values: an insertion sort (std::sort over the fixed
    // array trips GCC's bounds warning at -O3).
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
    for (int i = 0; i + 1 < n; ++i) {
        const double t0 = ts[i], t1 = ts[i + 1];
        // Clamping x but not y presses the outside pieces onto the sides at their full height;
        // accumulate trims y.
        const double px = std::clamp(ax + (bx - ax) * t0, 0.0, w), py = ay + (by - ay) * t0;
        const double qx = std::clamp(ax + (bx - ax) * t1, 0.0, w), qy = ay + (by - ay) * t1;
        accumulate(px, py, qx, qy);
    }
}

void CGRasterizer::accumulate(double ax, double ay, double bx, double by) {
    if (ay == by) return;
    // Downward edges count +1 and upward ones -1. After the swap ay < by, so the slope below has a
    // non-zero divisor.
    double dir = 1;
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
        dir = -1;
    }
    const double h = static_cast<double>(y1_ - y0_);
    const double top = std::max(ay, 0.0), bottom = std::min(by, h);
    if (top >= bottom) return;
    const double dxdy = (bx - ax) / (by - ay);
    // Rounding must not carry a nearly level edge past its own ends.
    const double xMin = std::min(ax, bx), xMax = std::max(ax, bx);
    // A top of 0.25 and a bottom of 2.5 visit rows 0, 1 and 2 with heights 0.75, 1 and 0.5.
    for (long row = static_cast<long>(std::floor(top)); row < static_cast<long>(std::ceil(bottom)); ++row) {
        const double ya = std::max(top, static_cast<double>(row)), yb = std::min(bottom, static_cast<double>(row + 1));
        if (yb <= ya) continue;
        const double xa = std::clamp(ax + (ya - ay) * dxdy, xMin, xMax);
        const double xb = std::clamp(ax + (yb - ay) * dxdy, xMin, xMax);
        // The signed height of the edge within this row. In either branch below the cells written
        // add up to d, so pixels further right get the full amount from the running sum.
        const float d = static_cast<float>((yb - ya) * dir);
        float* acc = acc_.data() + static_cast<size_t>(row) * stride_;
        const double lo = std::min(xa, xb), hi = std::max(xa, xb);
        const double loFloor = std::floor(lo);
        const long i0 = static_cast<long>(loFloor);
        const long i1 = static_cast<long>(std::ceil(hi));
        if (i1 <= i0 + 1) {
            // Within one pixel column: the area right of the edge's middle.
            const float xm = static_cast<float>(0.5 * (xa + xb) - loFloor);
            // With d = 1 and a vertical edge at x = 2.25, cell 2 gets 0.75 and cell 3 gets 0.25:
            // pixel 2 is three quarters covered and those after it fully.
            acc[i0] += d - d * xm;
            acc[i0 + 1] += d * xm;
            continue;
        }
        // Across columns: the area under the edge grows linearly between its
        // first and last columns, quadratically inside them.
        const double s = 1.0 / (hi - lo);
        const double x0f = lo - loFloor;
        const double a0 = 0.5 * s * (1 - x0f) * (1 - x0f);
        const double x1f = hi - static_cast<double>(i1) + 1;
        const double am = 0.5 * s * x1f * x1f;
        acc[i0] += static_cast<float>(d * a0);
        if (i1 == i0 + 2) {
            acc[i0 + 1] += static_cast<float>(d * (1 - a0 - am));
        } else {
            const double a1 = s * (1.5 - x0f);
            acc[i0 + 1] += static_cast<float>(d * (a1 - a0));
            for (long x = i0 + 2; x < i1 - 1; ++x) acc[x] += static_cast<float>(d * s);
            const double a2 = a1 + static_cast<double>(i1 - i0 - 3) * s;
            acc[i1 - 1] += static_cast<float>(d * (1 - a2 - am));
        }
        acc[i1] += static_cast<float>(d * am);
    }
}

void CGRasterizer::addPolygon(const std::vector<Point>& points) {
    if (points.size() < 2) return;
    // The modulo joins the last point back to the first, which closes the shape.
    for (size_t i = 0; i < points.size(); ++i) addEdge(points[i], points[(i + 1) % points.size()]);
}

void CGRasterizer::addPositivePolygon(std::vector<Point> points) {
    double area = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        const Point& q = points[(i + 1) % points.size()];
        // Twice the signed area: the unit square (0,0), (1,0), (1,1), (0,1) gives 2 and keeps its
        // order. A negative sum means the opposite direction, whose winding would cancel against
        // positive pieces in acc_.
        area += p.x * q.y - q.x * p.y;
    }
    if (area < 0) std::reverse(points.begin(), points.end());
    addPolygon(points);
}

namespace {

CGRasterizer::Point through(const CGAffineTransform& m, CGPoint p) {
    return {static_cast<double>(m.a) * p.x + static_cast<double>(m.c) * p.y + m.tx,
            static_cast<double>(m.b) * p.x + static_cast<double>(m.d) * p.y + m.ty};
}

}  // namespace

bool CGRasterizer::flatten(const CGPath& path, const CGAffineTransform& m, std::vector<Polyline>& out) {
    std::vector<Polyline> lines;
    Point current{0, 0};
    for (const CGPath::Element& e : path.elements()) {
        switch (e.op) {
            case CGPath::Op::Move:
                current = through(m, e.points[0]);
                lines.push_back({{current}, false});
                break;
            case CGPath::Op::Line:
                current = through(m, e.points[0]);
                // A line with no subpath open starts one at its own end, so that point is stored
                // twice.
                if (lines.empty()) lines.push_back({{current}, false});
                lines.back().points.push_back(current);
                break;
            case CGPath::Op::Curve: {
                const Point p0 = current, p1 = through(m, e.points[0]), p2 = through(m, e.points[1]),
                            p3 = through(m, e.points[2]);
                if (lines.empty()) lines.push_back({{p0}, false});
                // Enough pieces that the chords stray at most 0.025 pixel.
                const double ddx = std::max(std::fabs(p0.x - 2 * p1.x + p2.x), std::fabs(p1.x - 2 * p2.x + p3.x));
                const double ddy = std::max(std::fabs(p0.y - 2 * p1.y + p2.y), std::fabs(p1.y - 2 * p2.y + p3.y));
                const double dd = std::hypot(ddx, ddy);
                // Checked before the cast below, since converting NaN to int is undefined.
                if (!std::isfinite(dd)) return false;
                // The pieces grow with the square root of the control points' second difference:
                // dd = 3 gives sqrt(90), so 10 pieces, and dd = 0 gives one. The cap bounds the
                // work for huge curves.
                const int n = static_cast<int>(std::clamp(std::ceil(std::sqrt(dd * 0.75 / 0.025)), 1.0, 1000.0));
                for (int i = 1; i <= n; ++i) {
                    const double t = static_cast<double>(i) / n, u = 1 - t;
                    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
                    lines.back().points.push_back({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                                                   b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
                }
                current = p3;
                break;
            }
            case CGPath::Op::Close:
                if (!lines.empty()) {
                    lines.back().closed = true;
                    // Copied out before the push_back, which may move the polylines.
                    current = lines.back().points.front();
                    // Anything after a close starts from the subpath's start.
                    lines.push_back({{current}, false});
                }
                break;
        }
    }
    for (Polyline& l : lines) {
        for (const Point& p : l.points)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        // Drops the single point left by a bare move or by the restart after a close, but keeps a
        // lone point that was closed.
        if (l.points.size() > 1 || l.closed) out.push_back(std::move(l));
    }
    return true;
}
