/*
 * Reads Bezier points from a description and flattens the curve through them into the vertex chain
 * that the base class measures, draws and gives to physics. Adding a point only stores it: the
 * chain changes when computeVertices() runs, and the box when computeBoundingBox() runs after
 * that.
 */
#include "GameEngineLandscapeShapeBezier.h"

#include "CCDrawingPrimitives.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "GameEngineLandscapeShapeBezierPoint.h"

NS_IMPLEMENT_CLASS(GameEngineLandscapeShapeBezier, GameEngineLandscapeShape)

namespace {
// Spans beyond this many segments are refused: the chain would not fit memory.
constexpr int kMaxSegments = 1000;
}  // namespace

GameEngineLandscapeShapeBezier* GameEngineLandscapeShapeBezier::shapeBezierWithDict(NSDictionary* dict) {
    return NSMakeAutoreleased<GameEngineLandscapeShapeBezier>(
        [&](GameEngineLandscapeShapeBezier* s) { return s->initWithDict(dict); });
}

bool GameEngineLandscapeShapeBezier::initWithDict(NSDictionary* dict) {
    if (!GameEngineLandscapeShape::initWithDict(dict, kShapeBezier)) return false;
    // A missing or mistyped "Points" entry leaves the outline empty, yet the shape still
    // initialises.
    if (auto* points = dynamic_cast<NSArray*>(dict ? dict->objectForKey("Points") : nullptr)) {
        for (unsigned i = 0; i < points->count(); ++i) {
            auto* p = dynamic_cast<NSDictionary*>(points->objectAtIndex(i));
            addBezierPoint(CGPointMake(halfOf(p, "mainPoint.x"), halfOf(p, "mainPoint.y")),
                           CGPointMake(halfOf(p, "controlPoint1.x"), halfOf(p, "controlPoint1.y")),
                           CGPointMake(halfOf(p, "controlPoint2.x"), halfOf(p, "controlPoint2.y")));
        }
    }
    // The vertices must exist before the box is measured from them.
    computeVertices(10);
    computeBoundingBox();
    return true;
}

void GameEngineLandscapeShapeBezier::addBezierPoint(CGPoint main, CGPoint control1, CGPoint control2) {
    auto p = Ref<GameEngineLandscapeShapeBezierPoint>::adopt(NSMake<GameEngineLandscapeShapeBezierPoint>(
        [](GameEngineLandscapeShapeBezierPoint* b) { return b->init(); }));
    p->mainPoint = main;
    p->controlPoint1 = control1;
    p->controlPoint2 = control2;
    bezierPoints_.push_back(p);
}

void GameEngineLandscapeShapeBezier::computeVertices(int n) {
    vertices_.clear();
    // The chain is already cleared, so a refused call leaves it empty and not stale. The lower
    // limit also keeps the division for dt away from zero.
    if (n < 1 || n > kMaxSegments || bezierPoints_.size() < 2) return;
    CGPoint p0 = bezierPoints_.front()->mainPoint;
    // Three points at ten segments give 1 + 2 * 10 = 21 vertices, as neighbouring spans share one.
    vertices_.reserve(1 + (bezierPoints_.size() - 1) * static_cast<size_t>(n));
    vertices_.push_back(p0);
    const float dt = 1.0f / static_cast<float>(n);
    for (size_t k = 1; k < bezierPoints_.size(); ++k) {
        // The control points come from the point that ends the span, so those of the first point
        // are not used.
        const CGPoint p1 = bezierPoints_[k]->controlPoint1;
        const CGPoint p2 = bezierPoints_[k]->controlPoint2;
        const CGPoint p3 = bezierPoints_[k]->mainPoint;
        // The span's first sample is the last vertex already held.
        float t = 0;
        for (int i = 1; i < n; ++i) {
            t += dt;
            const float u = 1 - t;
            // The four cubic Bernstein weights add up to 1. At t = 0.5 they are 0.125, 0.375,
            // 0.375 and 0.125.
            const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            vertices_.push_back(CGPointMake(a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                                            a * p0.y + b * p1.y + c * p2.y + d * p3.y));
        }
        // The end point is stored as given, not evaluated at t = 1, so rounding from the repeated
        // t += dt cannot open a gap between spans.
        vertices_.push_back(p3);
        p0 = p3;
    }
}

void GameEngineLandscapeShapeBezier::draw() const {
    if (!vertices_.empty()) ccDrawPolygonOutline(vertices_.data(), static_cast<unsigned>(vertices_.size()), true);
}
