/*
 * Looks for the player's position once and uploads it. init starts the location manager and a
 * give-up timer; a fix, an error or the timer ends the search through stopUpdatingLocation. A fix
 * then goes through scheduleUpdate to updateUserLocation, which sends it or, while offline,
 * schedules itself again from a retry count shared by the whole process. The timers capture a bare
 * this, so the destructor has to invalidate them.
 */
#include "OFLocation.h"

#include "Foundation/NSError.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFInvocation.h"
#include "OFUserService.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFLocation, NSObject, cls.method("_onSetLocationFailed:", &OFLocation::_onSetLocationFailed);)

namespace {
int g_offlineRetriesLeft = OFLocation::kOfflineRetries;
}  // namespace

int OFLocation::offlineRetriesLeft() { return g_offlineRetriesLeft; }
void OFLocation::resetOfflineRetries() { g_offlineRetriesLeft = kOfflineRetries; }

bool OFLocation::init() {
    locationManager_ = Ref<CLLocationManager>::adopt(new CLLocationManager());
    locationManager_->setDelegate(this);
    // The delegate is set before updates start, so no early fix is missed.
    locationManager_->setDesiredAccuracy(kCLLocationAccuracyBest);
    locationManager_->startUpdatingLocation();
    locationUpdating_ = true;
    stopTimer_ = NSTimer::scheduledTimerWithTimeInterval(kGiveUpSeconds, false,
                                                         [this](NSTimer*) { stopUpdatingLocation(); });
    return true;
}

OFLocation::~OFLocation() {
    if (stopTimer_) stopTimer_->invalidate();
    if (updateTimer_) updateTimer_->invalidate();
    stopUpdatingLocation();
}

// May be called repeatedly, since each step checks and clears its own member. Clearing the
// delegate keeps a manager that lives on elsewhere from calling back into this object.
void OFLocation::stopUpdatingLocation() {
    if (stopTimer_) {
        stopTimer_->invalidate();
        stopTimer_ = nullptr;
    }
    if (locationManager_) {
        locationManager_->stopUpdatingLocation();
        locationManager_->setDelegate(nullptr);
        locationManager_ = nullptr;
    }
    locationUpdating_ = false;
}

void OFLocation::locationManagerDidUpdateToLocation(CLLocationManager*, CLLocation* newLocation, CLLocation*) {
    userLocation_ = newLocation;
    // Only a unit still at 0 moves to 2, and only then does userAllowed_ become true; a unit set
    // earlier leaves both as they were.
    if (VuzoVedev::userDistanceUnit() == 0) {
        userAllowed_ = true;
        VuzoVedev::setUserDistanceUnit(2);
    }
    stopUpdatingLocation();
    // A zero delay moves the upload out of the location callback to a later timer call, after
    // observers have heard of the fix.
    scheduleUpdate(0.0);
    NSNotificationCenter::defaultCenter()->postNotificationName(OFNSNotificationUserLocationChanged, nullptr);
}

void OFLocation::locationManagerDidFailWithError(CLLocationManager*, NSError* error) {
    // Only a denial changes the unit; other errors just end the search.
    if (error && error->code() == kCLErrorDenied) VuzoVedev::setUserDistanceUnit(1);
    stopUpdatingLocation();
}

void OFLocation::scheduleUpdate(double delay) {
    if (updateTimer_) updateTimer_->invalidate();
    updateTimer_ = NSTimer::scheduledTimerWithTimeInterval(delay, false, [this](NSTimer*) {
        // Cleared first, because updateUserLocation may schedule the next try and store its timer
        // here.
        updateTimer_ = nullptr;
        updateUserLocation();
    });
}

void OFLocation::updateUserLocation() {
    if (!userLocation_) return;
    if (VuzoVedev::isOnline()) {
        const CLLocationCoordinate2D at = userLocation_->coordinate();
        // Sent whatever screen is up: a refusal turns sharing off (below),
        // with no error of the request layer over the game or the dashboard.
        OFUserService::setUserLocation("", at.latitude, at.longitude, userAllowed_, nullptr,
                                       OFInvocation::invocationForTarget(this, sel("_onSetLocationFailed:")),
                                       /*callerTellsFailure=*/true);
    } else if (g_offlineRetriesLeft > 0) {
        // Ten offline calls take the count from 10 to 0, each scheduling another look 10 s later.
        // An eleventh schedules nothing, so a single object gives up about 100 s after its first
        // try.
        --g_offlineRetriesLeft;
        scheduleUpdate(kOfflineRetrySeconds);
    }
}

void OFLocation::_onSetLocationFailed(NSObject*) {
    Ref<OFLocation> keep(this);  // the client may hold the last reference
    // The unit and the client's location are changed before the notification, so observers read
    // the new state.
    VuzoVedev::setUserDistanceUnit(1);
    VuzoVedev::setUserLocation(nullptr);
    NSNotificationCenter::defaultCenter()->postNotificationName(OFNSNotificationUserLocationChanged, nullptr);
}
