// The audio manager: session mode, music channel, resign and become active,
// interruptions, and its asynchronous creation.
#include <gtest/gtest.h>

#include <atomic>

#include "AVFoundation/AVAudioSession.h"
#include "AudioTestSupport.h"
#include "AudioToolbox/AudioSession.h"
#include "CDAudioInterruptTargetGroup.h"
#include "CDAudioManager.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSThread.h"
#include "TestPaths.h"

using namespace audiotest;

namespace {
// Its method is found by selector, not called directly, so it counts calls only because the class
// table further down registers "musicDone".
class CompletionListener : public NSObject {
    NS_CLASS(CompletionListener, NSObject)
    int calls = 0;
    void musicDone() { ++calls; }
};

// Stands in for the application object, with a null sender. The tests check results straight after
// it returns, so the manager must do its work inside the call.
void post(const char* name) { NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr); }

// Each test starts from a reset session and no manager. The first manager() call creates it, so a
// test can first simulate other audio or add an observer and have the creation see it.
class AudioManager : public testing::Test {
protected:
    void SetUp() override {
        AudioSessionResetSimulation();
        // Only sets the mode for a later creation: the shared state is still uninitialised after
        // this.
        CDAudioManager::configure(CDModeSoloAmbientUnlessOtherAudio);
        Tone tone;
        // The music outlasts the sleeps in the tests, while the 0.2 s jingle ends by itself soon
        // enough to wait for.
        tone.seconds = 3.0;
        ASSERT_TRUE(writeTone(dir.file("music.wav"), tone));
        tone.seconds = 0.2;
        ASSERT_TRUE(writeTone(dir.file("jingle.wav"), tone));
        ASSERT_TRUE(writeTone(dir.file("effect.wav"), tone));
    }
    void TearDown() override {
        // Some tests have ended the manager already, so end() must also accept that none is left.
        CDAudioManager::end();
        AudioSessionResetSimulation();
    }
    CDAudioManager* manager() { return CDAudioManager::sharedManager(); }
    // Needs a loaded player, so call it only after playBackgroundMusic has been given a file.
    double musicTime() { return manager()->backgroundMusic()->audioSourcePlayer()->currentTime(); }
    ScratchDir dir;
};
// Without this entry sel("musicDone") would have no method to reach.
NS_IMPLEMENT_CLASS(CompletionListener, NSObject, cls.method("musicDone", &CompletionListener::musicDone);)

TEST_F(AudioManager, ModeChoosesTheCategoryAndWhetherMusicPlays) {
    struct Case {
        int mode;
        bool otherAudio;
        const std::string& category;
        bool music;
    } cases[] = {
        {CDModeAmbient, false, AVAudioSessionCategoryAmbient, false},
        {CDModeSoloAmbient, true, AVAudioSessionCategorySoloAmbient, true},
        {CDModeSoloAmbientUnlessOtherAudio, false, AVAudioSessionCategorySoloAmbient, true},
        {CDModeSoloAmbientUnlessOtherAudio, true, AVAudioSessionCategoryAmbient, false},
        {CDModePlayback, true, AVAudioSessionCategoryPlayback, true},
        {CDModePlayAndRecord, false, AVAudioSessionCategoryPlayAndRecord, true},
        {9, true, AVAudioSessionCategoryAmbient, false},  // unlisted: as mode 2
        {9, false, AVAudioSessionCategorySoloAmbient, true},
    };
    // One manager serves all rows. Other audio is simulated before setMode because the mode's
    // choice depends on it: the same mode 2 gives solo ambient with music when alone, and ambient
    // without music otherwise.
    for (const Case& c : cases) {
        // Puts both inputs in one number for a failure message: mode 9 with other audio shows as
        // 91.
        SCOPED_TRACE(c.mode * 10 + c.otherAudio);
        AudioSessionSimulateOtherAudioPlaying(c.otherAudio);
        manager()->setMode(static_cast<CDAudioManagerMode>(c.mode));
        EXPECT_EQ(manager()->audioSessionCategory(), c.category);
        EXPECT_EQ(AVAudioSession::sharedInstance()->category(), c.category);
        EXPECT_EQ(manager()->willPlayBackgroundMusic(), c.music);
        EXPECT_EQ(manager()->isOtherAudioPlaying(), c.otherAudio);
    }
    EXPECT_FALSE(manager()->isDeviceMuted());
    // An empty route is how the simulated session reports a muted device.
    AudioSessionSimulateRoute("");
    EXPECT_TRUE(manager()->isDeviceMuted());
}

