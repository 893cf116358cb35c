// Usage statistics: game sessions and their time, dashboard launches and
// their time, counted per user in the user defaults. Timing reads the wall
// clock (NSClock), so tests drive it with a manual clock.
#include <cmath>

#include "Foundation/NSClock.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSUserDefaults.h"
#include "OFQueryStringWriter.h"
#include "OFSessionInfo.h"
#include "OFUserOptionsKeys.h"
#include "UIKit/UIApplication.h"
#include "VuzoVedev.h"

namespace {
// Seconds since 1970; 0 means unset.
double dashboardOpenedAt = 0;
// Set when the application resigns active and cleared by sessionActive, so a nonzero value means
// the game is away now. sessionPlayTime relies on this to stop its clock.
double wentInactiveAt = 0;
// Start of the stretch being timed. It is nonzero only while a stretch is open:
// saveSessionDuration clears it once the time has been added to the total.
double becameActiveAt = 0;
double totalInactiveTime = 0;
bool dashboardWasOpenAtResign = false;
Ref<NSObject> activeObserver;
Ref<NSObject> inactiveObserver;

// A return after this long away counts as a new game session.
constexpr double kNewGameSessionGap = 120.0;

// Besides unregistering, this empties both references. intiailizeUserStats tests activeObserver,
// so without that it would not register again after a reset.
void removeObservers() {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    if (activeObserver) center->removeObserver(activeObserver);
    if (inactiveObserver) center->removeObserver(inactiveObserver);
    activeObserver = nullptr;
    inactiveObserver = nullptr;
}
}  // namespace

void VuzoVedev::intiailizeUserStats() {
    // Opens the first stretch by hand, before any notification arrives. If one then reports the
    // same activation, the guard in sessionActive drops it.
    sessionActive();
    // Registered once per process, as the class is.
    if (activeObserver) return;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    activeObserver = center->addObserverForName(UIApplicationDidBecomeActiveNotification, nullptr,
                                                [](NSNotification*) { VuzoVedev::sessionActive(); });
    inactiveObserver = center->addObserverForName(UIApplicationWillResignActiveNotification, nullptr,
                                                  [](NSNotification*) { VuzoVedev::sessionNotActive(); });
}

void VuzoVedev::resetUserStatsTiming() {
    removeObservers();
    dashboardOpenedAt = wentInactiveAt = becameActiveAt = totalInactiveTime = 0;
    dashboardWasOpenAtResign = false;
}

void VuzoVedev::sessionActive() {
    // A stretch is already running. Going on would move its start forward and lose the time played
    // so far.
    if (becameActiveAt != 0) return;
    becameActiveAt = NSClock::now();
    // With wentInactiveAt unset the gap is the whole time since 1970, far above 120, so the first
    // activation counts as a new session. Later, 45 seconds away continues the old session, while
    // 120 or more starts another. The unset case is kept out of totalInactiveTime by the test
    // below.
    const double gap = becameActiveAt - wentInactiveAt;
    if (wentInactiveAt != 0) totalInactiveTime += gap;
    if (gap >= kNewGameSessionGap) {
        incrementNumberOfGameSessions();
        if (isOnline()) incrementNumberOfOnlineGameSessions();
    }
    wentInactiveAt = 0;
    // The dashboard was still up when the game went away, so its timing resumes from now. This is
    // no new launch, and the launch count stays as it is.
    if (dashboardWasOpenAtResign) {
        dashboardOpenedAt = becameActiveAt;
        dashboardWasOpenAtResign = false;
    }
}

void VuzoVedev::sessionNotActive() {
    // This must come first, because saveSessionDuration takes wentInactiveAt as the end of the
    // stretch.
    wentInactiveAt = NSClock::now();
    saveSessionDuration();
    // Noted before dashboardClosed, which sets dashboardOpenedAt back to 0. Taken afterwards, the
    // flag would always be false.
    dashboardWasOpenAtResign = dashboardOpenedAt != 0;
    dashboardClosed();
}

void VuzoVedev::saveSessionDuration() {
    if (becameActiveAt == 0) return;
    // Whole seconds only: a stretch from 1000.0 to 1059.9 adds 59, and the fraction is dropped for
    // each stretch.
    incrementTotalGameSessionsDurationBy(static_cast<long>(std::floor(wentInactiveAt - becameActiveAt)));
    becameActiveAt = 0;
}

void VuzoVedev::dashboardLaunched() {
    // A second call while the dashboard is open neither counts a launch nor restarts its clock.
    if (!hasUserApprovedRivor() || dashboardOpenedAt != 0) return;
    dashboardOpenedAt = NSClock::now();
    incrementNumberOfDashboardLaunches();
}

