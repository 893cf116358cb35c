// Fades as actions: the music channel, a sound source and the effects engine
// faded by CDXPropertyModifierAction, stepped by the real scheduler and
// action manager.
#include <gtest/gtest.h>

#include <cmath>

#include "AudioTestSupport.h"
#include "AudioToolbox/AudioSession.h"
#include "CCActionManager.h"
#include "CCScheduler.h"
#include "CDAudioManager.h"
#include "CDLongAudioSourceFader.h"
#include "CDSoundSource.h"
#include "CDXPropertyModifierAction.h"
#include "SimpleAudioEngine.h"
#include "TestPaths.h"

using namespace audiotest;

namespace {
// Runs fades of the music channel, of one sound source and of the whole effects engine on hand-fed
// time, and checks the volume after each step. A factory call starts an action on its target;
// tick() hands a slice of time to the shared scheduler, which steps the shared action manager,
// which moves the fade. A one-second fade therefore needs no real second and gives the same values
// at any machine speed. The scheduler, the action manager and the engine are shared by the whole
// process, so the fixture purges the first two before and after each test and ends the engine
// last.
class FadeAction : public testing::Test {
protected:
    void SetUp() override {
        // The session and the mode are set before the shared engine and manager are fetched below,
        // so that these start from known settings.
        AudioSessionResetSimulation();
        CDAudioManager::configure(CDModeSoloAmbient);
        resetActions();
        Tone tone;
        tone.seconds = 2.0;
        ASSERT_TRUE(writeTone(dir.file("loop.wav"), tone));
        audio = SimpleAudioEngine::sharedEngine();
        manager = CDAudioManager::sharedManager();
    }
    void TearDown() override {
        // The actions go first, so that no fade is still running on a target when end() takes the
        // engine down.
        resetActions();
        SimpleAudioEngine::end();
    }
    static void resetActions() {
        CCActionManager::purgeSharedManager();
        CCScheduler::purgeSharedScheduler();
    }
    static void tick(float dt) { CCScheduler::sharedScheduler()->tick(dt); }
    // Drops to 0 once a fade has finished or given up, which is how the tests see that it is over.
    unsigned running(NSObject* target) { return CCActionManager::sharedManager()->numberOfRunningActionsInTarget(target); }

    ScratchDir dir;
    SimpleAudioEngine* audio = nullptr;
    CDAudioManager* manager = nullptr;
};

TEST_F(FadeAction, MusicFadeStepsTheVolumeAndPausesAtTheEnd) {
    audio->playBackgroundMusic(dir.file("loop.wav"), true);
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());
    CDLongAudioSource* music = manager->backgroundMusic();

    // No start value is passed: the fade begins at the channel's current volume, 1.0 here.
    CDXPropertyModifierAction* fade = CDXPropertyModifierAction::fadeBackgroundMusic(1.0f, 0.0f, kIT_Linear, true);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->target(), music);
    EXPECT_EQ(running(music), 1u);
    EXPECT_FLOAT_EQ(fade->lastSetValue(), 1.0f);

    // The first step counts no time.
    const float expected[] = {1.0f, 0.75f, 0.5f, 0.25f};
    // With 0.25 s a tick, the time counted is 0, 0.25, 0.5 and 0.75 s, so the volume is 1 minus
    // that. The facade and the player underneath must agree.
    for (float v : expected) {
        tick(0.25f);
        EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), v);
        EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), v);
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    }
    // The fifth tick brings the count to the full 1 s, where the end value and the pause come
    // together.
    tick(0.25f);
    EXPECT_EQ(audio->backgroundMusicVolume(), 0.0f);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());  // paused
    EXPECT_EQ(running(music), 0u);

    // A fade without the stop leaves the channel playing at its end value.
    audio->setBackgroundMusicVolume(0.2f);
    // The fade paused the channel and kept its player, so resuming is enough to go on.
    audio->resumeBackgroundMusic();
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());
    CDXPropertyModifierAction::fadeBackgroundMusic(0.5f, 0.6f, kIT_Linear, false);
    // Three ticks fill the 0.5 s: the first adds nothing, the other two 0.25 s each.
    for (int i = 0; i < 3; ++i) tick(0.25f);
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.6f);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(running(music), 0u);
}