TEST_F(AudioManager, IsOneSharedInstanceAnnouncedOnce) {
    // The observer is added before the first manager() call, since the announcement is made during
    // creation and would otherwise be missed.
    std::atomic<int> announced{0};
    NSObject* token = NSNotificationCenter::defaultCenter()->addObserverForName(
        kCDN_AudioManagerInitialised, nullptr, [&](NSNotification*) { ++announced; });
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateUninitialised);
    CDAudioManager* first = manager();
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateInitialised);
    EXPECT_EQ(manager(), first);
    // No run loop has turned yet, so the announcement was posted within the first manager() call,
    // and the second call added none.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(AVAudioSession::sharedInstance()->delegate(), first);
    EXPECT_TRUE(first->soundEngine()->functioning());
    EXPECT_EQ(first->audioSourceForChannel(0), first->backgroundMusic());
    EXPECT_TRUE(first->audioSourceForChannel(0)->backgroundMusic());
    EXPECT_FALSE(first->audioSourceForChannel(1)->backgroundMusic());
    // There are two channels, 0 for music and 1 beside it; an index past them gives null, not an
    // exception.
    EXPECT_EQ(first->audioSourceForChannel(2), nullptr);
    try {
        // The constructor itself throws, so the delete is never reached and the language frees the
        // memory. Getting past this line is the failure.
        delete new CDAudioManager();
        ADD_FAILURE() << "a second manager was made";
    } catch (const NSException& e) {
        EXPECT_EQ(e.reason(), "Attempted to allocate a second instance of a singleton.");
        EXPECT_EQ(e.file(), "libs/GameEngine/libs/Audio/CDAudioManager");
    }
    CDAudioManager::end();
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateUninitialised);
    EXPECT_EQ(AVAudioSession::sharedInstance()->delegate(), nullptr);
    // The block holds a reference to a local counter. Left registered, it would write to a dead
    // variable when a later test creates its manager.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

// Loading and starting are separate: a play request that may not sound still prepares the player,
// and a later request or resume can start it.
TEST_F(AudioManager, MusicLoadsButWaitsWhileOtherAudioPlaysOrMuted) {
    AudioSessionSimulateOtherAudioPlaying(true);
    CDAudioManager* m = manager();
    EXPECT_EQ(m->audioSessionCategory(), AVAudioSessionCategoryAmbient);
    m->playBackgroundMusic(dir.file("music.wav"), true);
    EXPECT_EQ(m->backgroundMusic()->state(), 1);
    EXPECT_NE(m->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());

    AudioSessionSimulateOtherAudioPlaying(false);
    // Setting the same mode again makes the choice anew, now that the other audio is gone.
    m->setMode(CDModeSoloAmbientUnlessOtherAudio);
    m->playBackgroundMusic(dir.file("music.wav"), true);
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
    // Looping is passed to the player as -1, which means repeat without end.
    EXPECT_EQ(m->backgroundMusic()->numberOfLoops(), -1);

    m->setMute(true);
    EXPECT_TRUE(m->soundEngine()->mute());
    EXPECT_FLOAT_EQ(m->backgroundMusic()->audioSourcePlayer()->volume(), 0.0f);
    // Muting blocks starting as well as volume: neither a resume nor a new play request gets music
    // going until the mute is lifted, and the test then resumes explicitly.
    m->pauseBackgroundMusic();
    m->resumeBackgroundMusic();
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    m->playBackgroundMusic(dir.file("jingle.wav"), false);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    m->setMute(false);
    m->resumeBackgroundMusic();
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(m->backgroundMusic()->audioSourcePlayer()->volume(), 1.0f);
}

