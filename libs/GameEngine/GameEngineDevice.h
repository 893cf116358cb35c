#pragma once
// The engine's device facts, reached through Instance() (the first object the
// start-up makes): the logical screen in points, the GL draw ratio, the scale
// of full-screen backgrounds, the mapping of the 960 x 640 design grid onto the
// device, touch conversion, and whether the device is too slow for two
// physics steps a frame.
#include <string>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

class GameEngineDevice : public NSObject {
    NS_CLASS(GameEngineDevice, NSObject)

    static GameEngineDevice* Instance();

    // Fills the facts from the device: 512 x 384 logical points, background
    // scale 1.2 and draw ratio 2 on an iPad; 480 x 320, 1.0 and 2 on a Retina
    // screen (else 1) elsewhere.
    bool init() override;

    bool isIPad() const;
    bool isRetinaDevice() const;
    bool hasDeviceMultitasking() const;
    // The device's machine name is one of the first iPhones or iPod touch.
    bool isDeviceWithBadPerformance() const;
    // "iPhone1,1", "iPhone1,2" or "iPod1,1", ignoring case.
    static bool isSlowMachineName(const std::string& machine);

    // Design-grid coordinates (960 x 640) to logical points on this device.
    float fixAspectRatioPositionForX(float x) const;
    float fixAspectRatioPositionForY(float y) const;
    CGPoint fixAspectRatioPositionForPoint(CGPoint p) const;
    CGPoint fixAspectRatioPositionForPointX(CGPoint p) const;  // x only
    CGPoint fixAspectRatioPositionForPointY(CGPoint p) const;  // y only

    // A point in view coordinates to logical GL points: the director's
    // conversion, halved on an iPad.
    CGPoint convertTouchToLogical(CGPoint p) const;

    float backgroundImageScaleFactor() const { return backgroundImageScaleFactor_; }
    void setBackgroundImageScaleFactor(float f) { backgroundImageScaleFactor_ = f; }
    CGSize logicalScreenSize() const { return logicalScreenSize_; }
    void setLogicalScreenSize(CGSize s) { logicalScreenSize_ = s; }
    CGPoint logicalScreenCenter() const { return logicalScreenCenter_; }
    void setLogicalScreenCenter(CGPoint p) { logicalScreenCenter_ = p; }
    float glDrawRatio() const { return glDrawRatio_; }
    void setGlDrawRatio(float r) { glDrawRatio_ = r; }

private:
    float backgroundImageScaleFactor_ = 1;
    CGSize logicalScreenSize_{480, 320};
    CGPoint logicalScreenCenter_{240, 160};
    float glDrawRatio_ = 1;
};
