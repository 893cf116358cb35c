/*
 * Holds the registered add-ons and the dashboard orientation in process-wide state, and picks the
 * resource bundle. The settings calls walk the add-on list from first to last and hand each add-on
 * the caller's settings object.
 */
#include "VuzoVedev.h"

#include <algorithm>
#include <mutex>

#include "Foundation/NSBundle.h"
#include "UIKit/UIScreen.h"

NS_IMPLEMENT_CLASS(VuzoVedev, NSObject)

namespace {
// Built on first use, so an add-on registered from another file's static initialiser already finds
// a constructed list.
std::vector<OFAddOn*>& addOns() {
    static std::vector<OFAddOn*> list;
    return list;
}
int gDashboardOrientation = 1;
}  // namespace

OFSession* VuzoVedev::session() { return nullptr; }

NSBundle* VuzoVedev::getResourceBundle() {
    // The search runs on the first call and its result is kept, so a bundle added later is not
    // noticed.
    static NSBundle* bundle = [] {
        static const char* const names[] = {"OFResources_Universal", "OFResources_iPhone_Universal", "OFResources_iPad",
                                            "OFResources_iPhone_Portrait", "OFResources_iPhone_Landscape"};
        NSBundle* main = NSBundle::mainBundle();
        for (const char* name : names) {
            std::string path = main->pathForResource(name, "bundle");
            if (path.empty()) continue;
            // Retained because the static pointer outlives this call.
            if (NSBundle* b = NSBundle::bundleWithPath(path)) return NSRetain(b);
        }
        return NSRetain(main);
    }();
    return bundle;
}

int VuzoVedev::getDashboardOrientation() { return gDashboardOrientation; }
void VuzoVedev::setDashboardOrientation(int orientation) { gDashboardOrientation = orientation; }

bool VuzoVedev::isLargeScreen() { return UIScreen::mainScreen()->bounds().size.width >= 768; }

void VuzoVedev::registerAddOn(OFAddOn* addOn) { addOns().push_back(addOn); }
void VuzoVedev::unregisterAddOn(OFAddOn* addOn) {
    auto& l = addOns();
    // Removes every entry equal to the pointer and keeps the order of the rest; an unknown pointer
    // changes nothing.
    l.erase(std::remove(l.begin(), l.end(), addOn), l.end());
}

void VuzoVedev::setDefaultAddOnSettings(OFSettings* settings) {
    // A hook must not register or unregister add-ons, since changing the vector invalidates this
    // loop's iterators.
    for (OFAddOn* a : addOns()) a->defaultSettings(settings);
}

void VuzoVedev::loadAddOnSettings(OFSettings* settings, OFSettingsParser* parser) {
    for (OFAddOn* a : addOns())
        if (a->respondsToLoadSettings()) a->loadSettings(settings, parser);
}
