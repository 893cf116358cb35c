#include "ccContentScale.h"

float ccContentScaleFactor = 1.0f;
float ccContentScaleFactorPad = 1.0f;

namespace {
ccDeviceIsPadQuery g_isPad = nullptr;
}

float effectiveContentScaleFactor() { return (g_isPad && g_isPad()) ? ccContentScaleFactorPad : ccContentScaleFactor; }

void ccSetDeviceIsPadQuery(ccDeviceIsPadQuery query) { g_isPad = query; }
