/*
 * Moves the eye of a node's camera on a sphere around the camera's centre as normalised time runs.
 * Starting records the camera's centre, eye and up vector in the base class, and the orbit then
 * adds its offset to the recorded centre at each update, so a start has to precede the updates.
 * Only the eye is written; centre and up vector stay as they are. A target that is not a node, or
 * has no camera, is skipped.
 */
#include "CCActionCamera.h"

#include <cfloat>
#include <cmath>

#include "CCCamera.h"
#include "CCNode.h"
#include "Foundation/NSException.h"

namespace {

constexpr float kCameraPi = 3.14159265358979323846f;
// π/180 as stored: 0.017453292.
constexpr float kDegreesToRadians = kCameraPi / 180;

inline CCCamera* cameraOf(NSObject* target) {
    auto* node = dynamic_cast<CCNode*>(target);
    return node ? node->camera() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// CCActionCamera

NS_IMPLEMENT_CLASS(CCActionCamera, CCActionInterval)

void CCActionCamera::startWithTarget(NSObject* target) {
    // Must come first, as it sets the target_ that the camera is looked up from.
    CCActionInterval::startWithTarget(target);
    if (CCCamera* camera = cameraOf(target_)) {
        camera->centerX(&centerXOrig_, &centerYOrig_, &centerZOrig_);
        camera->eyeX(&eyeXOrig_, &eyeYOrig_, &eyeZOrig_);
        camera->upX(&upXOrig_, &upYOrig_, &upZOrig_);
    }
}

CCActionInterval* CCActionCamera::reverse() { return CCReverseTime::actionWithAction(this); }

// ---------------------------------------------------------------------------
// CCOrbitCamera

NS_IMPLEMENT_CLASS(CCOrbitCamera, CCActionCamera)

CCOrbitCamera* CCOrbitCamera::actionWithDuration(float duration, float radius, float deltaRadius, float angleZ,
                                                 float deltaAngleZ, float angleX, float deltaAngleX) {
    return NSMakeAutoreleased<CCOrbitCamera>([&](CCOrbitCamera* a) {
        return a->initWithDuration(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
    });
}

bool CCOrbitCamera::initWithDuration(float duration, float radius, float deltaRadius, float angleZ,
                                     float deltaAngleZ, float angleX, float deltaAngleX) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    radius_ = radius;
    deltaRadius_ = deltaRadius;
    angleZ_ = angleZ;
    deltaAngleZ_ = deltaAngleZ;
    angleX_ = angleX;
    deltaAngleX_ = deltaAngleX;
    // The sweeps are converted to radians here, the starting angles in startWithTarget.
    radDeltaZ_ = deltaAngleZ * kDegreesToRadians;
    radDeltaX_ = deltaAngleX * kDegreesToRadians;
    return true;
}

void CCOrbitCamera::startWithTarget(NSObject* target) {
    CCActionCamera::startWithTarget(target);
    radZ_ = angleZ_ * kDegreesToRadians;
    radX_ = angleX_ * kDegreesToRadians;
}

void CCOrbitCamera::update(float t) {
    CCCamera* camera = cameraOf(target_);
    if (!camera) return;
    // Radius and angles are linear in t and computed from the start values, so no error builds up
    // over frames. With radius 1 and deltaRadius 1, t = 0.5 gives 1.5 getZEye() units.
    const float r = (radius_ + deltaRadius_ * t) * CCCamera::getZEye();
    const float za = radZ_ + radDeltaZ_ * t;
    const float xa = radX_ + radDeltaX_ * t;

    // With za and xa both at 90 degrees the offset lies along y; with za at 0 it lies along z and
    // xa has no effect.
    const float i = std::sin(za) * std::cos(xa) * r + centerXOrig_;
    const float j = std::sin(za) * std::sin(xa) * r + centerYOrig_;
    const float k = std::cos(za) * r + centerZOrig_;
    camera->setEyeX(i, j, k);
}

NSObject* CCOrbitCamera::copyWithZone(void*) const {
    auto* copy = dynamic_cast<CCOrbitCamera*>(getClass()->alloc());
    NSAssert(copy != nullptr, "%s cannot be built from its class", className());
    copy->initWithDuration(duration_, radius_, deltaRadius_, angleZ_, deltaAngleZ_, angleX_, deltaAngleX_);
    return copy;
}

void CCOrbitCamera::sphericalRadius(float* radius, float* zenith, float* azimuth) const {
    float ex = 0, ey = 0, ez = 0, cx = 0, cy = 0, cz = 0;
    if (CCCamera* camera = cameraOf(target_)) {
        camera->eyeX(&ex, &ey, &ez);
        camera->centerX(&cx, &cy, &cz);
    }
    const float x = ex - cx;
    const float y = ey - cy;
    const float z = ez - cz;

    float r = std::sqrt(x * x + y * y + z * z);
    float s = std::sqrt(x * x + y * y);
    // Keeps the divisions below defined. An eye straight on the z axis gets azimuth 0, and an eye
    // on the centre gets zenith π/2.
    if (s == 0.0f) s = FLT_EPSILON;
    if (r == 0.0f) r = FLT_EPSILON;

    if (zenith) *zenith = std::acos(z / r);
    // asin covers only -π/2 to π/2, so a negative x is mirrored into the other half: x = -1, y = 0
    // gives π.
    if (azimuth) *azimuth = x < 0 ? kCameraPi - std::asin(y / s) : std::asin(y / s);
    if (radius) *radius = r / CCCamera::getZEye();
}
