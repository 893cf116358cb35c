/*
 * Collects events as records in memory, saves them to an encrypted file and posts them in batches.
 * Logging copies the caller's parameters, lets the observers add fields and appends the record to
 * the pending array; an upload moves that whole array aside as the batch in flight, and the reply
 * either drops the batch or puts it back. The recursive lock guards the arrays, the observer list
 * and the termination flag, and is let go while observers run. A separate lock guards the shared
 * client log.
 */
#include "OFEventLog.h"

#include <algorithm>
#include <mutex>

#include "Foundation/NSData.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "OFEventLogFrequency.h"
#include "OFEventLogObserver.h"
#include "OFEventObserver.h"
#include "OFJsonCoder.h"
#include "OFLogging.h"
#include "OFSettings.h"
#include "OFTimeIntervalEncoder.h"
#include "OFVersionUtilities.h"
#include "OFXPRequest.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFEventLog, NSObject,
    cls.method("applicationWillTerminate:", &OFEventLog::applicationWillTerminate);
)

namespace {
std::atomic<bool> gVerbose{false};

bool verboseDiagnostics() { return gVerbose.load() && OFLogging::loggingLevel() >= kOFLogRankDiagnostic; }

NSString* eventLogString(const std::string& s) { return NSString::stringWithString(s); }
}  // namespace

void OFEventLog::setVerboseConsoleLoggingEnabled(bool enabled) { gVerbose = enabled; }
bool OFEventLog::verboseConsoleLoggingEnabled() { return gVerbose.load(); }

OFEventLog* OFEventLog::eventLog(const std::string& name) {
    return NSMakeAutoreleased<OFEventLog>([&](OFEventLog* l) { return l->initWithName(name); });
}

// Starts from what the file held: no file store, no saved text or JSON that isn't an array each
// leave an empty log, and init still succeeds.
bool OFEventLog::initWithName(const std::string& name) {
    name_ = name;
    diskStore_ = OFEncryptedFile::encryptedFileWithFilename("log_" + name);
    NSData* saved = diskStore_ ? diskStore_->plaintext() : nullptr;
    auto* restored = saved ? NSCast<NSArray>(OFJsonCoder::decodeJsonFromData(saved)) : nullptr;
    pendingEvents_ = NSMutableArray::arrayWithCapacity(50);
    // Only well-formed records come back; anything else in the file is dropped.
    for (unsigned i = 0; restored && i < restored->count(); ++i)
        if (auto* record = NSCast<NSDictionary>(restored->objectAtIndex(i)); record && record->count() == 1)
            pendingEvents_->addObject(record);
    NSNotificationCenter::defaultCenter()->addObserver(this, sel("applicationWillTerminate:"),
                                                       UIApplicationWillTerminateNotification, nullptr);
    return true;
}

OFEventLog::~OFEventLog() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

namespace {
std::mutex gClientLogLock;
Ref<OFEventLog> gClientLog;
}  // namespace

OFEventLogObserver* OFEventLog::clientObserver() {
    // Made once and never released here, since logs keep bare pointers to their observers; the
    // same one serves the next client log after a reset.
    static OFEventLogObserver* observer = NSMake<OFEventLogObserver>([](OFEventLogObserver* o) { return o->init(); });
    return observer;
}

OFEventLog* OFEventLog::clientLog() {
    std::lock_guard<std::mutex> hold(gClientLogLock);
    if (!gClientLog) {
        gClientLog = Ref<OFEventLog>::adopt(
            NSMake<OFEventLogFrequency>([](OFEventLogFrequency* f) { return f->initWithName("vuzovedev"); }));
        gClientLog->addObserver(clientObserver());
    }
    return gClientLog;
}

void OFEventLog::resetClientLog() {
    // Declared outside the block so that the reference is dropped after the lock is released; if
    // it was the last one, the log's destructor doesn't run under the lock.
    Ref<OFEventLog> old;
    {
        std::lock_guard<std::mutex> hold(gClientLogLock);
        old = std::move(gClientLog);
        gClientLog = nullptr;
    }
}

void OFEventLog::addObserver(OFEventObserver* observer) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void OFEventLog::removeObserver(OFEventObserver* observer) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

std::size_t OFEventLog::pendingCount() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return pendingEvents_->count();
}

bool OFEventLog::isUploading() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return sentEvents_ != nullptr;
}

NSArray* OFEventLog::pendingEvents() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return NSArray::arrayWithArray(pendingEvents_);
}

// The order matters: timestamp first, then the observers, so they see it and can replace a field;
// the record joins the pending array only once it is complete.
void OFEventLog::logEventNamed(const std::string& eventName, const std::string& logName, NSDictionary* parameters) {
    if (verboseDiagnostics()) OFLog(kOFLogRankDiagnostic, "EventLog: Logging event named %s.", eventName);
    NSMutableDictionary* fields = parameters ? NSMutableDictionary::dictionaryWithDictionary(parameters)
                                             : NSMutableDictionary::dictionary();
    OFTimeIntervalEncoder::addTimestampToDictionary(fields);
    std::vector<OFEventObserver*> told;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        // Observers are called from a copy of the list with the lock released, so one may add or
        // remove observers, or call the log, without disturbing the loop.
        told = observers_;
    }
    for (OFEventObserver* o : told) o->eventLogWillLogEvent(this, eventName, fields);
    NSDictionary* event = NSDictionary::dictionaryWithEntries({{eventName, fields}});
    NSDictionary* record = NSDictionary::dictionaryWithEntries({{logName, event}});
    if (verboseDiagnostics()) OFLog(kOFLogRankDiagnostic, "EventLog: Event: %s", record->description());
    std::lock_guard<std::recursive_mutex> hold(lock_);
    pendingEvents_->addObject(record);
}

