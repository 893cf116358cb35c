#pragma once
// The machine's sound output, opened without noise. OpenAL Soft and ALSA
// print their own errors to standard error (about twenty lines when there is
// no sound card); a player needs one line: sound is off. quietLibraries()
// turns that printing off: ALSOFT_LOGLEVEL=0 unless the user set it (it must
// run before the first OpenAL call of the process), and a silent ALSA error
// handler. openDefault() opens the default device, and the first time one
// cannot be opened in a process it logs "no sound device: sound is off".
#include <AL/alc.h>

class AVAudioOutputDevice {
public:
    static void quietLibraries();
    // The default output device, nullptr when none opens.
    static ALCdevice* openDefault();
};
