/*
 * Delivers a configured position, or a refusal, to the delegates of managers that are updating.
 * Starting a manager puts it in the updating() list and queues a delivery on the main run loop;
 * setSimulatedFix stores the position and queues one for each manager in that list. The position,
 * the delay and the list are shared by all managers, while round_ belongs to one manager and
 * decides whether a queued delivery still counts.
 */
#include "CLLocationManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Foundation/NSError.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"

NS_IMPLEMENT_CLASS(CLLocationManager, NSObject)

const char* const kCLErrorDomain = "kCLErrorDomain";

namespace {
struct Position {
    bool set = false;
    double latitude = 0, longitude = 0;
};

bool parsePosition(const std::string& text, Position* out) {
    const char* s = text.c_str();
    char* end = nullptr;
    const double lat = std::strtod(s, &end);
    // strtod leaves end at the start when it reads no number.
    if (end == s) return false;
    while (*end == ' ') ++end;
    if (*end != ',') return false;
    s = end + 1;
    const double lng = std::strtod(s, &end);
    if (end == s) return false;
    while (*end == ' ') ++end;
    if (*end != '\0') return false;
    // strtod also accepts "nan" and "inf", hence the finite tests.
    if (!std::isfinite(lat) || !std::isfinite(lng) || std::fabs(lat) > 90 || std::fabs(lng) > 180) return false;
    *out = {true, lat, lng};
    return true;
}

Position& position() {
    // The environment is read once, on first use; later changes to the position go through the
    // returned reference.
    static Position p = [] {
        Position fromEnvironment;
        if (const char* text = std::getenv("BIRD_LOCATION"); text && *text) {
            if (!parsePosition(text, &fromEnvironment))
                NSLog("BIRD_LOCATION \"%s\" is not \"LATITUDE,LONGITUDE\": no position", text);
        }
        return fromEnvironment;
    }();
    return p;
}

double g_fixDelay = 0;

// Holds plain pointers, so a manager has to leave the list before it dies; the destructor sees to
// that by stopping.
std::vector<CLLocationManager*>& updating() {
    static std::vector<CLLocationManager*> list;
    return list;
}
}  // namespace

CLLocationManager::~CLLocationManager() { stopUpdatingLocation(); }

void CLLocationManager::startUpdatingLocation() {
    if (updating_) return;
    updating_ = true;
    ++round_;
    updating().push_back(this);
    deliverLater(nullptr);
}

void CLLocationManager::stopUpdatingLocation() {
    if (!updating_) return;
    updating_ = false;
    ++round_;
    auto& l = updating();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void CLLocationManager::deliverLater(Ref<CLLocation> fix) {
    // Keeps the manager alive until the queued delivery has run or been discarded.
    Ref<CLLocationManager> self(this);
    const unsigned round = round_;
    auto deliver = [self, round, fix] {
        // updating_ alone is not enough: after start, stop and start the round is 3, so the
        // delivery queued in round 1 is dropped although the manager is updating again.
        if (!self->updating_ || self->round_ != round) return;
        if (fix) {
            // A null fix means the position is looked up at delivery, so a change made while
            // waiting is still heard.
            self->report(fix);
        } else if (const Position& p = position(); p.set) {
            self->report(CLLocation::locationWithLatitude(p.latitude, p.longitude));
        } else if (self->delegate_) {
            self->delegate_->locationManagerDidFailWithError(self.get(),
                                                             NSError::errorWithDomain(kCLErrorDomain, kCLErrorDenied, nullptr));
        }
    };
    if (g_fixDelay > 0) {
        NSTimer* timer = NSTimer::timerWithTimeInterval(g_fixDelay, false, [deliver](NSTimer*) { deliver(); });
        NSRunLoop::mainRunLoop()->addTimer(timer);
    } else {
        NSRunLoop::mainRunLoop()->perform(deliver);
    }
}

void CLLocationManager::report(CLLocation* fix) {
    // Holds the previous fix across the assignment, so the delegate can still be given it.
    Ref<CLLocation> old = location_;
    location_ = fix;
    if (delegate_) delegate_->locationManagerDidUpdateToLocation(this, fix, old);
}

void CLLocationManager::setSimulatedFix(double latitude, double longitude) {
    position() = {true, latitude, longitude};
    Ref<CLLocation> fix(CLLocation::locationWithLatitude(latitude, longitude));
    // Deliveries are only queued here, so no delegate can change the list during the loop.
    for (CLLocationManager* m : updating()) m->deliverLater(fix);
}

bool CLLocationManager::setConfiguredPosition(const std::string& text) {
    Position p;
    if (!parsePosition(text, &p)) return false;
    setSimulatedFix(p.latitude, p.longitude);
    return true;
}

void CLLocationManager::setSimulatedFixDelay(double seconds) { g_fixDelay = seconds > 0 ? seconds : 0; }

void CLLocationManager::clearSimulatedFix() { position() = {}; }
bool CLLocationManager::hasSimulatedFix() { return position().set; }
std::size_t CLLocationManager::updatingCount() { return updating().size(); }
