#pragma once
// Conversion between the 2D affine transform and the 4×4 column-major matrix
// that OpenGL multiplies.
#include "Foundation/CGGeometry.h"

// Element 0 = a, 1 = b, 4 = c, 5 = d, 12 = tx, 13 = ty, 10 = 15 = 1, all others 0.
void affineToGLMatrix(const CGAffineTransform& t, float m[16]);
// The inverse: reads a, b, c, d, tx, ty back from those elements.
void GLToAffineMatrix(const float m[16], CGAffineTransform& t);
