#include "OFEventLog.h"

#include "OFLogging.h"

NS_IMPLEMENT_CLASS(OFEventLog, NSObject)

OFEventLog* OFEventLog::clientLog() {
    static OFEventLog* log = new OFEventLog();
    return log;
}

void OFEventLog::logEventWithActionKey(const std::string& actionKey, const std::string&, NSDictionary*) {
    OFLog(kOFLogRankDiagnostic, "EventLog: %s", actionKey);
}
