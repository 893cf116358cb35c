#pragma once
// The machine's sound output, opened without noise. OpenAL Soft and ALSA
// print their own errors to standard error (about twenty lines when there is
// no sound card); a player needs one line: sound is off. quietLibraries()
// turns that printing off: ALSOFT_LOGLEVEL=0 unless the user set it (it must
// run before the first OpenAL call of the process), and a silent ALSA error
// handler. openDefault() opens the default device, and the first time one
// cannot be opened in a process it logs "no sound device: sound is off".
//
// Opening the device and making a context on it take tens of milliseconds
// each (OpenAL clears its mixing state); prepareDefault does that work on a
// thread of its own while the caller goes on (the window opens), and the
// next openDefault and createContext take what it made.
#include <AL/alc.h>

class AVAudioOutputDevice {
public:
    static void quietLibraries();
    // The default output device, nullptr when none opens. Takes the device
    // prepared ahead, waiting for the preparation to end.
    static ALCdevice* openDefault();

    // Opens the default device and makes `contexts` contexts on it, on
    // another thread; once until discardPrepared.
    static void prepareDefault(int contexts);
    // A context on the device: one prepared on it when one is left, else a new one.
    static ALCcontext* createContext(ALCdevice* device);
    // Closes the device; contexts prepared on it that nobody took go first.
    static void closeDevice(ALCdevice* device);
    // Waits for the preparation, and destroys and closes what nobody took.
    static void discardPrepared();
};
