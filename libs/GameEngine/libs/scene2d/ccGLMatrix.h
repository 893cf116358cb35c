#pragma once
// The two matrix functions of the fixed-function pipeline that the director's
// 3D projection, the node camera and the grid effects use. Both multiply the
// current GL matrix, as their GLU counterparts do.

// Perspective: field of view fovy in degrees, aspect = width / height.
void setPerspective(float fovy, float aspect, float zNear, float zFar);

// Look-at from eye towards centre with the given up vector. A zero forward,
// side or up vector is left unnormalised instead of being divided by zero.
void setLookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ, float upX, float upY,
               float upZ);

