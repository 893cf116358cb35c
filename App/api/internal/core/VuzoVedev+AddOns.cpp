// The add-on registry. No add-on is registered in this program; the hooks
// stay so that one could be, and each walks the registry in order.
#include <algorithm>
#include <vector>

#include "VuzoVedev.h"

namespace {
// The list is built on first use, so an add-on registered from another file's static initialiser
// finds it ready.
std::vector<OFAddOn*>& addOns() {
    static std::vector<OFAddOn*> list;
    return list;
}

// A hook may register or remove add-ons: walk a copy.
template <class F>
void each(F f) {
    // The copy holds plain pointers: an add-on unregistered during the walk may still be called
    // later in it, so it must stay alive until the walk ends.
    const std::vector<OFAddOn*> list = addOns();
    for (OFAddOn* a : list) f(a);
}
}  // namespace

// There is no duplicate check: an add-on registered twice gets its hooks twice. The registry does
// not own the pointer, so an add-on must be unregistered before it is destroyed.
void VuzoVedev::registerAddOn(OFAddOn* addOn) {
    if (!addOn) return;
    auto& l = addOns();
    if (l.empty()) l.reserve(1);
    l.push_back(addOn);
}

void VuzoVedev::unregisterAddOn(OFAddOn* addOn) {
    auto& l = addOns();
    // remove moves the kept pointers forward and erase cuts off the tail, so a pointer registered
    // twice goes completely and an unknown one changes nothing.
    l.erase(std::remove(l.begin(), l.end(), addOn), l.end());
}

// Optional hooks like this one are guarded by a respondsTo query; initialisation, default
// settings, shutdown and logout are called without one.
void VuzoVedev::preInitializeAddOns(NSDictionary* settings) {
    each([&](OFAddOn* a) {
        if (a->respondsToPreInitialize()) a->preInitializeAddOn(settings);
    });
}

void VuzoVedev::initializeAddOns(NSDictionary* settings) {
    each([&](OFAddOn* a) { a->initializeAddOn(settings); });
}

void VuzoVedev::shutdownAddOns() {
    each([](OFAddOn* a) { a->shutdownAddOn(); });
}

void VuzoVedev::setDefaultAddOnSettings(OFSettings* settings) {
    each([&](OFAddOn* a) { a->defaultSettings(settings); });
}

void VuzoVedev::loadAddOnSettings(OFSettings* settings, OFSettingsParser* parser) {
    each([&](OFAddOn* a) {
        if (a->respondsToLoadSettings()) a->loadSettings(settings, parser);
    });
}

// Stops at the first add-on that claims the notification, so registration order decides priority.
// It has its own loop because each() cannot end early. False means that none took it, as with an
// empty registry.
bool VuzoVedev::allowAddOnsToRespondToPushNotification(NSDictionary* notification, bool duringApplicationLaunch) {
    const std::vector<OFAddOn*> list = addOns();
    for (OFAddOn* a : list)
        if (a->respondToPushNotification(notification, duringApplicationLaunch)) return true;
    return false;
}

void VuzoVedev::notifyAddOnsUserLoggedIn() {
    each([](OFAddOn* a) {
        if (a->respondsToUserLoggedIn()) a->userLoggedIn();
    });
}

void VuzoVedev::notifyAddOnsUserLoggedInPostIntro() {
    each([](OFAddOn* a) {
        if (a->respondsToUserLoggedInPostIntro()) a->userLoggedInPostIntro();
    });
}

void VuzoVedev::notifyAddOnsOfflineUserLoggedInPostIntro() {
    each([](OFAddOn* a) {
        if (a->respondsToOfflineUserLoggedInPostIntro()) a->offlineUserLoggedInPostIntro();
    });
}

void VuzoVedev::notifyAddOnsUserLoggedOut() {
    each([](OFAddOn* a) { a->userLoggedOut(); });
}
