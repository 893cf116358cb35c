// The engine's audio front end over the real audio stack (OpenAL Soft's null
// output, the streaming player, the simulated session) and the shared store.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../audio/AudioTestSupport.h"
#include "AVFoundation/AVAudioSession.h"
#include "AudioToolbox/AudioSession.h"
#include "CDAudioManager.h"
#include "CDConfig.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "GameEngineAudio.h"
#include "GameEngineAudioStream.h"
#include "GameEngineStorage.h"
#include "SimpleAudioEngine.h"
#include "TestPaths.h"

using namespace audiotest;

namespace {
const char* const kDisabledKey = "soundDisabled";
const char* const kInGameKey = "ingameBackgroundMusicEnabled_Test";

class FrontEnd : public testing::Test {
protected:
    void SetUp() override {
        AudioSessionResetSimulation();
        CDAudioManager::configure(CDModeSoloAmbientUnlessOtherAudio);
        store()->preferences()->removeObjectForKey(kDisabledKey);
        store()->preferences()->removeObjectForKey(kInGameKey);
        previousBundle = NSBundle::mainBundle()->bundlePath();
        NSBundle::setMainBundlePath(dir.path());
        Tone effect;
        effect.seconds = 0.2;
        Tone music;
        music.seconds = 3.0;
        music.frequency = 220;
        ASSERT_TRUE(writeTone(dir.file("click.wav"), effect));
        ASSERT_TRUE(writeTone(dir.file("music.wav"), music));
        ASSERT_TRUE(writeTone(dir.file("other.wav"), music));
    }
    void TearDown() override {
        audio = nullptr;
        SimpleAudioEngine::end();
        NSBundle::setMainBundlePath(previousBundle);
    }
    static GameEngineStorage* store() { return GameEngineStorage::Instance(); }
    // A front end of its own for each test; the audio singletons are shared.
    GameEngineAudio* makeAudio() {
        audio = Ref<GameEngineAudio>::adopt(NSMake<GameEngineAudio>([](GameEngineAudio* a) { return a->init(); }));
        return audio;
    }
    static CDLongAudioSource* music() { return CDAudioManager::sharedManager()->backgroundMusic(); }
    static bool musicPlaying() { return SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying(); }
    static void post(const char* name) { NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr); }

    ScratchDir dir;
    std::string previousBundle;
    Ref<GameEngineAudio> audio;
};

TEST_F(FrontEnd, InitListsTheEffectsAndRegistersTheInGameDefault) {
    GameEngineAudio* a = makeAudio();
    const std::vector<std::string>& files = a->audioEffectFiles();
    ASSERT_EQ(files.size(), 19u);
    EXPECT_EQ(files.front(), "click.wav");
    EXPECT_EQ(files[13], "holdheight.mp3");
    EXPECT_EQ(files[16], "stonebreak.mp3");
    EXPECT_EQ(files.back(), "shot.mp3");
    EXPECT_TRUE(a->audioEffectPostFiles().empty());
    EXPECT_FALSE(a->disabled());
    EXPECT_FALSE(a->backgroundMusicInGameEnabled());
    EXPECT_FALSE(a->isFading());
    EXPECT_EQ(a->timeResumeBackgroundMusic(), -1.0f);
    EXPECT_EQ(CDAudioManager::sharedManager()->resignBehavior(), CDResignStopAndResume);

    // The in-game default is registered as the integer 0; nothing else is written.
    auto* registered = NSCast<NSNumber>(store()->preferences()->objectForKey(kInGameKey));
    ASSERT_NE(registered, nullptr);
    EXPECT_FALSE(registered->isBoolean());
    EXPECT_EQ(registered->intValue(), 0);
    EXPECT_EQ(store()->preferences()->objectForKey(kDisabledKey), nullptr);

    EXPECT_EQ(GameEngineAudio::Instance(), GameEngineAudio::Instance());
}

