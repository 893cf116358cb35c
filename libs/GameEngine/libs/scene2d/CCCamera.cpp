/*
 * Holds an eye, a centre and an up vector and applies them to the GL matrix on request. The
 * setters store values and mark the camera dirty; locate acts only on a dirty camera, and restore
 * returns to the defaults and clears the mark.
 */
#include "CCCamera.h"

#include <cfloat>
#include <cstdint>

#include "Foundation/NSStringFormat.h"
#include "ccContentScale.h"
#include "ccGLMatrix.h"

NS_IMPLEMENT_CLASS(CCCamera, NSObject)

float CCCamera::getZEye() { return FLT_EPSILON; }

bool CCCamera::init() {
    restore();
    return true;
}

std::string CCCamera::description() const {
    return NSFormat("<%s = %08X | center = (%.2f,%.2f,%.2f)>", className(), reinterpret_cast<uintptr_t>(this),
                    centerX_, centerY_, centerZ_);
}

void CCCamera::restore() {
    eyeX_ = eyeY_ = 0.0f;
    // A tiny non-zero distance keeps the eye apart from the centre, so the view direction is
    // defined.
    eyeZ_ = getZEye();
    centerX_ = centerY_ = centerZ_ = 0.0f;
    upX_ = 0.0f;
    upY_ = 1.0f;
    upZ_ = 0.0f;
    dirty_ = false;
}

void CCCamera::locate() {
    // The flag is not cleared here, so a moved camera applies its look-at on each call until
    // restore or setDirty(false).
    if (dirty_) setLookAt(eyeX_, eyeY_, eyeZ_, centerX_, centerY_, centerZ_, upX_, upY_, upZ_);
}

void CCCamera::setEyeX(float eyeX, float eyeY, float eyeZ) {
    // At scale 2 an eye of (10, 20, 5) is stored as (20, 40, 10).
    eyeX_ = eyeX * effectiveContentScaleFactor();
    eyeY_ = eyeY * effectiveContentScaleFactor();
    eyeZ_ = eyeZ * effectiveContentScaleFactor();
    dirty_ = true;
}

void CCCamera::setCenterX(float centerX, float centerY, float centerZ) {
    centerX_ = centerX * effectiveContentScaleFactor();
    centerY_ = centerY * effectiveContentScaleFactor();
    centerZ_ = centerZ * effectiveContentScaleFactor();
    dirty_ = true;
}

void CCCamera::setUpX(float upX, float upY, float upZ) {
    // Not scaled, since it gives a direction and not a position.
    upX_ = upX;
    upY_ = upY;
    upZ_ = upZ;
    dirty_ = true;
}

void CCCamera::eyeX(float* x, float* y, float* z) const {
    *x = eyeX_ / effectiveContentScaleFactor();
    *y = eyeY_ / effectiveContentScaleFactor();
    *z = eyeZ_ / effectiveContentScaleFactor();
}

void CCCamera::centerX(float* x, float* y, float* z) const {
    *x = centerX_ / effectiveContentScaleFactor();
    *y = centerY_ / effectiveContentScaleFactor();
    *z = centerZ_ / effectiveContentScaleFactor();
}

void CCCamera::upX(float* x, float* y, float* z) const {
    *x = upX_;
    *y = upY_;
    *z = upZ_;
}
