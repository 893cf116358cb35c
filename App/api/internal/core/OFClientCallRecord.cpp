/*
 * Appends each recorded call to one process-wide list, in call order, after logging it.
 */
#include "OFClientCallRecord.h"

#include "Foundation/NSLog.h"

namespace {
std::vector<OFClientCallRecord::Call>& list() {
    static std::vector<OFClientCallRecord::Call> calls;
    return calls;
}
}  // namespace

void OFClientCallRecord::record(const std::string& selector, std::vector<std::string> arguments) {
    std::string text;
    for (const std::string& a : arguments) text += (text.empty() ? "" : ", ") + a;
    NSLog("VuzoVedev call: %s (%s)", selector, text);
    // The arguments are moved only here, after the log text has been built from them.
    list().push_back({selector, std::move(arguments)});
}

// Returns the live list, so later record and clear calls show through the reference.
const std::vector<OFClientCallRecord::Call>& OFClientCallRecord::calls() { return list(); }

void OFClientCallRecord::clear() { list().clear(); }
