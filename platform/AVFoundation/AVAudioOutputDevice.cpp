#include "AVFoundation/AVAudioOutputDevice.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "Foundation/NSLog.h"

namespace {
std::atomic<bool> g_failureLogged{false};

// ALSA's error handler type is variadic; ours ignores everything.
extern "C" void ignoreALSAError(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void AVAudioOutputDevice::quietLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        // OpenAL Soft loads ALSA at run time; the handler set on the same
        // library here is the one it gets. The library stays loaded for that.
        if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
            using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
            if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(ignoreALSAError);
        }
    });
}

ALCdevice* AVAudioOutputDevice::openDefault() {
    quietLibraries();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device && !g_failureLogged.exchange(true)) NSLog("no sound device: sound is off");
    return device;
}