TEST_F(FadeAction, VolumeSetByHandDuringAFadeEndsTheFade) {
    audio->playBackgroundMusic(dir.file("loop.wav"), true);
    CDLongAudioSource* music = manager->backgroundMusic();
    CDXPropertyModifierAction::fadeBackgroundMusic(1.0f, 0.0f, kIT_Linear, true);
    tick(0.25f);
    tick(0.25f);
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.75f);

    // The fade last wrote 0.75, so 0.9 is a value it did not set. The next tick has to drop the
    // action instead of writing 0.5.
    audio->setBackgroundMusicVolume(0.9f);
    tick(0.25f);
    EXPECT_EQ(running(music), 0u);
    // Enough time to carry the fade past its 1 s, where it would have set 0 and paused the music.
    for (int i = 0; i < 4; ++i) tick(0.25f);
    // The hand-set value stands and the stop at the end never came.
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.9f);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

TEST_F(FadeAction, ExponentialFadesOfTheEffectsEngine) {
    CDSoundEngine* engine = manager->soundEngine();
    ASSERT_TRUE(engine->functioning());
    struct Case {
        float from, to;
        float atHalf;
    } cases[] = {
        {0.0f, 1.0f, std::pow(2.0f, -5.0f) - 0.001f},  // rising: slow first
        {1.0f, 0.0f, std::pow(2.0f, -5.0f)},           // falling: steep first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        // The fade picks up its start from this volume, so it must be set before the fade is made.
        audio->setEffectsVolume(c.from);
        ASSERT_NE(CDXPropertyModifierAction::fadeSoundEffects(1.0f, c.to, kIT_Exponential, false), nullptr);
        tick(0.5f);
        EXPECT_FLOAT_EQ(audio->effectsVolume(), c.from);  // t = 0
        tick(0.5f);
        // Rising gives 1/32 - 0.001, about 0.030, and falling 1/32, about 0.031. The falling curve
        // is not the rising one played backwards, which would still be near 1 here.
        EXPECT_FLOAT_EQ(audio->effectsVolume(), c.atHalf);
        tick(0.5f);
        EXPECT_EQ(audio->effectsVolume(), c.to);  // exactly the end
        EXPECT_EQ(running(engine), 0u);
    }
}

TEST_F(FadeAction, EffectFadeStopsItsSourceAndNoSourceStartsNothing) {
    Ref<CDSoundSource> source = audio->soundSourceForFile(dir.file("loop.wav"));
    ASSERT_TRUE(source);
    source->setLooping(true);
    ASSERT_TRUE(source->play());
    CDXPropertyModifierAction* fade = CDXPropertyModifierAction::fadeSoundEffect(0.5f, 0.0f, kIT_SCurve, true, source);
    ASSERT_NE(fade, nullptr);
    tick(0.25f);
    // 0.25 s of 0.5 s counted, so t = 0.5.
    tick(0.25f);
    EXPECT_FLOAT_EQ(source->gain(), 0.5f);  // half way on the S-curve
    EXPECT_TRUE(source->isPlaying());
    tick(0.25f);
    EXPECT_EQ(source->gain(), 0.0f);
    EXPECT_FALSE(source->isPlaying());

    EXPECT_EQ(CDXPropertyModifierAction::fadeSoundEffect(0.5f, 0.0f, kIT_Linear, true, nullptr), nullptr);
}

TEST_F(FadeAction, CopySharesTheModifierAndDuration) {
    auto modifier = Ref<CDLongAudioSourceFader>::adopt(NSMake<CDLongAudioSourceFader>(
        [&](CDLongAudioSourceFader* m) { return m->init(manager->backgroundMusic(), kIT_Linear, 1.0f, 0.0f); }));
    CDXPropertyModifierAction* action = CDXPropertyModifierAction::actionWithDuration(2.0f, modifier.get());
    // The copy arrives with a reference that the caller owns, so it is adopted and released with
    // the Ref.
    Ref<NSObject> copy = Ref<NSObject>::adopt(action->copyWithZone(nullptr));
    auto* same = NSCast<CDXPropertyModifierAction>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_NE(same, action);
    // The same object, not an equal one: a change made to the modifier through one action shows in
    // the other.
    EXPECT_EQ(same->modifier(), modifier.get());
    EXPECT_EQ(same->duration(), 2.0f);
}

}  // namespace
