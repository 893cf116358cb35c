#include "CLLocationManager.h"

#include <algorithm>

NS_IMPLEMENT_CLASS(CLLocationManager, NSObject)

namespace {
Ref<CLLocation> g_fix;
std::vector<CLLocationManager*>& updating() {
    static std::vector<CLLocationManager*> list;
    return list;
}
}  // namespace

CLLocationManager::~CLLocationManager() { stopUpdatingLocation(); }

void CLLocationManager::startUpdatingLocation() {
    if (updating_) return;
    updating_ = true;
    updating().push_back(this);
    if (g_fix) report(g_fix);
}

void CLLocationManager::stopUpdatingLocation() {
    if (!updating_) return;
    updating_ = false;
    auto& l = updating();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void CLLocationManager::report(CLLocation* fix) {
    Ref<CLLocation> old = location_;
    location_ = fix;
    if (delegate_) delegate_->locationManagerDidUpdateToLocation(this, fix, old);
}

void CLLocationManager::setSimulatedFix(double latitude, double longitude) {
    g_fix = CLLocation::locationWithLatitude(latitude, longitude);
    const std::vector<CLLocationManager*> managers = updating();  // a delegate may stop one
    for (CLLocationManager* m : managers)
        if (m->updating_) m->report(g_fix);
}

void CLLocationManager::clearSimulatedFix() { g_fix = nullptr; }
bool CLLocationManager::hasSimulatedFix() { return g_fix != nullptr; }
std::size_t CLLocationManager::updatingCount() { return updating().size(); }
