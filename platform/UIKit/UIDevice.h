#pragma once
// The device the program pretends to run on, chosen at start from a profile:
//   "iphone"         phone idiom, 320 x 480 points at scale 1, model "iPhone"
//   "iphone-retina"  phone idiom, 320 x 480 points at scale 2, model "iPhone"
//   "ipad"           pad idiom,   768 x 1024 points at scale 1, model "iPad"
// All report system version "4.3", support multitasking and take textures
// of up to 2048 pixels a side. The profile must be chosen before the display
// opens (before the first GL context).
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

enum UIUserInterfaceIdiom { UIUserInterfaceIdiomPhone = 0, UIUserInterfaceIdiomPad = 1 };

struct UIDeviceProfile {
    std::string name;
    UIUserInterfaceIdiom idiom = UIUserInterfaceIdiomPhone;
    float screenWidth = 320;  // portrait points
    float screenHeight = 480;
    float scale = 1;
    std::string systemName = "iPhone OS";
    std::string systemVersion = "4.3";
    std::string model = "iPhone";
    std::string machine = "iPhone2,1";  // the hardware name a sysctl would give
    bool multitaskingSupported = true;
    int maxTextureSize = 2048;  // the largest texture side the device's GPU takes
};

class UIDevice : public NSObject {
    NS_CLASS(UIDevice, NSObject)

    static UIDevice* currentDevice();

    // Selects a profile by name; false (and no change) for an unknown name or
    // once the display is open with another geometry.
    static bool selectProfile(const std::string& name);
    static const UIDeviceProfile& profile();
    static std::vector<std::string> profileNames();
    // Called after every change of profile (idempotent per observer), so
    // that what depends on the device need not ask it at every use.
    static void addProfileObserver(void (*observer)());

    UIUserInterfaceIdiom userInterfaceIdiom() const { return profile().idiom; }
    std::string systemName() const { return profile().systemName; }
    std::string systemVersion() const { return profile().systemVersion; }
    std::string model() const { return profile().model; }
    std::string localizedModel() const { return profile().model; }
    std::string name() const { return profile().model; }
    bool isMultitaskingSupported() const { return profile().multitaskingSupported; }
    std::string machine() const { return profile().machine; }

    // The device's own identifier: 40 lowercase hexadecimal digits, made once
    // per home folder and kept in "Library/device-identifier", so it is the
    // same at every launch. Tests may set one (an empty text returns to the
    // stored one).
    std::string uniqueIdentifier() const;
    static void setUniqueIdentifierOverride(const std::string& identifier);
};
