// The sound device and its contexts made ahead on a thread, on OpenAL Soft's
// null output.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <set>

#include "AVFoundation/AVAudioOutputDevice.h"
#include "AudioTestSupport.h"

namespace {
// A context that plays: a source can be made in it.
bool usable(ALCcontext* context) {
    if (!alcMakeContextCurrent(context)) return false;
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    const bool ok = alGetError() == AL_NO_ERROR && alIsSource(source);
    if (ok) alDeleteSources(1, &source);
    alcMakeContextCurrent(nullptr);
    return ok;
}

// On the null output; whatever a test leaves prepared is discarded after it.
class OutputDevicePreparation : public ::testing::Test {
protected:
    void SetUp() override { audiotest::useOpenALDriver("null"); }
    void TearDown() override { AVAudioOutputDevice::discardPrepared(); }

    // Prepares the device with `contexts` contexts and opens it.
    static ALCdevice* openPrepared(int contexts) {
        AVAudioOutputDevice::prepareDefault(contexts);
        return AVAudioOutputDevice::openDefault();
    }
};

// The device opened ahead is the next one asked for, its contexts go to the
// first asking for a context on it, and later ones are made as before.
TEST_F(OutputDevicePreparation, ThePreparedDeviceAndContextsAreHandedOutOnce) {
    ALCdevice* device = openPrepared(2);
    ASSERT_NE(device, nullptr);
    std::set<ALCcontext*> contexts;
    for (int i = 0; i < 3; ++i) {
        ALCcontext* c = AVAudioOutputDevice::createContext(device);
        ASSERT_NE(c, nullptr) << "context " << i;
        EXPECT_TRUE(usable(c)) << "context " << i;
        EXPECT_EQ(alcGetContextsDevice(c), device);
        contexts.insert(c);
    }
    EXPECT_EQ(contexts.size(), 3u);
    // The next device is a new one: the prepared one went to the first caller.
    ALCdevice* second = AVAudioOutputDevice::openDefault();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, device);
    ALCcontext* onSecond = AVAudioOutputDevice::createContext(second);
    ASSERT_NE(onSecond, nullptr);
    EXPECT_TRUE(usable(onSecond));
    alcDestroyContext(onSecond);
    AVAudioOutputDevice::closeDevice(second);
    for (ALCcontext* c : contexts) alcDestroyContext(c);
    AVAudioOutputDevice::closeDevice(device);
}

// What nobody took is destroyed and closed: a device closed with a spare
// context left, and a preparation nobody used at all. The leak checker of
// the sanitizer build watches both; a new preparation then works again.
TEST_F(OutputDevicePreparation, WhatNobodyTookIsDestroyed) {
    ALCdevice* device = openPrepared(2);
    ASSERT_NE(device, nullptr);
    ALCcontext* taken = AVAudioOutputDevice::createContext(device);
    ASSERT_NE(taken, nullptr);
    alcDestroyContext(taken);
    AVAudioOutputDevice::closeDevice(device);  // the second prepared context goes with it

    AVAudioOutputDevice::discardPrepared();
    AVAudioOutputDevice::prepareDefault(1);
    AVAudioOutputDevice::discardPrepared();  // never taken

    ALCdevice* again = openPrepared(1);
    ASSERT_NE(again, nullptr);
    ALCcontext* context = AVAudioOutputDevice::createContext(again);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(usable(context));
    alcDestroyContext(context);
    AVAudioOutputDevice::closeDevice(again);
}

}  // namespace
