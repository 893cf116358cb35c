/*
 * Adds a threshold to the event log: after an event is logged, and whenever the threshold is set,
 * it compares the pending count with it and asks for an upload once the count reaches it.
 */
#include "OFEventLogFrequency.h"

NS_IMPLEMENT_CLASS(OFEventLogFrequency, OFEventLog)

bool OFEventLogFrequency::initWithName(const std::string& name) {
    if (!OFEventLog::initWithName(name)) return false;
    // A file that already holds enough events uploads them at once.
    setNumEventsToUploadAfter(10);
    return true;
}

void OFEventLogFrequency::setNumEventsToUploadAfter(int count) {
    numEventsToUploadAfter_ = count;
    frequencyUploadCheck();
}

void OFEventLogFrequency::frequencyUploadCheck() {
    // A negative threshold turns automatic uploads off. With 10, nine pending events wait and the
    // tenth sends them all.
    if (numEventsToUploadAfter_ < 0) return;
    if (pendingCount() >= static_cast<std::size_t>(numEventsToUploadAfter_)) upload();
}

void OFEventLogFrequency::logEventNamed(const std::string& eventName, const std::string& logName,
                                        NSDictionary* parameters) {
    OFEventLog::logEventNamed(eventName, logName, parameters);
    frequencyUploadCheck();
}

void OFEventLogFrequency::logEventWithActionKey(const std::string& actionKey, const std::string& logName,
                                                NSDictionary* parameters) {
    // The base method calls the virtual logEventNamed, so the check has already run once inside
    // this call.
    OFEventLog::logEventWithActionKey(actionKey, logName, parameters);
    frequencyUploadCheck();
}
