#pragma once
// Filling a rounded rectangle, shared by the panels the view layer draws
// itself (sheets, popovers, segments).
#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/CGGeometry.h"

// Fills the rectangle (user space) with the context's fill colour, corners
// rounded by `radius`, anti-aliased by 4 x 4 samples per pixel.
void UIFillRoundedRect(CGContextRef context, CGRect rect, float radius);
