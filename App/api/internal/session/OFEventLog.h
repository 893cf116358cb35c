#pragma once
// A named event log: records collected in memory, kept across launches in
// an encrypted file ("log_" + name under Documents/secure) and uploaded in
// batches to "xp/events". A record is {log name: {event name: parameters}},
// the parameters stamped with "_timestamp" and the observers' fields.
//
// A failed upload puts its batch back behind the events logged meanwhile;
// nothing retries on a timer: the next trigger does. Logging may come from
// any thread (the bootstrap logs from the provider's), so the log's state is
// guarded.
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSMutableArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFEncryptedFile.h"
#include "OFXPRequest.h"
#include "OFXPResponder.h"

class NSDictionary;
class NSNotification;
class OFEventObserver;
class OFEventLogObserver;
class OFXPRequest;

class OFEventLog : public NSObject, public OFXPResponder {
    NS_CLASS(OFEventLog, NSObject)

    static OFEventLog* eventLog(const std::string& name);
    virtual bool initWithName(const std::string& name);
    ~OFEventLog() override;

    // The client's own log ("vuzovedev", uploading after every 10 events),
    // made on first use with its observer.
    static OFEventLog* clientLog();
    // The observer that feeds it (made with it).
    static OFEventLogObserver* clientObserver();
    // Forgets the client's log, so that the next use opens the file of the
    // current home afresh (tests of one home each).
    static void resetClientLog();

    virtual void logEventNamed(const std::string& eventName, const std::string& logName, NSDictionary* parameters);
    void logEventNamed(const std::string& eventName, NSDictionary* parameters) {
        logEventNamed(eventName, name_, parameters);
    }
    virtual void logEventWithActionKey(const std::string& actionKey, const std::string& logName,
                                       NSDictionary* parameters);
    void logEventWithActionKey(const std::string& actionKey, NSDictionary* parameters) {
        logEventWithActionKey(actionKey, name_, parameters);
    }

    // Observers are not retained.
    void addObserver(OFEventObserver* observer);
    void removeObserver(OFEventObserver* observer);

    void upload();
    void uploadResponse(int status);
    void serializeToDisk();
    void applicationWillTerminate(NSNotification* notification);

    const std::string& name() const { return name_; }
    std::size_t pendingCount() const;
    bool isUploading() const;
    // A copy of the pending records.
    NSArray* pendingEvents() const;

    // The info object of an upload, as JSON text.
    static std::string infoJson();

    static void setVerboseConsoleLoggingEnabled(bool enabled);
    static bool verboseConsoleLoggingEnabled();

    // The reply of an upload.
    void onResponseText(const std::string& text, int responseCode) override;

protected:
    mutable std::recursive_mutex lock_;

private:
    std::string name_;
    Ref<NSMutableArray> pendingEvents_;
    Ref<NSMutableArray> sentEvents_;
    Ref<OFEncryptedFile> diskStore_;
    Ref<OFXPRequest> uploadRequest_;
    std::vector<OFEventObserver*> observers_;
    bool applicationTerminating_ = false;
};