TEST_F(FrontEnd, StoredSwitchesAreAppliedAndSoundOffRefusesEffectsAndMusic) {
    store()->setValueForKey(kDisabledKey, true);
    store()->setValueForKey(kInGameKey, true);
    GameEngineAudio* a = makeAudio();
    EXPECT_TRUE(a->disabled());
    EXPECT_TRUE(a->backgroundMusicInGameEnabled());
    EXPECT_FALSE(SimpleAudioEngine::sharedEngine()->enabled());

    EXPECT_EQ(a->playEffect("click.wav"), CDPlayRefused);
    EXPECT_EQ(a->playEffect("click.wav", 0.5f), CDPlayRefused);
    a->playBackgroundMusic("music.wav", true);
    EXPECT_FALSE(a->backgroundMusicPlaying());
    EXPECT_FALSE(musicPlaying());

    // Turning sound on again lets effects through but starts no music.
    a->setDisabled(false);
    EXPECT_FALSE(store()->getBoolValueForKey(kDisabledKey));
    const ALuint source = a->playEffect("click.wav");
    EXPECT_LT(source, CDSourceUnavailable);
    EXPECT_FALSE(musicPlaying());
    a->playBackgroundMusic("music.wav", true);
    ASSERT_TRUE(musicPlaying());

    // Turning it off while music plays pauses and rewinds the music and forgets it.
    runMainLoopFor(0.2);
    a->setDisabled(true);
    EXPECT_TRUE(store()->getBoolValueForKey(kDisabledKey));
    EXPECT_FALSE(musicPlaying());
    EXPECT_FALSE(a->backgroundMusicPlaying());
    EXPECT_EQ(music()->audioSourcePlayer()->currentTime(), 0.0);
    EXPECT_EQ(a->playEffect("click.wav", 1.0f, 0.0f, 1.0f, true), CDPlayRefused);
}

TEST_F(FrontEnd, MusicStartsOnceAndTheInGameSwitchKeepsItThroughAStop) {
    GameEngineAudio* a = makeAudio();
    a->playBackgroundMusic("music.wav", true);
    a->playBackgroundMusic("other.wav", true);  // not over a running track
    ASSERT_TRUE(musicPlaying());
    EXPECT_EQ(music()->audioSourceFilePath(), "music.wav");
    EXPECT_EQ(music()->numberOfLoops(), -1);
    a->unloopBackgroundMusic();
    EXPECT_EQ(music()->numberOfLoops(), 0);

    // In-game music off: a stop on entering the game stops.
    a->stopBackgroundMusic(true);
    EXPECT_FALSE(musicPlaying());
    EXPECT_FALSE(a->backgroundMusicPlaying());
    a->playBackgroundMusic("other.wav", true);
    EXPECT_EQ(music()->audioSourceFilePath(), "other.wav");
    ASSERT_TRUE(musicPlaying());

    a->setBackgroundMusicInGameEnabled(true);
    EXPECT_TRUE(store()->getBoolValueForKey(kInGameKey));
    a->stopBackgroundMusic(true);
    EXPECT_TRUE(musicPlaying());
    EXPECT_TRUE(a->backgroundMusicPlaying());
    a->stopBackgroundMusic(false);  // leaving for good stops anyway
    EXPECT_FALSE(musicPlaying());
    EXPECT_FALSE(a->backgroundMusicPlaying());
}

