// End to end through OpenAL Soft's wave output: what the facade plays is
// what ends up in the recorded file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "AudioTestSupport.h"
#include "CDAudioManager.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSThread.h"
#include "SimpleAudioEngine.h"
#include "TestPaths.h"

using namespace audiotest;

namespace {
constexpr double kEffectHz = 440, kMusicHz = 880;

// Seconds after the start; each call is timed before and after.
struct Times {
    double effect = 0, effectDone = 0, music = 0, musicDone = 0, stop = 0;
};

// Runs in a fresh process: OpenAL Soft takes its driver and configuration
// once per process.
bool recordSession(const std::string& dir) {
    recordOpenALOutputTo(dir);

    Tone effect;
    effect.frequency = kEffectHz;
    effect.seconds = 0.3;
    Tone music;
    music.frequency = kMusicHz;
    music.seconds = 5;
    music.rate = 44100;
    music.channels = 2;
    music.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (!writeTone(dir + "/effect.wav", effect) || !writeTone(dir + "/music.ogg", music)) return false;

    Times t;
    bool ok = true;
    {
        NSAutoreleasePool pool;
        const double start = NSClock::monotonic();
        SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
        audio->preloadEffect(dir + "/effect.wav");
        NSThread::sleepForTimeInterval(0.2);
        t.effect = NSClock::monotonic() - start;
        ok &= audio->playEffect(dir + "/effect.wav") < CDSourceUnavailable;
        t.effectDone = NSClock::monotonic() - start;
        NSThread::sleepForTimeInterval(0.5);
        t.music = NSClock::monotonic() - start;
        audio->playBackgroundMusic(dir + "/music.ogg", true);
        t.musicDone = NSClock::monotonic() - start;
        ok &= audio->isBackgroundMusicPlaying();
        NSThread::sleepForTimeInterval(0.7);
        t.stop = NSClock::monotonic() - start;
        audio->stopBackgroundMusic();
        NSThread::sleepForTimeInterval(0.7);
        SimpleAudioEngine::end();  // closes the device, which finishes the file
    }
    std::ofstream(dir + "/times.txt") << t.effect << ' ' << t.effectDone << ' ' << t.music << ' ' << t.musicDone << ' '
                                      << t.stop << '\n';
    return ok;
}
}  // namespace

TEST(EndToEnd, WaveOutputHoldsTheEffectThenTheMusicThenSilence) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process runs this body again; it finds the folder through
    // the environment it inherits.
    std::optional<ScratchDir> own;
    std::string dir;
    if (const char* given = std::getenv("BIRD_AUDIO_RECORDING_DIR")) {
        dir = given;
    } else {
        own.emplace();
        dir = own->path();
        setenv("BIRD_AUDIO_RECORDING_DIR", dir.c_str(), 1);
    }
    EXPECT_EXIT(std::exit(recordSession(dir) ? 0 : 1), testing::ExitedWithCode(0), "");
    unsetenv("BIRD_AUDIO_RECORDING_DIR");

    Times t;
    ASSERT_TRUE(static_cast<bool>(std::ifstream(dir + "/times.txt") >> t.effect >> t.effectDone >> t.music >>
                                  t.musicDone >> t.stop));
    Samples s;
    ASSERT_TRUE(readSamples(dir + "/out.wav", &s));
    ASSERT_EQ(s.rate, 44100);
    // The recording runs in real time from the moment the device opened,
    // which is after our start: anything played at wall time w lands at or
    // before w in the file.
    const size_t window = static_cast<size_t>(s.rate) / 40;
    auto at = [&](double seconds) { return static_cast<size_t>(std::max(seconds, 0.0) * s.rate); };
    ASSERT_GT(s.frames(), at(t.stop + 0.5));

    std::optional<size_t> firstEffect, firstMusic, lastMusic;
    int effectWindows = 0, musicWindows = 0;
    for (size_t w = 0; w + window <= s.frames(); w += window) {
        const double e = toneAmplitude(s, w, window, kEffectHz), m = toneAmplitude(s, w, window, kMusicHz);
        if (e > 0.1 && m < 0.05) {
            ++effectWindows;
            if (!firstEffect) firstEffect = w;
        }
        if (m > 0.1) {
            ++musicWindows;
            if (!firstMusic) firstMusic = w;
            lastMusic = w;
        }
    }
    ASSERT_TRUE(firstEffect && firstMusic);
    EXPECT_GE(effectWindows, 6);   // about 0.3 s of the effect
    EXPECT_GE(musicWindows, 12);   // about 0.7 s of music
    EXPECT_LT(*firstEffect, *firstMusic);
    EXPECT_LE(*firstEffect, at(t.effectDone + 0.05));
    EXPECT_GE(*firstEffect, at(t.effect - 0.5));
    EXPECT_LE(*firstMusic, at(t.musicDone + 0.05));
    EXPECT_GE(*firstMusic, at(t.effect + 0.25));
    EXPECT_GE(*lastMusic + window, at(t.stop - 0.6));
    // After the stop: silence to the end of the file.
    const size_t quiet = at(t.stop + 0.2);
    ASSERT_GT(s.frames(), quiet + at(0.3));
    EXPECT_LT(peak(s, quiet, s.frames() - quiet), 1e-4f);
}
