// End to end through OpenAL Soft's wave output: an effect, then music faded
// out and stopped by the fade action that the scheduler steps, as recorded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "AudioTestSupport.h"
#include "CCActionManager.h"
#include "CCScheduler.h"
#include "CDAudioManager.h"
#include "CDXPropertyModifierAction.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSThread.h"
#include "SimpleAudioEngine.h"
#include "TestPaths.h"

using namespace audiotest;

namespace {
constexpr double kEffectHz = 440, kMusicHz = 880;
constexpr float kFadeSeconds = 1.0f;
const char* const kDirVariable = "BIRD_AUDIO_FADE_RECORDING_DIR";

// Seconds after the start.
struct Times {
    double effect = 0, music = 0, fade = 0, stop = 0;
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
    if (!writeTone(dir + "/effect.wav", effect) || !writeTone(dir + "/music.wav", music)) return false;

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
        NSThread::sleepForTimeInterval(0.5);
        t.music = NSClock::monotonic() - start;
        audio->playBackgroundMusic(dir + "/music.wav", true);
        ok &= audio->isBackgroundMusicPlaying();
        NSThread::sleepForTimeInterval(0.5);

        // The game's frame loop: the scheduler ticks with the real frame time
        // and the action manager steps the fade.
        CCScheduler* scheduler = CCScheduler::sharedScheduler();
        CDLongAudioSource* channel = CDAudioManager::sharedManager()->backgroundMusic();
        t.fade = NSClock::monotonic() - start;
        ok &= CDXPropertyModifierAction::fadeBackgroundMusic(kFadeSeconds, 0.0f, kIT_Linear, true) != nullptr;
        double last = NSClock::monotonic();
        while (CCActionManager::sharedManager()->numberOfRunningActionsInTarget(channel) > 0) {
            NSThread::sleepForTimeInterval(1.0 / 60);
            const double now = NSClock::monotonic();
            scheduler->tick(static_cast<float>(now - last));
            last = now;
            if (now - start > t.fade + 5) return false;
        }
        t.stop = NSClock::monotonic() - start;
        ok &= !audio->isBackgroundMusicPlaying();
        ok &= audio->backgroundMusicVolume() == 0.0f;
        NSThread::sleepForTimeInterval(0.7);
        CCActionManager::purgeSharedManager();
        CCScheduler::purgeSharedScheduler();
        SimpleAudioEngine::end();  // closes the device, which finishes the file
    }
    std::ofstream(dir + "/times.txt") << t.effect << ' ' << t.music << ' ' << t.fade << ' ' << t.stop << '\n';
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
    EXPECT_EXIT(std::exit(recordSession(dir) ? 0 : 1), testing::ExitedWithCode(0), "");
    unsetenv(kDirVariable);

    Times t;
    ASSERT_TRUE(static_cast<bool>(std::ifstream(dir + "/times.txt") >> t.effect >> t.music >> t.fade >> t.stop));
    EXPECT_GE(t.stop - t.fade, kFadeSeconds);
    Samples s;
    ASSERT_TRUE(readSamples(dir + "/out.wav", &s));
    ASSERT_EQ(s.rate, 44100);
    // The recording runs in real time from the moment the device opened,
    // which is after our start: anything played at wall time w lands at or
    // before w in the file. Positions within the music are taken from its
    // first window in the file.
    const size_t window = static_cast<size_t>(s.rate) / 40;
    auto at = [&](double seconds) { return static_cast<size_t>(std::max(seconds, 0.0) * s.rate); };
    ASSERT_GT(s.frames(), at(t.stop + 0.5));

    std::optional<size_t> firstEffect, firstMusic;
    int effectWindows = 0;
    for (size_t w = 0; w + window <= s.frames(); w += window) {
        const double e = toneAmplitude(s, w, window, kEffectHz), m = toneAmplitude(s, w, window, kMusicHz);
        if (e > 0.1 && m < 0.05) {
            ++effectWindows;
            if (!firstEffect) firstEffect = w;
        }
        if (m > 0.1 && !firstMusic) firstMusic = w;
    }
    ASSERT_TRUE(firstEffect && firstMusic);
    EXPECT_GE(effectWindows, 6);  // about 0.3 s of the effect
    EXPECT_LT(*firstEffect, *firstMusic);
    EXPECT_GE(*firstMusic, at(t.effect + 0.25));

    // Full volume until the fade, then falling about linearly to nothing.
    auto musicAt = [&](double secondsIntoMusic) {
        return toneAmplitude(s, *firstMusic + at(secondsIntoMusic), window, kMusicHz);
    };
    const double fadeAt = t.fade - t.music;
    const double full = musicAt(fadeAt - 0.2);
    EXPECT_GT(full, 0.3);
    const double quarter = musicAt(fadeAt + 0.25 * kFadeSeconds) / full;
    const double half = musicAt(fadeAt + 0.5 * kFadeSeconds) / full;
    const double threeQuarters = musicAt(fadeAt + 0.75 * kFadeSeconds) / full;
    EXPECT_NEAR(quarter, 0.75, 0.15);
    EXPECT_NEAR(half, 0.5, 0.15);
    EXPECT_NEAR(threeQuarters, 0.25, 0.15);
    EXPECT_GT(quarter, half);
    EXPECT_GT(half, threeQuarters);

    // After the stop: silence to the end of the file.
    const size_t quiet = at(t.stop + 0.2);
    ASSERT_GT(s.frames(), quiet + at(0.3));
    EXPECT_LT(peak(s, quiet, s.frames() - quiet), 1e-4f);
}