// Walks through the resign behaviours in sequence on one manager, so each part depends on the
// playing or paused state left by the part before it.
TEST_F(AudioManager, ResignAndBecomeActiveFollowTheBehaviour) {
    CDAudioManager* m = manager();
    m->setResignBehavior(CDResignStopAndResume, true);
    m->playBackgroundMusic(dir.file("music.wav"), true);
    // Loaded but never played. Resigning must not mark it as paused by the system, or becoming
    // active would start a sound nobody asked for.
    CDLongAudioSource* second = m->audioSourceLoad(dir.file("music.wav"), 1);
    ASSERT_NE(second, nullptr);
    // Lets the position move well past zero, so that resuming in place can be told from starting
    // over.
    NSThread::sleepForTimeInterval(0.3);

    post("UIApplicationWillResignActiveNotification");
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    EXPECT_TRUE(m->backgroundMusic()->systemPaused());
    EXPECT_FALSE(second->systemPaused());  // it was not playing
    const double at = m->backgroundMusic()->systemPauseLocation();
    EXPECT_GT(at, 0.1);
    EXPECT_NEAR(musicTime(), at, 0.1);
    // While resigned the session drops to ambient; becoming active brings back the category of the
    // mode.
    EXPECT_EQ(AVAudioSession::sharedInstance()->category(), AVAudioSessionCategoryAmbient);
    NSThread::sleepForTimeInterval(0.2);

    post("UIApplicationDidBecomeActiveNotification");
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
    EXPECT_FALSE(m->backgroundMusic()->systemPaused());
    EXPECT_FALSE(second->isPlaying());
    // With a pause at about 0.3 s the accepted range is 0.2 to 0.8 s, so music restarted from zero
    // would fail here.
    EXPECT_GE(musicTime(), at - 0.1);
    EXPECT_LT(musicTime(), at + 0.5);
    EXPECT_EQ(AVAudioSession::sharedInstance()->category(), AVAudioSessionCategorySoloAmbient);
    // Becoming active again without resigning changes nothing.
    m->pauseBackgroundMusic();
    // The pause just before was the game's own, not the system's, so this notification must not
    // undo it.
    post("UIApplicationDidBecomeActiveNotification");
    EXPECT_FALSE(m->isBackgroundMusicPlaying());

    // Stop: the music stays stopped.
    m->setResignBehavior(CDResignStop, true);
    m->resumeBackgroundMusic();
    post("UIApplicationWillResignActiveNotification");
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    post("UIApplicationDidBecomeActiveNotification");
    EXPECT_FALSE(m->isBackgroundMusicPlaying());

    // Keep playing: nothing stops.
    m->setResignBehavior(CDResignKeepPlaying, true);
    m->resumeBackgroundMusic();
    post("UIApplicationWillResignActiveNotification");
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
    post("UIApplicationDidBecomeActiveNotification");

    // Other audio started meanwhile: under mode 2 the music stays off.
    m->setResignBehavior(CDResignStopAndResume, true);
    post("UIApplicationWillResignActiveNotification");
    // The choice of mode 2 is made again on becoming active. It now rules music out, so the source
    // stays marked as paused by the system.
    AudioSessionSimulateOtherAudioPlaying(true);
    post("UIApplicationDidBecomeActiveNotification");
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    EXPECT_TRUE(m->backgroundMusic()->systemPaused());

    post("UIApplicationWillTerminateNotification");
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
}

// Losing the context silences all OpenAL calls, so both the session and the context have to
// return. The test covers two ways back: an end that asks to resume, and a failed play.
TEST_F(AudioManager, InterruptionDropsTheContextAndItsEndRestoresIt) {
    CDAudioManager* m = manager();
    CDSoundEngine* engine = m->soundEngine();
    ASSERT_TRUE(engine->loadBuffer(0, dir.file("effect.wav")));
    // Makes the session active first, so that finding it inactive after the interruption shows a
    // real change.
    ASSERT_TRUE(m->audioSessionSetActive(true));

    AudioSessionSimulateInterruption(kAudioSessionBeginInterruption);
    EXPECT_TRUE(m->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(AVAudioSession::sharedInstance()->isActive());
    AudioSessionSimulateInterruption(kAudioSessionEndInterruption, kAudioSessionInterruptionType_ShouldResume);
    EXPECT_FALSE(m->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
    EXPECT_TRUE(AVAudioSession::sharedInstance()->isActive());

    // An end that does not ask to resume leaves things down until a play
    // fails for want of a context.
    AudioSessionSimulateInterruption(kAudioSessionBeginInterruption);
    AudioSessionSimulateInterruption(kAudioSessionEndInterruption, kAudioSessionInterruptionType_ShouldNotResume);
    EXPECT_TRUE(m->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(AVAudioSession::sharedInstance()->isActive());
    // This call still fails, but its failure sets off the recovery, so the same call succeeds a
    // few lines below. A caller loses one sound, not all later ones.
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), CDSourceUnavailable);
    EXPECT_FALSE(m->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
    EXPECT_TRUE(AVAudioSession::sharedInstance()->isActive());
    EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), CDSourceUnavailable);
}

TEST_F(AudioManager, ResumingRetriesTheSessionUntilItActivates) {
    CDAudioManager* m = manager();
    AudioSessionSimulateInterruption(kAudioSessionBeginInterruption);
    // Set after the interruption has begun, so both failures are left for the resume.
    AudioSessionSimulateActivationFailures(2);
    const double start = NSClock::monotonic();
    AudioSessionSimulateInterruption(kAudioSessionEndInterruption);
    // Two failed attempts must take over 0.9 s together, so there is a pause between tries. The
    // whole wait happens inside the call that ends the interruption, which blocks its thread.
    EXPECT_GT(NSClock::monotonic() - start, 0.9);
    EXPECT_TRUE(m->audioSessionActive());
    EXPECT_EQ(alcGetCurrentContext(), m->soundEngine()->openALContext());
}

