#pragma once
// Ear-clipping triangulation of a simple outline.
#include <vector>

#include "Foundation/CGGeometry.h"

class GameEngineLandscapeShapeTriangulator {
public:
    // The corners of the triangles, three per triangle, in pixels: each vertex
    // is taken relative to the reference point and scaled by the content
    // scale. Fewer than three vertices give none; a self-crossing outline
    // gives the triangles found before the clipping gets stuck.
    static std::vector<CGPoint> triangulateVertices(const CGPoint* vertices, int count, CGPoint relativeTo);
    // The same on points already in their final units.
    static std::vector<CGPoint> triangulate(const std::vector<CGPoint>& points);
};
