/*
 * Multiplies a perspective projection or a camera view into the current OpenGL matrix, so the
 * caller selects and, if needed, resets that matrix first.
 */
#include "ccGLMatrix.h"

#include <GLES/gl.h>

#include <cmath>
#include <numbers>

namespace {

struct Vec3 {
    float x, y, z;
};

Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Normalised, except a zero vector, which stays zero.
Vec3 normalized(Vec3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) return v;
    return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

void setPerspective(float fovy, float aspect, float zNear, float zFar) {
    // fovy is the full vertical angle in degrees; dividing by 360 halves it as well. At 90 the
    // half angle is 45 degrees and ymax equals zNear.
    const float ymax = zNear * std::tan(fovy * std::numbers::pi_v<float> / 360.0f);
    const float ymin = -ymax;
    const float xmin = ymin * aspect;
    const float xmax = ymax * aspect;
    glFrustumf(xmin, xmax, ymin, ymax, zNear, zFar);
}

void setLookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ, float upX, float upY,
               float upZ) {
    // f points from the centre back to the eye, so the view looks along negative z.
    const Vec3 f = normalized({eyeX - centerX, eyeY - centerY, eyeZ - centerZ});
    const Vec3 s = normalized(cross({upX, upY, upZ}, f));
    const Vec3 u = normalized(cross(f, s));

    // Rows s, u and f, column-major.
    const GLfloat m[16] = {s.x, u.x, f.x, 0,  //
                           s.y, u.y, f.y, 0,  //
                           s.z, u.z, f.z, 0,  //
                           0,   0,   0,   1};
    glMultMatrixf(m);
    // Issued after the rotation so that it acts on vertices first, moving the eye to the origin.
    glTranslatef(-eyeX, -eyeY, -eyeZ);
}