TEST_F(FrontEnd, FadeMovesOneHundredthPerTickAndLandsOnTheTarget) {
    GameEngineAudio* a = makeAudio();
    // Steps computed in double and kept as float leave 1.0 - 70 steps just
    // above 0.3, so that fade lands on tick 71, and a full one on tick 101.
    struct Case {
        float from, to;
        int ticks;
    } cases[] = {
        {1.0f, 0.3f, 71}, {1.0f, 0.0f, 101}, {0.0f, 1.0f, 101}, {0.3f, 1.0f, 71}, {0.5f, 0.5f, 1}, {0.25f, 0.255f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        a->setBackgroundMusicVolume(c.from);
        a->fadeBackgroundTo(c.to);
        EXPECT_TRUE(a->isFading());
        EXPECT_EQ(a->backgroundFadeDestination(), c.to);
        float previous = c.from;
        int ticks = 0;
        while (a->isFading() && ticks < 500) {
            a->tick(1.0f / 60);
            ++ticks;
            const float v = a->backgroundMusicVolume();
            if (a->isFading()) {
                EXPECT_NEAR(std::fabs(v - previous), 0.01f, 1e-5f) << "tick " << ticks;
                EXPECT_NE(v, c.to) << "tick " << ticks;
            }
            previous = v;
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(a->backgroundMusicVolume(), c.to);
        a->tick(1.0f / 60);  // no fade: nothing moves
        EXPECT_EQ(a->backgroundMusicVolume(), c.to);
    }
}

TEST_F(FrontEnd, EffectsFinishAndRefusalCodesCountAsFinished) {
    GameEngineAudio* a = makeAudio();
    const ALuint looped = a->playEffect("click.wav", 1.0f, 0.0f, 0.5f, true);
    ASSERT_LT(looped, CDSourceUnavailable);
    runMainLoopFor(0.4);  // twice the effect's length
    EXPECT_FALSE(a->isEffectFinished(looped));
    a->stopEffect(looped);
    EXPECT_TRUE(a->isEffectFinished(looped));

    const ALuint once = a->playEffect("click.wav", 1.2f, 1.0f);
    ASSERT_LT(once, CDSourceUnavailable);
    EXPECT_FALSE(a->isEffectFinished(once));
    EXPECT_TRUE(runMainLoopUntil([&] { return a->isEffectFinished(once); }, 2.0));

    // Refusals and ids that name no source, passed back unchanged.
    const ALuint missing = a->playEffect("missing.wav");
    EXPECT_EQ(missing, CDPlayRefused);
    for (ALuint id : {CDPlayRefused, CDSourceUnavailable, ALuint{0}, ALuint{0x7FFFFFF}}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(a->isEffectFinished(id));
        a->stopEffect(id);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);  // no error left behind for the engine
    }

    Ref<GameEngineAudioStream> stream = a->getAudioStreamForEffect("click.wav");
    ASSERT_TRUE(stream);
    ASSERT_NE(stream->sndSource(), nullptr);
    EXPECT_TRUE(stream->play());
    EXPECT_FALSE(a->isEffectFinished(stream->sndSource()->sourceId()));
}

TEST_F(FrontEnd, PreloadLoadsTheListOnceInOrder) {
    // Every listed effect in the bundle, each of its own length (n × 10 ms)
    // so that its buffer tells which file it holds.
    GameEngineAudio* a = makeAudio();
    const std::vector<std::string>& files = a->audioEffectFiles();
    for (size_t i = 0; i < files.size(); ++i) {
        Tone t;
        t.rate = 44100;  // the MP3 encoder's rate keeps lengths exact enough
        t.seconds = 0.01 * static_cast<double>(i + 1) + 0.1;
        if (files[i].ends_with(".mp3")) t.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        ASSERT_TRUE(writeTone(dir.file(files[i]), t)) << files[i];
    }
    a->preloadAllEffects();
    EXPECT_TRUE(a->audioEffectsPreloaded());
    CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();
    for (int id = 0; id < 19; ++id) {
        SCOPED_TRACE(files[static_cast<size_t>(id)]);
        ASSERT_TRUE(engine->validateBufferId(id));
        // MP3 frames pad the decoded length a little.
        EXPECT_NEAR(engine->bufferDurationInSeconds(id), 0.01 * (id + 1) + 0.1, 0.006);
        EXPECT_EQ(engine->bufferRecord(id).format, AL_FORMAT_MONO16);
    }
    EXPECT_FALSE(engine->validateBufferId(19));

    // A second preload loads nothing again.
    SimpleAudioEngine::sharedEngine()->unloadEffect("click.wav");
    a->preloadAllEffects();
    EXPECT_FALSE(engine->validateBufferId(0));
    // The post-load list is empty: only its flag changes.
    a->postloadEffects();
    EXPECT_TRUE(a->audioEffectsPostloaded());
    EXPECT_FALSE(engine->validateBufferId(0));
    EXPECT_FALSE(engine->validateBufferId(19));
}

// Runs one tick and tells whether it re-evaluated the session mode, which
// sets the category to Ambient or SoloAmbient (never Playback).
bool tickReevaluates(GameEngineAudio* a, float dt) {
    AVAudioSession::sharedInstance()->setCategory(AVAudioSessionCategoryPlayback);
    a->tick(dt);
    return AVAudioSession::sharedInstance()->category() != AVAudioSessionCategoryPlayback;
}

TEST_F(FrontEnd, ResumeWindowAsksEveryTenthTickWhileOtherAudioPlays) {
    // 40 ticks of 1/8 s fill the 5-second window exactly.
    constexpr float dt = 0.125f;
    struct Case {
        int otherAudioStopsAfterTick;  // 0: never
        std::vector<int> reevaluated;
        int resumedAt;  // 0: never
    } cases[] = {
        {25, {10, 20, 30}, 30},
        {0, {10, 20, 30, 40}, 0},
        {5, {10}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "other audio stops after tick " << c.otherAudioStopsAfterTick);
        AudioSessionSimulateOtherAudioPlaying(false);
        GameEngineAudio* a = makeAudio();
        a->playBackgroundMusic("music.wav", true);
        ASSERT_TRUE(musicPlaying());

        post("UIApplicationWillResignActiveNotification");
        EXPECT_FALSE(musicPlaying());
        AudioSessionSimulateOtherAudioPlaying(true);
        post("UIApplicationDidBecomeActiveNotification");
        a->applicationDidBecomeActive();
        EXPECT_FALSE(musicPlaying());  // the manager held back: other audio plays
        EXPECT_EQ(a->timeResumeBackgroundMusic(), 5.0f);

        std::vector<int> reevaluated;
        int resumedAt = 0;
        for (int tick = 1; tick <= 60; ++tick) {
            if (tickReevaluates(a, dt)) reevaluated.push_back(tick);
            if (!resumedAt && musicPlaying()) resumedAt = tick;
            if (tick == c.otherAudioStopsAfterTick) AudioSessionSimulateOtherAudioPlaying(false);
        }
        EXPECT_EQ(reevaluated, c.reevaluated);
        EXPECT_EQ(resumedAt, c.resumedAt);
        EXPECT_LE(a->timeResumeBackgroundMusic(), 0.0f);  // closed
        EXPECT_EQ(a->resumeTries(), resumedAt ? resumedAt : 40);
        // The next case starts from a fresh audio stack.
        audio = nullptr;
        SimpleAudioEngine::end();
    }
}

TEST_F(FrontEnd, ResigningAndBecomingActiveContinuesTheMusicWhereItWas) {
    GameEngineAudio* a = makeAudio();
    a->playBackgroundMusic("music.wav", false);
    ASSERT_TRUE(musicPlaying());
    runMainLoopFor(0.6);
    post("UIApplicationWillResignActiveNotification");
    EXPECT_FALSE(musicPlaying());
    const double at = music()->audioSourcePlayer()->currentTime();
    EXPECT_GT(at, 0.4);
    runMainLoopFor(0.3);  // in the background: the position stays
    EXPECT_EQ(music()->audioSourcePlayer()->currentTime(), at);

    post("UIApplicationDidBecomeActiveNotification");
    a->applicationDidBecomeActive();
    EXPECT_TRUE(musicPlaying());
    const double resumed = music()->audioSourcePlayer()->currentTime();
    EXPECT_GE(resumed, at);
    EXPECT_LT(resumed, at + 0.1);

    // The music already plays: the window closes on tick 10 without touching the session.
    for (int tick = 1; tick <= 9; ++tick) EXPECT_FALSE(tickReevaluates(a, 1.0f / 60));
    EXPECT_GT(a->timeResumeBackgroundMusic(), 0.0f);
    EXPECT_FALSE(tickReevaluates(a, 1.0f / 60));
    EXPECT_EQ(a->timeResumeBackgroundMusic(), -1.0f);
    EXPECT_TRUE(musicPlaying());
    runMainLoopFor(0.3);
    EXPECT_GT(music()->audioSourcePlayer()->currentTime(), resumed + 0.1);
}

}  // namespace
