#pragma once
// Anti-aliased coverage of polygons for the bitmap contexts: exact area
// coverage per pixel by signed-area accumulation, filled by the non-zero
// winding rule (windings are summed and their magnitude clamped to one, so
// overlapping shapes of the same direction unite and opposite ones cut
// holes). Coordinates are buffer pixels, x right and y down, pixel (i, j)
// covering [i, i + 1] x [j, j + 1].
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CoreGraphics/CGPath.h"

class CGRasterizer {
public:
    struct Point {
        double x, y;
    };
    struct Polyline {
        std::vector<Point> points;
        bool closed = false;
    };

    // Coverage limited to the box [x0, x1) x [y0, y1); an empty box covers nothing.
    CGRasterizer(long x0, long y0, long x1, long y1);

    // Edges of a filled shape (a polygon is closed whether or not it says so).
    void addEdge(Point a, Point b);
    void addPolygon(const std::vector<Point>& points);
    // The same polygon turned, when needed, to run in the positive direction,
    // so that overlapping pieces of one stroke unite.
    void addPositivePolygon(std::vector<Point> points);

    long x0() const { return x0_; }
    long y0() const { return y0_; }
    long x1() const { return x1_; }
    long y1() const { return y1_; }
    // Calls f(y, coverage) for each row of the box, coverage[i] (0..255)
    // being that of pixel x0 + i.
    template <class F>
    void forEachRow(F&& f) {
        const size_t w = static_cast<size_t>(x1_ - x0_);
        std::vector<uint8_t> row(w);
        for (long y = y0_; y < y1_; ++y) {
            const float* acc = acc_.data() + static_cast<size_t>(y - y0_) * stride_;
            float sum = 0;
            for (size_t i = 0; i < w; ++i) {
                sum += acc[i];
                const float c = sum < 0 ? -sum : sum;
                row[i] = c >= 1 ? 255 : static_cast<uint8_t>(c * 255.0f + 0.5f);
            }
            f(y, row.data());
        }
    }

    // The path's subpaths as polylines, each point taken through `m` first;
    // curves are cut into lines no farther than 0.025 pixel from them.
    // False (and nothing) when a point is not finite.
    static bool flatten(const CGPath& path, const CGAffineTransform& m, std::vector<Polyline>& out);

private:
    // One edge with both ends inside [0, width] of the box, box coordinates.
    void accumulate(double ax, double ay, double bx, double by);

    long x0_, y0_, x1_, y1_;
    size_t stride_ = 0;
    std::vector<float> acc_;
};