// Records under the event name "event" with the key stored as "action", replacing an "action" the
// caller passed. The call to logEventNamed is virtual, so a subclass's override runs here too.
void OFEventLog::logEventWithActionKey(const std::string& actionKey, const std::string& logName,
                                       NSDictionary* parameters) {
    if (verboseDiagnostics()) OFLog(kOFLogRankDiagnostic, "EventLog: Logging event with action key %s.", actionKey);
    else OFLog(kOFLogRankDiagnostic, "EventLog: %s", actionKey);
    NSMutableDictionary* fields = parameters ? NSMutableDictionary::dictionaryWithDictionary(parameters)
                                             : NSMutableDictionary::dictionary();
    fields->setObject(eventLogString(actionKey), "action");
    logEventNamed("event", logName, fields);
}

void OFEventLog::serializeToDisk() {
    if (verboseDiagnostics()) OFLog(kOFLogRankDiagnostic, "EventLog: Serializing event log '%s'.", name_);
    Ref<NSData> json;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        // Encoded under the lock so that no event is added halfway; the file is written after the
        // release, so logging needn't wait for the disk.
        json = OFJsonCoder::encodeObjectToData(pendingEvents_);
    }
    if (diskStore_ && json) diskStore_->setPlaintext(json);
}

void OFEventLog::applicationWillTerminate(NSNotification*) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // From here on upload() returns at once; logging and saving still work.
    applicationTerminating_ = true;
}

std::string OFEventLog::infoJson() {
    // Every value that is present goes; a missing one is left out alone.
    NSMutableDictionary* info = NSMutableDictionary::dictionary();
    auto put = [&](const char* key, const std::string& value) {
        if (!value.empty()) info->setObject(eventLogString(value), key);
    };
    put("hardware", OFHardwareModelString());
    put("client_application_id", VuzoVedev::clientApplicationId());
    put("version", OFSettings::instance()->clientBundleVersion());
    info->setObject(NSNumber::numberWithInt(VuzoVedev::versionNumber()), "of_version");
    put("os_version", UIDevice::currentDevice()->systemVersion());
    put("platform", "ios");
    put("country", NSLocale::currentLocale()->countryCode());
    return OFJsonCoder::encodeObject(info);
}

// Takes the whole pending array as the batch and leaves a new one for events logged meanwhile, so
// the batch can be encoded without the lock. A non-null sentEvents_ marks an upload under way and
// keeps a second from starting.
void OFEventLog::upload() {
    Ref<NSMutableArray> batch;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (sentEvents_ || pendingEvents_->count() == 0 || applicationTerminating_) return;
        if (verboseDiagnostics())
            OFLog(kOFLogRankDiagnostic, "EventLog: Uploading event log '%s' with %d events.", name_,
                  static_cast<int>(pendingEvents_->count()));
        sentEvents_ = pendingEvents_;
        pendingEvents_ = NSMutableArray::arrayWithCapacity(50);
        batch = sentEvents_;
    }
    NSMutableDictionary* body = NSMutableDictionary::dictionary();
    body->setObject(eventLogString(infoJson()), "info");
    body->setObject(eventLogString(OFTimeIntervalEncoder::encode(batch)), "event");
    OFXPRequest* request = OFXPRequest::postRequestWithPath("xp/events", body);
    request->setRequiresDeviceSession(false);
    request->setRequiresUserSession(false);
    request->onRespondText(this);
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        uploadRequest_ = request;  // and the log lives while it runs
    }
    // Balanced by the autorelease in uploadResponse; taken before execute() so that the hold is in
    // place before a reply can come.
    retain();
    request->execute();
}

void OFEventLog::onResponseText(const std::string&, int responseCode) { uploadResponse(responseCode); }

// Any status outside 200 to 299 counts as a failure, and the batch goes behind the newer events:
// 10 sent, 2 logged meanwhile and a 500 leave 12 pending, the 2 first.
void OFEventLog::uploadResponse(int status) {
    if (verboseDiagnostics())
        OFLog(kOFLogRankDiagnostic, "EventLog: Uploading event log '%s' finished with response %d.", name_, status);
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        // Without a batch there is no hold to give back, so a repeated reply must stop here or it
        // would release the log once too often.
        if (!sentEvents_) return;
        if (status < 200 || status > 299) {
            for (unsigned i = 0; i < sentEvents_->count(); ++i) pendingEvents_->addObject(sentEvents_->objectAtIndex(i));
        }
        sentEvents_ = nullptr;
        uploadRequest_ = nullptr;
    }
    // Given back late, so the log isn't destroyed while its own method is still running.
    autorelease();  // the upload's hold on the log
}
