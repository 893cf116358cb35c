#pragma once
// The process-wide content scale factors. Both start at 1.0.
// `ccContentScaleFactor` is the ordinary scale (2.0 once Retina resolution is
// enabled on a 2x screen); `ccContentScaleFactorPad` is written only by the
// engine's start-up (2.0 on an iPad). `effectiveContentScaleFactor()` is the one
// rule every point-to-pixel conversion uses.
//
// The rule reads both factors at each use, but the device idiom (iPad or not)
// only when it can change: the idiom query is asked when it is installed and
// again by ccRefreshDeviceIdiom, which the device layer calls when a GL view
// is made or the device profile changes. The rule is on the path of every
// position a node is given.
extern float ccContentScaleFactor;
extern float ccContentScaleFactorPad;

// The idiom the rule last learned (see ccRefreshDeviceIdiom).
extern bool ccContentScaleDeviceIsPad;

inline float effectiveContentScaleFactor() {
    return ccContentScaleDeviceIsPad ? ccContentScaleFactorPad : ccContentScaleFactor;
}

// How the rule learns the device idiom (iPad or not). The platform's device
// layer installs it; until then the device is not an iPad. Installing asks it.
using ccDeviceIsPadQuery = bool (*)();
void ccSetDeviceIsPadQuery(ccDeviceIsPadQuery query);
// Asks the installed query again.
void ccRefreshDeviceIdiom();
