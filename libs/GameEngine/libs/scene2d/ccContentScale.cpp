/*
 * Defines the shared scale factors and caches the installed query's iPad answer, false while no
 * query is installed.
 */
#include "ccContentScale.h"

float ccContentScaleFactor = 1.0f;
float ccContentScaleFactorPad = 1.0f;

bool ccContentScaleDeviceIsPad = false;

namespace {
ccDeviceIsPadQuery g_isPad = nullptr;
}

void ccRefreshDeviceIdiom() { ccContentScaleDeviceIsPad = g_isPad && g_isPad(); }

void ccSetDeviceIsPadQuery(ccDeviceIsPadQuery query) {
    g_isPad = query;
    ccRefreshDeviceIdiom();
}
