/*
 * Listens to the application's life cycle and the network and drives the client log from them, and
 * adds the session's fields to the events of whatever log calls it. init() registers for both
 * sources and the destructor takes both back. The handlers ask for the client log anew on each
 * call, so they act on the current one even after it was replaced.
 */
#include "OFEventLogObserver.h"

#include "Foundation/NSDate.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "OFEventLog.h"
#include "OFSessionInfo.h"
#include "UIKit/UIApplication.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFEventLogObserver, NSObject,
    cls.method("applicationWillResignActive:", &OFEventLogObserver::applicationWillResignActive);
    cls.method("applicationWillTerminate:", &OFEventLogObserver::applicationWillTerminate);
    cls.method("applicationWillEnterForeground:", &OFEventLogObserver::applicationWillEnterForeground);
    cls.method("applicationDidEnterBackground:", &OFEventLogObserver::applicationDidEnterBackground);
)

bool OFEventLogObserver::init() {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, sel("applicationWillResignActive:"), UIApplicationWillResignActiveNotification, nullptr);
    center->addObserver(this, sel("applicationWillTerminate:"), UIApplicationWillTerminateNotification, nullptr);
    center->addObserver(this, sel("applicationWillEnterForeground:"), UIApplicationWillEnterForegroundNotification,
                        nullptr);
    center->addObserver(this, sel("applicationDidEnterBackground:"), UIApplicationDidEnterBackgroundNotification,
                        nullptr);
    attachToReachability();
    return true;
}

OFEventLogObserver::~OFEventLogObserver() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    OFReachability::removeObserver(this);
}

void OFEventLogObserver::attachToReachability() {
    // Removed first, so that repeated calls leave one registration and a network change is
    // reported once.
    OFReachability::removeObserver(this);
    OFReachability::addObserver(this);
}

// Runs before the record is stored, on the log's own copy of the parameters. The device identifier
// and the user id are left out when empty; the session id goes in even then.
void OFEventLogObserver::eventLogWillLogEvent(OFEventLog*, const std::string&, NSMutableDictionary* parameters) {
    OFSessionInfo* session = OFSessionInfo::sharedInstance();
    parameters->setObject(NSString::stringWithString(session->sessionId()), "session_id");
    // timeIntervalSinceNow is negative for a past date: a session begun 90 seconds ago gives -90,
    // stored as 90. Without a start date the length is 0.
    double length = session->sessionStartDate() ? -session->sessionStartDate()->timeIntervalSinceNow() : 0;
    parameters->setObject(NSNumber::numberWithDouble(length), "session_length");
    parameters->setObject(NSNumber::numberWithDouble(VuzoVedev::sessionPlayTime()), "session_play_time");
    if (std::string gsdi = VuzoVedev::gameSpecificDeviceIdentifier(); !gsdi.empty())
        parameters->setObject(NSString::stringWithString(gsdi), "gsdi");
    std::string userId = VuzoVedev::lastLoggedInUserId();
    if (!userId.empty()) parameters->setObject(NSString::stringWithString(userId), "user_id");
}

void OFEventLogObserver::reachabilityChangedFrom(int oldStatus, int newStatus) {
    // Only the step from unreachable to reachable counts; a change between two connected states
    // uploads nothing.
    if (oldStatus == OFReachabilityNotReachable && newStatus != OFReachabilityNotReachable) OFEventLog::clientLog()->upload();
}

void OFEventLogObserver::applicationWillResignActive(NSNotification*) { OFEventLog::clientLog()->serializeToDisk(); }

void OFEventLogObserver::applicationWillTerminate(NSNotification*) {
    // Logged before saving, so that the save can include the exit event.
    OFEventLog::clientLog()->logEventWithActionKey("game_exit", "client_sdk", nullptr);
    OFEventLog::clientLog()->serializeToDisk();
}

void OFEventLogObserver::applicationWillEnterForeground(NSNotification*) {
    OFEventLog::clientLog()->logEventWithActionKey("game_foreground", "client_sdk", nullptr);
    // Uploads however few events are pending, without waiting for the threshold. Offline they stay
    // pending until a later trigger.
    if (OFReachability::isConnectedToInternet()) OFEventLog::clientLog()->upload();
}

void OFEventLogObserver::applicationDidEnterBackground(NSNotification*) {
    OFEventLog::clientLog()->logEventWithActionKey("game_background", "client_sdk", nullptr);
    OFEventLog::clientLog()->serializeToDisk();
}
