#pragma once
// Timed actions on the target node's look-at camera (CCCamera, in points).
#include "CCActionInterval.h"

// Records the camera's centre, eye and up vector when it starts.
class CCActionCamera : public CCActionInterval {
    NS_CLASS(CCActionCamera, CCActionInterval)

    void startWithTarget(NSObject* target) override;
    // A CCReverseTime around the receiver itself.
    CCActionInterval* reverse() override;

protected:
    float centerXOrig_ = 0, centerYOrig_ = 0, centerZOrig_ = 0;
    float eyeXOrig_ = 0, eyeYOrig_ = 0, eyeZOrig_ = 0;
    float upXOrig_ = 0, upYOrig_ = 0, upZOrig_ = 0;
};

// Moves the eye around the camera's centre on a sphere. Radii are in units
// of CCCamera::getZEye() (FLT_EPSILON), so the eye stays a tiny distance from
// the centre and what shows is the turning of the viewing direction. Angles
// in degrees: angleZ from the z axis, angleX around it from the x axis.
class CCOrbitCamera : public CCActionCamera {
    NS_CLASS(CCOrbitCamera, CCActionCamera)

    static CCOrbitCamera* actionWithDuration(float duration, float radius, float deltaRadius, float angleZ,
                                             float deltaAngleZ, float angleX, float deltaAngleX);
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                          float angleX, float deltaAngleX);

    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    // All six parameters and the duration.
    NSObject* copyWithZone(void* zone) const override;

    // The target camera's eye relative to its centre in spherical
    // coordinates: radius in getZEye() units, zenith and azimuth in radians.
    void sphericalRadius(float* radius, float* zenith, float* azimuth) const;

private:
    float radius_ = 0;
    float deltaRadius_ = 0;
    float angleZ_ = 0;
    float deltaAngleZ_ = 0;
    float angleX_ = 0;
    float deltaAngleX_ = 0;
    float radZ_ = 0;
    float radDeltaZ_ = 0;
    float radX_ = 0;
    float radDeltaX_ = 0;
};