void VuzoVedev::dashboardClosed() {
    if (dashboardOpenedAt == 0) return;
    incrementTotalDashboardDurationBy(static_cast<long>(std::floor(NSClock::now() - dashboardOpenedAt)));
    dashboardOpenedAt = 0;
}

// Seconds from the session's start without the time away. Started at 1000, away from 1060 to 1100,
// asked at 1130: 1130 - 1000 - 40 = 90. Asked at 1080, while still away, the end stays at 1060 and
// the result is 60.
double VuzoVedev::sessionPlayTime() {
    const double end = wentInactiveAt != 0 ? wentInactiveAt : NSClock::now();
    return end - OFSessionInfo::sharedInstance()->sessionStartDate()->timeIntervalSince1970() - totalInactiveTime;
}

// Clears the stored totals of the current user only. The running clocks are untouched, so an open
// stretch is still added when it ends.
void VuzoVedev::resetUserStats() {
    setNumberOfGameSessions(0);
    setNumberOfOnlineGameSessions(0);
    setTotalGameSessionsDuration(0);
    setNumberOfDashboardLaunches(0);
    setTotalDashboardDuration(0);
}

void VuzoVedev::getUserStatsParams(OFQueryStringWriter* params) {
    if (!params) return;
    auto put = [&](const char* key, long value) { params->ioNSStringToKey(key, NSFormat("%d", value)); };
    put("[user_stats]total_dashboard_duration", totalDashboardDuration());
    put("[user_stats]total_dashboard_launches", numberOfDashboardLaunches());
    put("[user_stats]total_game_session_duration", totalGameSessionsDuration());
    put("[user_stats]total_game_sessions", numberOfGameSessions());
    put("[user_stats]total_online_game_sessions", numberOfOnlineGameSessions());
    params->ioNSStringToKey("[user_stats]version", "2");
}

// The user is looked up on each call, so a stretch is credited to whoever is the last logged in
// user when it is saved, not when it began.
std::string VuzoVedev::statUserKeyName(const std::string& statName) {
    return NSFormat("%s.%s", statName, lastLoggedInUserId());
}

void VuzoVedev::setUserStatValue(const std::string& statName, long value) {
    NSUserDefaults* d = NSUserDefaults::standardUserDefaults();
    d->setInteger(value, statUserKeyName(statName));
    // Stats change as the dashboard opens and closes, between two frames of
    // the running game: the file is written without the game waiting on it.
    d->synchronizeInBackground();
}

long VuzoVedev::getUserStatValue(const std::string& statName) {
    return NSUserDefaults::standardUserDefaults()->integerForKey(statUserKeyName(statName));
}

// The accessors below all end in getUserStatValue or setUserStatValue, so they work on the current
// user's keys, and each write also starts a background save.
long VuzoVedev::numberOfGameSessions() { return getUserStatValue(kOFUserStatNumberOfGameSessions); }
void VuzoVedev::setNumberOfGameSessions(long v) { setUserStatValue(kOFUserStatNumberOfGameSessions, v); }
void VuzoVedev::incrementNumberOfGameSessions() { setNumberOfGameSessions(numberOfGameSessions() + 1); }
long VuzoVedev::numberOfOnlineGameSessions() { return getUserStatValue(kOFUserStatNumberOfOnlineGameSessions); }
void VuzoVedev::setNumberOfOnlineGameSessions(long v) { setUserStatValue(kOFUserStatNumberOfOnlineGameSessions, v); }
void VuzoVedev::incrementNumberOfOnlineGameSessions() {
    setNumberOfOnlineGameSessions(numberOfOnlineGameSessions() + 1);
}
long VuzoVedev::totalGameSessionsDuration() { return getUserStatValue(kOFUserStatTotalGameSessionsDuration); }
void VuzoVedev::setTotalGameSessionsDuration(long v) { setUserStatValue(kOFUserStatTotalGameSessionsDuration, v); }
void VuzoVedev::incrementTotalGameSessionsDurationBy(long s) {
    setTotalGameSessionsDuration(totalGameSessionsDuration() + s);
}
long VuzoVedev::numberOfDashboardLaunches() { return getUserStatValue(kOFUserStatNumberOfDashboardLaunches); }
void VuzoVedev::setNumberOfDashboardLaunches(long v) { setUserStatValue(kOFUserStatNumberOfDashboardLaunches, v); }
void VuzoVedev::incrementNumberOfDashboardLaunches() { setNumberOfDashboardLaunches(numberOfDashboardLaunches() + 1); }
long VuzoVedev::totalDashboardDuration() { return getUserStatValue(kOFUserStatTotalDashboardDuration); }
void VuzoVedev::setTotalDashboardDuration(long v) { setUserStatValue(kOFUserStatTotalDashboardDuration, v); }
void VuzoVedev::incrementTotalDashboardDurationBy(long s) { setTotalDashboardDuration(totalDashboardDuration() + s); }
