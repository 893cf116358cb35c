/*
 * Holds the table of device profiles, the one in use, and the device's identifier. Selecting a
 * profile sets up the display if it isn't open yet, or checks that it fits the open one, and then
 * tells the observers of a change. The identifier comes from an override, a stored file or fresh
 * random digits, in that order, under one lock.
 */
#include "UIKit/UIDevice.h"

#include <algorithm>
#include <mutex>
#include <random>

#include "Foundation/NSFileIO.h"
#include "Foundation/NSPathUtilities.h"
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
    // Copied from the phone, so only the name, scale and machine differ.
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
    // Order matters: the first entry is the default that `profile` falls back on.
    return {phone, retina, pad};
}

const std::vector<UIDeviceProfile>& profiles() {
    // Built once and never changed, so `g_profile` can point into it and profiles can be compared
    // by address.
    static const std::vector<UIDeviceProfile> all = makeProfiles();
    return all;
}

const UIDeviceProfile* g_profile = nullptr;

std::vector<void (*)()>& profileObservers() {
    static std::vector<void (*)()> observers;
    return observers;
}

GLDisplayConfig displayConfigFor(const UIDeviceProfile& p) {
    // Starts from the present configuration so that settings other than size and scale are kept.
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
        // An open display isn't resized. A profile is accepted then only if its size and scale
        // equal the display's, so with the display open for "iphone", "iphone-retina" is refused
        // and the old profile stays.
        if (display.isOpen()) {
            const GLDisplayConfig& c = display.config();
            if (c.portraitWidth != p.screenWidth || c.portraitHeight != p.screenHeight || c.scale != p.scale)
                return false;
        } else {
            display.configure(displayConfigFor(p));
        }
        // Compared before the assignment. `profile` fills in the default, so choosing "iphone"
        // first doesn't count as a change.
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
    // Registering the same function twice has no effect, and it isn't called until the next
    // change.
    if (std::find(observers.begin(), observers.end(), observer) == observers.end()) observers.push_back(observer);
}

std::vector<std::string> UIDevice::profileNames() {
    std::vector<std::string> names;
    for (const auto& p : profiles()) names.push_back(p.name);
    return names;
}

namespace {
std::mutex g_identifierLock;
std::string g_identifierOverride;

bool isIdentifier(const std::string& s) {
    // Exactly 40 lowercase hex digits; uppercase ones are rejected.
    return s.size() == 40 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}
}  // namespace

std::string UIDevice::uniqueIdentifier() const {
    // Held through reading and writing, so two threads can't each make a different identifier.
    std::lock_guard<std::mutex> hold(g_identifierLock);
    // The override is returned as given, without the format check, and never reaches the file.
    if (!g_identifierOverride.empty()) return g_identifierOverride;
    const std::string path = NSLibraryDirectory() + "/device-identifier";
    std::string stored;
    if (NSReadWholeFile(path, stored, 4096)) {
        while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r')) stored.pop_back();
        // A file with other content falls through and is replaced by a new identifier.
        if (isIdentifier(stored)) return stored;
    }
    std::random_device rd;
    static const char digits[] = "0123456789abcdef";
    std::string made;
    // The low four bits pick one of 16 digits, so a draw ending in binary 1010 adds "a".
    for (int i = 0; i < 40; ++i) made += digits[rd() & 15];
    const std::string line = made + "\n";
    NSWriteFileAtomically(path, line.data(), line.size());
    return made;
}

void UIDevice::setUniqueIdentifierOverride(const std::string& identifier) {
    std::lock_guard<std::mutex> hold(g_identifierLock);
    // An empty string removes the override, and the stored identifier is used again.
    g_identifierOverride = identifier;
}
