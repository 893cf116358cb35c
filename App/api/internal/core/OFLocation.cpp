#include "OFLocation.h"

NS_IMPLEMENT_CLASS(OFLocation, NSObject)

bool OFLocation::init() {
    manager_ = Ref<CLLocationManager>::adopt(new CLLocationManager());
    manager_->setDelegate(this);
    manager_->startUpdatingLocation();
    return true;
}

OFLocation::~OFLocation() {
    if (manager_) {
        manager_->setDelegate(nullptr);
        manager_->stopUpdatingLocation();
    }
}

void OFLocation::stopUpdatingLocation() { NSSend(manager_.get(), &CLLocationManager::stopUpdatingLocation); }

void OFLocation::locationManagerDidUpdateToLocation(CLLocationManager*, CLLocation* newLocation, CLLocation*) {
    location_ = newLocation;
}
