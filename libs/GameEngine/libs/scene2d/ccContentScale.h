#pragma once
// The process-wide content scale factors. Both start at 1.0.
// `ccContentScaleFactor` is the ordinary scale (2.0 once Retina resolution is
// enabled on a 2x screen); `ccContentScaleFactorPad` is written only by the
// engine's start-up (2.0 on an iPad). `effectiveContentScaleFactor()` is the one
// rule every point-to-pixel conversion uses, evaluated anew at each use.
extern float ccContentScaleFactor;
extern float ccContentScaleFactorPad;

float effectiveContentScaleFactor();

// How the rule learns the device idiom (iPad or not). The platform's device
// layer installs it; until then the device is not an iPad.
using ccDeviceIsPadQuery = bool (*)();
void ccSetDeviceIsPadQuery(ccDeviceIsPadQuery query);
