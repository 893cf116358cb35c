#include "UIKit/UIDevice.h"

#include <algorithm>
#include <mutex>

#include "GL/GLDisplay.h"

NS_IMPLEMENT_CLASS(UIDevice, NSObject,
    cls.method("userInterfaceIdiom", &UIDevice::userInterfaceIdiom);
    cls.method("systemName", &UIDevice::systemName);
    cls.method("systemVersion", &UIDevice::systemVersion);
    cls.method("model", &UIDevice::model);
    cls.method("localizedModel", &UIDevice::localizedModel);
    cls.method("name", &UIDevice::name);
    cls.method("isMultitaskingSupported", &UIDevice::isMultitaskingSupported);
)

namespace {
std::vector<UIDeviceProfile> makeProfiles() {
    UIDeviceProfile phone;
    phone.name = "iphone";
    UIDeviceProfile retina = phone;
    retina.name = "iphone-retina";
    retina.scale = 2;
    retina.machine = "iPhone3,1";
    UIDeviceProfile pad;
    pad.name = "ipad";
    pad.idiom = UIUserInterfaceIdiomPad;
    pad.screenWidth = 768;
    pad.screenHeight = 1024;
    pad.model = "iPad";
    pad.machine = "iPad1,1";
    return {phone, retina, pad};
}

const std::vector<UIDeviceProfile>& profiles() {
    static const std::vector<UIDeviceProfile> all = makeProfiles();
    return all;
}

const UIDeviceProfile* g_profile = nullptr;

std::vector<void (*)()>& profileObservers() {
    static std::vector<void (*)()> observers;
    return observers;
}

GLDisplayConfig displayConfigFor(const UIDeviceProfile& p) {
    GLDisplayConfig c = GLDisplay::shared().config();
    c.portraitWidth = p.screenWidth;
    c.portraitHeight = p.screenHeight;
    c.scale = p.scale;
    return c;
}
}  // namespace

UIDevice* UIDevice::currentDevice() {
    static UIDevice* device = new UIDevice();
    return device;
}

const UIDeviceProfile& UIDevice::profile() {
    if (!g_profile) g_profile = &profiles().front();
    return *g_profile;
}

bool UIDevice::selectProfile(const std::string& name) {
    for (const auto& p : profiles()) {
        if (p.name != name) continue;
        GLDisplay& display = GLDisplay::shared();
        if (display.isOpen()) {
            const GLDisplayConfig& c = display.config();
            if (c.portraitWidth != p.screenWidth || c.portraitHeight != p.screenHeight || c.scale != p.scale)
                return false;
        } else {
            display.configure(displayConfigFor(p));
        }
        const bool changed = &p != &profile();
        g_profile = &p;
        if (changed)
            for (auto observer : profileObservers()) observer();
        return true;
    }
    return false;
}

void UIDevice::addProfileObserver(void (*observer)()) {
    auto& observers = profileObservers();
    if (std::find(observers.begin(), observers.end(), observer) == observers.end()) observers.push_back(observer);
}

std::vector<std::string> UIDevice::profileNames() {
    std::vector<std::string> names;
    for (const auto& p : profiles()) names.push_back(p.name);
    return names;
}
