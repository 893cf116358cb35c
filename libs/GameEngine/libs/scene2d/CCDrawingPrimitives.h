#pragma once
// Immediate drawing of a point and of a polygon outline, in node coordinates
// (points, scaled to pixels with effectiveContentScaleFactor()).
//
// Colour, point size, line width and the vertex array state are the caller's.
// Each turns off texturing and the colour and texture-coordinate arrays for
// its draw and turns them on again afterwards (the frame's default state).
#include "Foundation/CGGeometry.h"

void ccDrawSinglePoint(CGPoint point);

// A line loop through the points (closed) or a line strip (open): n segments
// closed, n - 1 open. At scale 1.0 the caller's points are drawn as they are;
// otherwise a scaled copy is.
void ccDrawPolygonOutline(const CGPoint* points, unsigned numberOfPoints, bool closePolygon);