TEST_F(AudioManager, MusicComesBackAfterAnInterruptionOnlyWhenMusicMayPlay) {
    CDAudioManager* m = manager();
    m->playBackgroundMusic(dir.file("music.wav"), true);
    ASSERT_TRUE(m->isBackgroundMusicPlaying());
    AudioSessionSimulateInterruption(kAudioSessionBeginInterruption);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    AudioSessionSimulateInterruption(kAudioSessionEndInterruption);
    EXPECT_TRUE(m->isBackgroundMusicPlaying());

    // The mode does not stop music already playing, but keeps it off after.
    m->setMode(CDModeAmbient);
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
    AudioSessionSimulateInterruption(kAudioSessionBeginInterruption);
    AudioSessionSimulateInterruption(kAudioSessionEndInterruption);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
}

TEST_F(AudioManager, CompletionListenerHearsTheMusicEnd) {
    Ref<CompletionListener> listener = NSCreate<CompletionListener>();
    CDAudioManager* m = manager();
    m->setBackgroundMusicCompletionListener(listener, sel("musicDone"));
    m->playBackgroundMusic(dir.file("jingle.wav"), false);
    // The end of the track is reported through the main run loop, so a plain sleep would not do.
    // The 5 s limit is generous for a 0.2 s file.
    EXPECT_TRUE(runMainLoopUntil([&] { return listener->calls == 1; }, 5));
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
}

TEST_F(AudioManager, DisablingStopsEffectsAndRewindsMusic) {
    CDAudioManager* m = manager();
    // With the buffer loaded, the refusal below can only come from the engine being disabled.
    ASSERT_TRUE(m->soundEngine()->loadBuffer(0, dir.file("effect.wav")));
    m->playBackgroundMusic(dir.file("music.wav"), true);
    NSThread::sleepForTimeInterval(0.2);
    m->setEnabled(false);
    EXPECT_FALSE(m->soundEngine()->enabled());
    EXPECT_EQ(m->soundEngine()->playSound(0, 0, 1, 0, 1, false), CDPlayRefused);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    // Disabling rewinds to the start, unlike resigning, which keeps the position.
    EXPECT_DOUBLE_EQ(musicTime(), 0.0);
    m->playBackgroundMusic(dir.file("music.wav"), true);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    m->setEnabled(true);
    // Enabling lifts the refusal; the test asks for the music again to get it playing.
    m->playBackgroundMusic(dir.file("music.wav"), true);
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
}

// A group hands its mute and enabled switches to its members, and those who leave keep the last
// state they were given.
TEST_F(AudioManager, InterruptTargetGroupPassesSwitchesOn) {
    CDAudioManager* m = manager();
    Ref<CDAudioInterruptTargetGroup> group = NSCreate<CDAudioInterruptTargetGroup>();
    group->addAudioInterruptTarget(m->soundEngine());
    group->addAudioInterruptTarget(m->audioSourceForChannel(1));
    group->addAudioInterruptTarget(NSCreate<NSObject>());  // not a target: ignored
    group->setMute(true);
    EXPECT_TRUE(m->soundEngine()->mute());
    EXPECT_TRUE(m->audioSourceForChannel(1)->mute());
    // A late member is brought into line on arrival.
    group->addAudioInterruptTarget(m->audioSourceForChannel(0));
    EXPECT_TRUE(m->backgroundMusic()->mute());
    // Having left, the engine misses both switches that follow: it stays muted and enabled, while
    // channel 0 is unmuted and disabled.
    group->removeAudioInterruptTarget(m->soundEngine());
    group->setMute(false);
    group->setEnabled(false);
    EXPECT_TRUE(m->soundEngine()->mute());
    EXPECT_TRUE(m->soundEngine()->enabled());
    EXPECT_FALSE(m->backgroundMusic()->mute());
    EXPECT_FALSE(m->backgroundMusic()->enabled());
}

TEST_F(AudioManager, CreatedAsynchronouslyOnceAndSharedWithTheMainThread) {
    std::atomic<int> announced{0};
    NSObject* token = NSNotificationCenter::defaultCenter()->addObserverForName(
        kCDN_AudioManagerInitialised, nullptr, [&](NSNotification*) { ++announced; });
    CDAudioManager::initAsynchronously(CDModeSoloAmbient);
    // The state changes before the call returns, even if creation is still going on. That is what
    // lets the second request see that one is under way.
    EXPECT_NE(CDAudioManager::sharedManagerState(), kAMStateUninitialised);
    CDAudioManager::initAsynchronously(CDModePlayback);  // already under way: nothing
    // Waits for the class lock if the queue is still creating it.
    CDAudioManager* m = CDAudioManager::sharedManager();
    ASSERT_TRUE(runMainLoopUntil([&] { return announced == 1; }, 10));
    EXPECT_EQ(CDAudioManager::sharedManager(), m);
    // The first request's mode wins; the later playback mode is dropped with its request.
    EXPECT_EQ(m->mode(), CDModeSoloAmbient);
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateInitialised);
    // Gives a second announcement time to arrive before the count is checked again.
    runMainLoopFor(0.1);
    EXPECT_EQ(announced, 1);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

}  // namespace
