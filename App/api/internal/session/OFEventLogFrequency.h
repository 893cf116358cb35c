#pragma once
// An event log that uploads by itself once it holds a number of events.
#include "OFEventLog.h"

class OFEventLogFrequency : public OFEventLog {
    NS_CLASS(OFEventLogFrequency, OFEventLog)

    bool initWithName(const std::string& name) override;
    int numEventsToUploadAfter() const { return numEventsToUploadAfter_; }
    // Checks at once.
    void setNumEventsToUploadAfter(int count);
    void frequencyUploadCheck();

    using OFEventLog::logEventNamed;
    using OFEventLog::logEventWithActionKey;
    void logEventNamed(const std::string& eventName, const std::string& logName, NSDictionary* parameters) override;
    void logEventWithActionKey(const std::string& actionKey, const std::string& logName,
                               NSDictionary* parameters) override;

private:
    int numEventsToUploadAfter_ = 10;
};
