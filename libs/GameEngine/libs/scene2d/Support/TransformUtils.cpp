/*
 * Copies six affine values into or out of a 4×4 matrix; on the way back, any z or perspective
 * elements are ignored.
 */
#include "TransformUtils.h"

void affineToGLMatrix(const CGAffineTransform& t, float m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = 0.0f;
    m[0] = t.a;
    m[1] = t.b;
    m[4] = t.c;
    m[5] = t.d;
    m[12] = t.tx;
    m[13] = t.ty;
    m[10] = 1.0f;
    m[15] = 1.0f;
}

void GLToAffineMatrix(const float m[16], CGAffineTransform& t) {
    t.a = m[0];
    t.b = m[1];
    t.c = m[4];
    t.d = m[5];
    t.tx = m[12];
    t.ty = m[13];
}
