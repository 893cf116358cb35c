#pragma once
// The client's event log. Its encrypted file and uploads come with the
// event-log feature; until then an event is only logged at level 100
// ("EventLog: <action key>").
#include <string>

#include "Foundation/NSObject.h"

class NSDictionary;

class OFEventLog : public NSObject {
    NS_CLASS(OFEventLog, NSObject)

    // The client's own log ("client_sdk").
    static OFEventLog* clientLog();

    void logEventWithActionKey(const std::string& actionKey, const std::string& logName, NSDictionary* parameters);
};
