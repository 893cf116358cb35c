/*
 * Keeps the installed screens implementation in one borrowed global pointer, null until install is
 * called.
 */
#include "OFDashboardScreens.h"

namespace {
OFDashboardScreens* g_screens = nullptr;
}

void OFDashboardScreens::install(OFDashboardScreens* screens) { g_screens = screens; }
OFDashboardScreens* OFDashboardScreens::installed() { return g_screens; }
