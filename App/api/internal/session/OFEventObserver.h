#pragma once
// What may add fields to every event an event log records.
#include <string>

class NSMutableDictionary;
class OFEventLog;

class OFEventObserver {
public:
    virtual ~OFEventObserver() = default;
    virtual void eventLogWillLogEvent(OFEventLog* log, const std::string& eventName, NSMutableDictionary* parameters) = 0;
};
