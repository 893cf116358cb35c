/*
 * Works out once, at the first Instance() call, which screen layout the device gets, and converts
 * positions and touches to it. init() sorts devices into iPad, double-scale screen and the rest.
 * The position helpers use the stored screen size, so a later setLogicalScreenSize() changes their
 * results, while touch conversion asks isIPad() anew at each call.
 */
#include "GameEngineDevice.h"

#include <strings.h>

#include "CCDirector.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"

NS_IMPLEMENT_CLASS(GameEngineDevice, NSObject)

GameEngineDevice* GameEngineDevice::Instance() {
    static GameEngineDevice* device = nullptr;
    if (!device) device = NSMake<GameEngineDevice>([](GameEngineDevice* d) { return d->init(); });
    return device;
}

bool GameEngineDevice::init() {
    if (isIPad()) {
        backgroundImageScaleFactor_ = 1.2f;
        logicalScreenSize_ = CGSizeMake(512, 384);
        glDrawRatio_ = 2.0f;
    } else {
        backgroundImageScaleFactor_ = 1.0f;
        logicalScreenSize_ = CGSizeMake(480, 320);
        glDrawRatio_ = isRetinaDevice() ? 2.0f : 1.0f;
    }
    // Derived from the size chosen above: (256, 192) on an iPad, else (240, 160).
    // setLogicalScreenSize() does not move it.
    logicalScreenCenter_ = CGPointMake(logicalScreenSize_.width / 2, logicalScreenSize_.height / 2);
    return true;
}

bool GameEngineDevice::isIPad() const {
    UIDevice* device = UIDevice::currentDevice();
    // The selector is asked for first, so a system without the idiom call counts as no iPad.
    return device->respondsToSelector(sel("userInterfaceIdiom")) &&
           device->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
}

bool GameEngineDevice::isRetinaDevice() const {
    try {
        UIScreen* screen = UIScreen::mainScreen();
        // Only a scale of exactly 2 counts, and an exception on the way counts as no.
        return screen->respondsToSelector(sel("displayLinkWithTarget:selector:")) && screen->scale() == 2.0f;
    } catch (...) {
        return false;
    }
}

bool GameEngineDevice::hasDeviceMultitasking() const {
    UIDevice* device = UIDevice::currentDevice();
    if (!device->respondsToSelector(sel("isMultitaskingSupported"))) return false;
    return device->isMultitaskingSupported();
}

bool GameEngineDevice::isSlowMachineName(const std::string& machine) {
    for (const char* slow : {"iPhone1,1", "iPhone1,2", "iPod1,1"})
        if (strcasecmp(machine.c_str(), slow) == 0) return true;
    return false;
}

bool GameEngineDevice::isDeviceWithBadPerformance() const {
    return isSlowMachineName(UIDevice::currentDevice()->machine());
}

float GameEngineDevice::fixAspectRatioPositionForX(float x) const {
    // The factor is 1 on a 480-point width and about 1.067 on 512, so 480 stays 480 or becomes
    // 512.
    return static_cast<float>(x * (2.0 * logicalScreenSize_.width / 960.0));
}

float GameEngineDevice::fixAspectRatioPositionForY(float y) const {
    // On a height of 384 the factor is 1.2, so 320 becomes 384; on 320 it is 1.
    return static_cast<float>(y * (2.0 * logicalScreenSize_.height / 640.0));
}

CGPoint GameEngineDevice::fixAspectRatioPositionForPoint(CGPoint p) const {
    return CGPointMake(fixAspectRatioPositionForX(p.x), fixAspectRatioPositionForY(p.y));
}

CGPoint GameEngineDevice::fixAspectRatioPositionForPointX(CGPoint p) const {
    return CGPointMake(fixAspectRatioPositionForX(p.x), p.y);
}

CGPoint GameEngineDevice::fixAspectRatioPositionForPointY(CGPoint p) const {
    return CGPointMake(p.x, fixAspectRatioPositionForY(p.y));
}

CGPoint GameEngineDevice::convertTouchToLogical(CGPoint p) const {
    CGPoint gl = CCDirector::sharedDirector()->convertToGL(p);
    // A GL point of (1024, 768) becomes (512, 384), the far corner of the logical iPad screen.
    if (isIPad()) gl = CGPointMake(gl.x / 2, gl.y / 2);
    return gl;
}
