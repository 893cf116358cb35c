#pragma once
// The audio session: one per process. It answers the category, the active
// flag, whether other applications' audio is playing and the current output
// route, and tells its interruption listeners when an interruption begins
// and ends. On this machine every request succeeds; tests steer the state the
// phone would decide (other audio, route, interruptions, activation failures)
// through the Simulate functions.
#include <functional>
#include <string>

#include "AudioToolbox/CoreAudioTypes.h"

using AudioSessionPropertyID = UInt32;

constexpr AudioSessionPropertyID kAudioSessionProperty_AudioCategory = CAFourCC("acat");
constexpr AudioSessionPropertyID kAudioSessionProperty_OtherAudioIsPlaying = CAFourCC("othr");
constexpr AudioSessionPropertyID kAudioSessionProperty_AudioRoute = CAFourCC("rout");
constexpr AudioSessionPropertyID kAudioSessionProperty_InterruptionType = CAFourCC("type");

// Values of kAudioSessionProperty_AudioCategory.
constexpr UInt32 kAudioSessionCategory_AmbientSound = CAFourCC("ambi");
constexpr UInt32 kAudioSessionCategory_SoloAmbientSound = CAFourCC("solo");
constexpr UInt32 kAudioSessionCategory_MediaPlayback = CAFourCC("medi");
constexpr UInt32 kAudioSessionCategory_RecordAudio = CAFourCC("reca");
constexpr UInt32 kAudioSessionCategory_PlayAndRecord = CAFourCC("plar");

// Interruption states handed to listeners.
constexpr UInt32 kAudioSessionBeginInterruption = 1;
constexpr UInt32 kAudioSessionEndInterruption = 0;
// Value of kAudioSessionProperty_InterruptionType (and of the flags handed
// with an end): the session may be resumed.
constexpr UInt32 kAudioSessionInterruptionType_ShouldResume = 1;
constexpr UInt32 kAudioSessionInterruptionType_ShouldNotResume = 0;

constexpr OSStatus kAudioSessionNotInitialized = CAFourCC("!ini");
constexpr OSStatus kAudioSessionUnsupportedPropertyError = CAFourCC("pty?");
constexpr OSStatus kAudioSessionBadPropertySizeError = CAFourCC("!siz");
constexpr OSStatus kAudioSessionNotActiveError = CAFourCC("!act");
constexpr OSStatus kAudioSessionNoCategorySet = CAFourCC("?cat");
constexpr OSStatus kAudioSessionIncompatibleCategory = CAFourCC("!cat");
constexpr OSStatus kAudioSessionNoHardwareError = CAFourCC("nohw");

// 32-bit properties: AudioCategory, OtherAudioIsPlaying, InterruptionType
// (of the last interruption that ended).
OSStatus AudioSessionGetProperty(AudioSessionPropertyID property, UInt32* ioDataSize, void* outData);
// AudioCategory only.
OSStatus AudioSessionSetProperty(AudioSessionPropertyID property, UInt32 dataSize, const void* data);
// The route as text ("Speaker", "Headphone", ...); an empty string when the
// device has no output route.
OSStatus AudioSessionGetRoute(std::string* outRoute);
// Fails only while a simulated activation failure is pending.
OSStatus AudioSessionSetActive(bool active);
bool AudioSessionIsActive();

// Interruption listeners receive the state and, at an end, the flags
// (kAudioSessionInterruptionType_...). They run on the thread that raised
// the interruption. Answers a token for removal.
using AudioSessionInterruptionListener = std::function<void(UInt32 state, UInt32 flags)>;
int AudioSessionAddInterruptionListener(AudioSessionInterruptionListener listener);
void AudioSessionRemoveInterruptionListener(int token);

// --- what the phone would decide, raised by tests ---------------------------
void AudioSessionSimulateOtherAudioPlaying(bool playing);
void AudioSessionSimulateRoute(const std::string& route);
// Begin deactivates the session; both tell every listener.
void AudioSessionSimulateInterruption(UInt32 state, UInt32 flags = kAudioSessionInterruptionType_ShouldResume);
// The next `count` activations fail.
void AudioSessionSimulateActivationFailures(int count);
// Back to the start state: SoloAmbient, inactive, no other audio, route
// "Speaker", no pending failures. Listeners stay.
void AudioSessionResetSimulation();
