// End to end through OpenAL Soft's wave output: an effect, then music faded
// out and stopped by the fade action that the scheduler steps, as recorded.
// Timed by the audio's own clock, so that it holds on a loaded machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "AVFoundation/AVAudioPlayer.h"
#include "AudioTestSupport.h"
#include "CCActionManager.h"
#include "CCScheduler.h"
#include "CDAudioManager.h"
#include "CDXPropertyModifierAction.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSThread.h"
#include "SimpleAudioEngine.h"
#include "TestPaths.h"

using namespace audiotest;

namespace {
constexpr double kFadeEffectHz = 440, kFadeMusicHz = 880;
constexpr float kFadeSeconds = 1.0f;
const char* const kDirVariable = "BIRD_AUDIO_FADE_RECORDING_DIR";

// Positions in the music, in seconds of its own samples.
struct FadeTimes {
    double fade = 0, stop = 0;
};

// Runs in a fresh process: OpenAL Soft takes its driver and configuration
// once per process. Every wait and every step of the fade follows the audio's
// own clock (the sources' sample positions and the frames written), never the
// wall clock, so a loaded machine records the same sequence.
bool recordFadeSession(const std::string& dir) {
    recordOpenALOutputTo(dir);

    Tone effect;
    effect.frequency = kFadeEffectHz;
    effect.seconds = 0.3;
    Tone music;
    music.frequency = kFadeMusicHz;
    music.seconds = 5;
    music.rate = 44100;
    music.channels = 2;
    if (!writeTone(dir + "/effect.wav", effect) || !writeTone(dir + "/music.wav", music)) return false;

    FadeTimes t;
    bool ok = true;
    {
        NSAutoreleasePool pool;
        SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
        audio->preloadEffect(dir + "/effect.wav");
        // The effect plays to its end before the music starts.
        const ALuint source = audio->playEffect(dir + "/effect.wav");
        ok &= source < CDSourceUnavailable;
        ok &= waitUntilSourceStopped(source);
        audio->playBackgroundMusic(dir + "/music.wav", true);
        ok &= audio->isBackgroundMusicPlaying();
        CDLongAudioSource* channel = CDAudioManager::sharedManager()->backgroundMusic();
        AVAudioPlayer* player = channel->audioSourcePlayer();
        ok &= waitForAudio([&] { return player->currentTime() >= 0.5; });

        // The game's frame loop, each frame as long as the music played in it:
        // the scheduler ticks and the action manager steps the fade.
        CCScheduler* scheduler = CCScheduler::sharedScheduler();
        t.fade = player->currentTime();
        ok &= CDXPropertyModifierAction::fadeBackgroundMusic(kFadeSeconds, 0.0f, kIT_Linear, true) != nullptr;
        double last = t.fade;
        ok &= waitForAudio([&] {
            const double now = player->currentTime();
            if (now > last) {
                scheduler->tick(static_cast<float>(now - last));
                last = now;
            }
            return CCActionManager::sharedManager()->numberOfRunningActionsInTarget(channel) == 0;
        });
        t.stop = last;
        ok &= !audio->isBackgroundMusicPlaying();
        ok &= audio->backgroundMusicVolume() == 0.0f;
        // 0.7 s more of output after the stop.
        const long long atStop = waveFramesWritten(dir + "/out.wav");
        ok &= atStop >= 0 && waitForAudio([&] { return waveFramesWritten(dir + "/out.wav") >= atStop + 44100 * 7 / 10; });
        CCActionManager::purgeSharedManager();
        CCScheduler::purgeSharedScheduler();
        SimpleAudioEngine::end();  // closes the device, which finishes the file
    }
    std::ofstream(dir + "/times.txt") << t.fade << ' ' << t.stop << '\n';
    return ok;
}
}  // namespace

TEST(EndToEnd, WaveOutputHoldsTheEffectThenMusicFadingOutThenSilence) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process runs this body again; it finds the folder through
    // the environment it inherits.
    std::optional<ScratchDir> own;
    std::string dir;
    if (const char* given = std::getenv(kDirVariable)) {
        dir = given;
    } else {
        own.emplace();
        dir = own->path();
        setenv(kDirVariable, dir.c_str(), 1);
    }
    EXPECT_EXIT(std::exit(recordFadeSession(dir) ? 0 : 1), testing::ExitedWithCode(0), "");
    unsetenv(kDirVariable);

    FadeTimes t;
    ASSERT_TRUE(static_cast<bool>(std::ifstream(dir + "/times.txt") >> t.fade >> t.stop));
    EXPECT_GE(t.stop - t.fade, kFadeSeconds - 1e-3);
    EXPECT_LT(t.stop - t.fade, kFadeSeconds + 0.25);
    Samples s;
    ASSERT_TRUE(readSamples(dir + "/out.wav", &s));
    ASSERT_EQ(s.rate, 44100);
    // Positions within the music are taken from its first window in the
    // file: the music is at the device's rate, one of its frames per frame.
    const size_t window = static_cast<size_t>(s.rate) / 40;
    auto at = [&](double seconds) { return static_cast<size_t>(std::max(seconds, 0.0) * s.rate); };

    std::optional<size_t> firstEffect, firstMusic;
    int effectWindows = 0;
    for (size_t w = 0; w + window <= s.frames(); w += window) {
        const double e = toneAmplitude(s, w, window, kFadeEffectHz), m = toneAmplitude(s, w, window, kFadeMusicHz);
        if (e > 0.1 && m < 0.05) {
            ++effectWindows;
            if (!firstEffect) firstEffect = w;
        }
        if (m > 0.1 && !firstMusic) firstMusic = w;
    }
    ASSERT_TRUE(firstEffect && firstMusic);
    EXPECT_GE(effectWindows, 6);  // about 0.3 s of the effect
    EXPECT_GE(*firstMusic + window, *firstEffect + at(0.3)) << "the music starts after the effect ended";
    ASSERT_GT(s.frames(), *firstMusic + at(t.stop + 0.5));

    // Full volume until the fade, then falling about linearly to nothing.
    auto musicAt = [&](double secondsIntoMusic) {
        return toneAmplitude(s, *firstMusic + at(secondsIntoMusic), window, kFadeMusicHz);
    };
    const double full = musicAt(t.fade - 0.2);
    EXPECT_GT(full, 0.3);
    const double quarter = musicAt(t.fade + 0.25 * kFadeSeconds) / full;
    const double half = musicAt(t.fade + 0.5 * kFadeSeconds) / full;
    const double threeQuarters = musicAt(t.fade + 0.75 * kFadeSeconds) / full;
    EXPECT_NEAR(quarter, 0.75, 0.15);
    EXPECT_NEAR(half, 0.5, 0.15);
    EXPECT_NEAR(threeQuarters, 0.25, 0.15);
    EXPECT_GT(quarter, half);
    EXPECT_GT(half, threeQuarters);

    // After the stop: silence to the end of the file.
    const size_t quiet = *firstMusic + at(t.stop + 0.2);
    ASSERT_GT(s.frames(), quiet + at(0.3));
    EXPECT_LT(peak(s, quiet, s.frames() - quiet), 1e-4f);
}
