#pragma once
// Paths made of straight lines and cubic Bézier curves, in place of the
// platform's Core Graphics paths: subpaths begun by a move, ended by a close
// or by the next move. Arcs are kept as cubic curves (at most a quarter turn
// each), so that a path stays exact under any affine transform.
//
// Every call that adds points takes an optional transform applied to them
// (nullptr: none). A line or curve added without a current point begins a
// subpath at its start. A path given a NaN or infinite number keeps it (an
// arc or rectangle of such numbers leaves a NaN point): such a path is drawn
// as nothing, rather than as some other shape.
#include <cstddef>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

class CGPath : public NSObject {
    NS_CLASS(CGPath, NSObject)

    enum class Op : unsigned char { Move, Line, Curve, Close };
    struct Element {
        Op op;
        CGPoint points[3];  // Move, Line: [0]; Curve: control 1, control 2, end
    };

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    bool hasCurrentPoint() const { return hasCurrent_; }
    CGPoint currentPoint() const { return current_; }

    void moveTo(CGPoint p);
    void lineTo(CGPoint p);
    void curveTo(CGPoint c1, CGPoint c2, CGPoint end);
    void close();
    void clear();
    // Appends every element of `other`, each point transformed by `m`.
    void append(const CGPath& other, const CGAffineTransform* m);

    // The arc of a circle (centre, radius, angles in radians, clockwise or
    // not in a y-up space), joined to the current point by a line.
    void addArc(const CGAffineTransform* m, float x, float y, float radius, float startAngle, float endAngle,
                bool clockwise);
    // The arc of the given radius tangent to the lines from the current
    // point to (x1, y1) and from there to (x2, y2), joined to the current
    // point by a line. Without a current point this moves to (x1, y1); with
    // collinear points or a zero radius it is a line to (x1, y1).
    void addArcToPoint(const CGAffineTransform* m, float x1, float y1, float x2, float y2, float radius);
    // A closed subpath round the rectangle.
    void addRect(const CGAffineTransform* m, CGRect rect);

    // The smallest rectangle holding every point, control points included;
    // CGRectZero for an empty path.
    CGRect boundingBox() const;

private:
    // Marks the path as holding a number that is not finite.
    void poison();

    std::vector<Element> elements_;
    CGPoint current_;
    CGPoint subpathStart_;
    bool hasCurrent_ = false;
};
using CGPathRef = const CGPath*;
using CGMutablePathRef = CGPath*;

// Owned references (+1).
CGMutablePathRef CGPathCreateMutable();
CGMutablePathRef CGPathCreateMutableCopy(CGPathRef path);
CGPathRef CGPathRetain(CGPathRef path);
void CGPathRelease(CGPathRef path);

void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, float x, float y);
void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, float x, float y);
void CGPathAddCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, float cx1, float cy1, float cx2,
                           float cy2, float x, float y);
void CGPathAddArc(CGMutablePathRef path, const CGAffineTransform* m, float x, float y, float radius,
                  float startAngle, float endAngle, bool clockwise);
void CGPathAddArcToPoint(CGMutablePathRef path, const CGAffineTransform* m, float x1, float y1, float x2, float y2,
                         float radius);
void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect);
void CGPathAddPath(CGMutablePathRef path, const CGAffineTransform* m, CGPathRef other);
void CGPathCloseSubpath(CGMutablePathRef path);
bool CGPathIsEmpty(CGPathRef path);
CGRect CGPathGetBoundingBox(CGPathRef path);
CGPoint CGPathGetCurrentPoint(CGPathRef path);
