// End to end through OpenAL Soft's wave output: what the facade plays is
// what ends up in the recorded file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "AVFoundation/AVAudioPlayer.h"
#include "AudioTestSupport.h"
#include "CDLongAudioSource.h"
#include "CDAudioManager.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSThread.h"
#include "SimpleAudioEngine.h"
#include "TestPaths.h"

using namespace audiotest;

namespace {
constexpr double kEndToEndEffectHz = 440, kEndToEndMusicHz = 880;

// Positions in the music, in seconds of its own samples: where it was
// stopped.
struct EndToEndTimes {
    double stop = 0;
};

// Runs in a fresh process: OpenAL Soft takes its driver and configuration
// once per process. The waits follow the audio's own clock (the sources'
// positions and the frames written), not the wall clock, so that a loaded
// machine records the same sequence.
bool recordEndToEndSession(const std::string& dir) {
    recordOpenALOutputTo(dir);

    Tone effect;
    effect.frequency = kEndToEndEffectHz;
    effect.seconds = 0.3;
    Tone music;
    music.frequency = kEndToEndMusicHz;
    music.seconds = 5;
    music.rate = 44100;
    music.channels = 2;
    music.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (!writeTone(dir + "/effect.wav", effect) || !writeTone(dir + "/music.ogg", music)) return false;

    EndToEndTimes t;
    bool ok = true;
    {
        NSAutoreleasePool pool;
        SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
        audio->preloadEffect(dir + "/effect.wav");
        const unsigned source = audio->playEffect(dir + "/effect.wav");
        ok &= source < CDSourceUnavailable;
        ok &= waitUntilSourceStopped(source);
        audio->playBackgroundMusic(dir + "/music.ogg", true);
        ok &= audio->isBackgroundMusicPlaying();
        AVAudioPlayer* player = CDAudioManager::sharedManager()->backgroundMusic()->audioSourcePlayer();
        ok &= waitForAudio([&] { return player->currentTime() >= 0.7; });
        t.stop = player->currentTime();
        audio->stopBackgroundMusic();
        // 0.7 s more of output after the stop.
        const long long atStop = waveFramesWritten(dir + "/out.wav");
        ok &= atStop >= 0 && waitForAudio([&] { return waveFramesWritten(dir + "/out.wav") >= atStop + 44100 * 7 / 10; });
        SimpleAudioEngine::end();  // closes the device, which finishes the file
    }
    std::ofstream(dir + "/times.txt") << t.stop << '\n';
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
    EXPECT_EXIT(std::exit(recordEndToEndSession(dir) ? 0 : 1), testing::ExitedWithCode(0), "");
    unsetenv("BIRD_AUDIO_RECORDING_DIR");

    EndToEndTimes t;
    ASSERT_TRUE(static_cast<bool>(std::ifstream(dir + "/times.txt") >> t.stop));
    Samples s;
    ASSERT_TRUE(readSamples(dir + "/out.wav", &s));
    ASSERT_EQ(s.rate, 44100);
    // Positions within the music are taken from its first window in the
    // file: the music is at the device's rate, one of its frames per frame.
    const size_t window = static_cast<size_t>(s.rate) / 40;
    auto at = [&](double seconds) { return static_cast<size_t>(std::max(seconds, 0.0) * s.rate); };

    std::optional<size_t> firstEffect, firstMusic, lastMusic;
    int effectWindows = 0, musicWindows = 0;
    for (size_t w = 0; w + window <= s.frames(); w += window) {
        const double e = toneAmplitude(s, w, window, kEndToEndEffectHz), m = toneAmplitude(s, w, window, kEndToEndMusicHz);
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
    EXPECT_GE(*firstMusic + window, *firstEffect + at(0.3)) << "the music starts after the effect ended";
    // The music plays up to where it was stopped, and not much beyond.
    EXPECT_GE(*lastMusic + 2 * window, *firstMusic + at(t.stop));
    EXPECT_LE(*lastMusic, *firstMusic + at(t.stop + 0.1));
    // After the stop: silence to the end of the file.
    const size_t quiet = *firstMusic + at(t.stop + 0.2);
    ASSERT_GT(s.frames(), quiet + at(0.3));
    EXPECT_LT(peak(s, quiet, s.frames() - quiet), 1e-4f);
}
