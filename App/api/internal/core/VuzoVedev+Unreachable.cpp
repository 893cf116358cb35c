// What the client calls of parts that do not exist yet: opening the plain
// dashboard is recorded for the game's side to check.
#include "OFClientCallRecord.h"
#include "VuzoVedev.h"

void VuzoVedev::launchDashboard() { OFClientCallRecord::record("launchDashboard", {}); }
