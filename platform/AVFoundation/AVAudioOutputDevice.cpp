#include "AVFoundation/AVAudioOutputDevice.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "Foundation/NSLog.h"

namespace {
std::atomic<bool> g_failureLogged{false};

// What prepareDefault made and nobody took yet.
struct Prepared {
    std::mutex lock;
    std::thread worker;
    bool started = false;
    bool opened = false;  // the worker tried the device (successfully or not)
    ALCdevice* device = nullptr;            // not taken yet
    ALCdevice* contextsDevice = nullptr;    // the device the spare contexts are on
    std::vector<ALCcontext*> contexts;      // spare

    static Prepared& shared() {
        static Prepared* p = new Prepared();  // reached from exit paths: never destroyed
        return *p;
    }
    // The worker's results are read only after it ended.
    void join() {
        std::thread w;
        {
            std::lock_guard g(lock);
            w = std::move(worker);
        }
        if (w.joinable()) w.join();
    }
};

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
    Prepared& p = Prepared::shared();
    p.join();
    ALCdevice* device = nullptr;
    bool tried = false;
    {
        std::lock_guard g(p.lock);
        if (p.opened) {
            // The prepared attempt stands for this one, failed or not, once.
            tried = true;
            p.opened = false;
            device = p.device;
            p.device = nullptr;
        }
    }
    if (!tried) device = alcOpenDevice(nullptr);
    if (!device && !g_failureLogged.exchange(true)) NSLog("no sound device: sound is off");
    return device;
}

void AVAudioOutputDevice::prepareDefault(int contexts) {
    quietLibraries();
    Prepared& p = Prepared::shared();
    std::lock_guard g(p.lock);
    if (p.started) return;
    p.started = true;
    p.worker = std::thread([&p, contexts] {
        ALCdevice* device = alcOpenDevice(nullptr);
        std::vector<ALCcontext*> made;
        for (int i = 0; device && i < contexts; ++i)
            if (ALCcontext* c = alcCreateContext(device, nullptr)) made.push_back(c);
        std::lock_guard g(p.lock);
        p.opened = true;
        p.device = device;
        p.contextsDevice = device;
        p.contexts = std::move(made);
    });
}

ALCcontext* AVAudioOutputDevice::createContext(ALCdevice* device) {
    if (!device) return nullptr;
    Prepared& p = Prepared::shared();
    {
        std::lock_guard g(p.lock);
        if (device == p.contextsDevice && !p.contexts.empty()) {
            ALCcontext* c = p.contexts.back();
            p.contexts.pop_back();
            return c;
        }
    }
    return alcCreateContext(device, nullptr);
}

void AVAudioOutputDevice::closeDevice(ALCdevice* device) {
    if (!device) return;
    Prepared& p = Prepared::shared();
    std::vector<ALCcontext*> spare;
    {
        std::lock_guard g(p.lock);
        if (device == p.contextsDevice) {
            spare.swap(p.contexts);
            p.contextsDevice = nullptr;
        }
    }
    for (ALCcontext* c : spare) alcDestroyContext(c);
    alcCloseDevice(device);
}

void AVAudioOutputDevice::discardPrepared() {
    Prepared& p = Prepared::shared();
    p.join();
    ALCdevice* untaken = nullptr;
    std::vector<ALCcontext*> spare;
    {
        std::lock_guard g(p.lock);
        untaken = p.device;
        p.device = nullptr;
        p.opened = false;
        p.started = false;
        spare.swap(p.contexts);
        p.contextsDevice = nullptr;
    }
    for (ALCcontext* c : spare) alcDestroyContext(c);
    if (untaken) alcCloseDevice(untaken);
}
