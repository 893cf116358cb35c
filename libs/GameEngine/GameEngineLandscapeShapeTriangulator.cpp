/*
 * Cuts an outline into triangles by repeatedly removing a corner whose triangle holds no other
 * vertex. The public entry first shifts and scales the points to pixels, then hands them to the
 * clipping loop. That loop works on a shrinking list of indices, so the points themselves stay
 * unchanged.
 */
#include "GameEngineLandscapeShapeTriangulator.h"

#include "ccContentScale.h"

namespace {

// u, v and w are positions in V, not point indices, and V must run counter-clockwise. The corners
// (0,0), (1,0), (0,1) give a cross product of 1 and pass the first test; reversed they give -1 and
// fail. A vertex lying on the triangle's border also blocks the ear.
bool isEar(const std::vector<CGPoint>& pts, const std::vector<int>& V, int u, int v, int w, int nv) {
    const float x1 = pts[V[u]].x, y1 = pts[V[u]].y;
    const float x2 = pts[V[v]].x, y2 = pts[V[v]].y;
    const float x3 = pts[V[w]].x, y3 = pts[V[w]].y;
    // Reflex, straight or degenerate corners are no ears.
    if ((x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1) < 1e-10f) return false;
    for (int p = 0; p < nv; ++p) {
        if (p == u || p == v || p == w) continue;
        const float px = pts[V[p]].x, py = pts[V[p]].y;
        if ((x3 - x2) * (py - y2) - (y3 - y2) * (px - x2) >= 0 && (x1 - x3) * (py - y3) - (y1 - y3) * (px - x3) >= 0 &&
            (x2 - x1) * (py - y1) - (y2 - y1) * (px - x1) >= 0)
            return false;
    }
    return true;
}

}  // namespace

std::vector<CGPoint> GameEngineLandscapeShapeTriangulator::triangulateVertices(const CGPoint* vertices, int count,
                                                                               CGPoint relativeTo) {
    const float s = effectiveContentScaleFactor();
    std::vector<CGPoint> pts;
    pts.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int i = 0; i < count; ++i)
        pts.push_back(CGPointMake((vertices[i].x - relativeTo.x) * s, (vertices[i].y - relativeTo.y) * s));
    return triangulate(pts);
}

std::vector<CGPoint> GameEngineLandscapeShapeTriangulator::triangulate(const std::vector<CGPoint>& pts) {
    std::vector<CGPoint> out;
    const int n = static_cast<int>(pts.size());
    if (n < 3) return out;
    float area = 0;
    // Shoelace sum with q one step behind p, starting at the last point to close the outline. The
    // sign tells the winding.
    for (int p = 0, q = n - 1; p < n; q = p++) area += pts[q].x * pts[p].y - pts[p].x * pts[q].y;
    area *= 0.5f;
    // Walked counter-clockwise.
    std::vector<int> V(static_cast<size_t>(n));
    // A clockwise outline is listed backwards, four points as 3, 2, 1, 0, because isEar() takes a
    // positive turn as convex.
    for (int i = 0; i < n; ++i) V[i] = area > 0 ? i : n - 1 - i;
    int nv = n;
    // Allows two rounds of the remaining corners without finding an ear, and starts afresh after
    // each cut.
    int budget = 2 * nv;
    for (int v = nv - 1; nv > 2;) {
        if (budget-- <= 0) break;  // not a simple outline
        int u = v;
        if (u >= nv) u = 0;
        v = u + 1;
        if (v >= nv) v = 0;
        int w = v + 1;
        if (w >= nv) w = 0;
        if (isEar(pts, V, u, v, w, nv)) {
            out.push_back(pts[V[u]]);
            out.push_back(pts[V[v]]);
            out.push_back(pts[V[w]]);
            // The old w slides into slot v and becomes the next u. If v was the last slot, the u
            // >= nv test wraps it to 0.
            V.erase(V.begin() + v);
            --nv;
            budget = 2 * nv;
        }
    }
    return out;
}
