// The streaming player and the long-audio channel over it, on OpenAL Soft's
// null output (which plays in real time).
#include <gtest/gtest.h>

#include <filesystem>

#include "AVFoundation/AVAudioPlayer.h"
#include "AudioTestSupport.h"
#include "AudioToolbox/AudioSession.h"
#include "CDLongAudioSource.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSThread.h"
#include "TestPaths.h"

using namespace audiotest;

namespace {
// Tests the streaming player first and then the long-audio channel that owns one, in real time: a
// test starts playback, sleeps or pumps the main run loop, and compares positions within wide
// bounds. The player plays on a thread of its own and posts its end to the main run loop, so a
// finish callback arrives only while that loop runs. Interruption callbacks come directly from the
// simulated session call. The two event structs count callbacks; they are declared before the
// player or channel that points to them, so that they outlive it.
struct PlayerEvents : AVAudioPlayerDelegate {
    int finished = 0;
    bool lastSuccess = false;
    bool onMainThread = false;
    int begins = 0, ends = 0;
    void audioPlayerDidFinishPlaying(AVAudioPlayer*, bool successfully) override {
        ++finished;
        lastSuccess = successfully;
        onMainThread = NSThread::isMainThread();
    }
    void audioPlayerBeginInterruption(AVAudioPlayer*) override { ++begins; }
    void audioPlayerEndInterruption(AVAudioPlayer*) override { ++ends; }
};

// A change is counted when load() brings in a different file, not when it rewinds the present one.
struct ChannelEvents : CDLongAudioSourceDelegate {
    int finished = 0, changed = 0;
    void cdAudioSourceDidFinishPlaying(CDLongAudioSource*) override { ++finished; }
    void cdAudioSourceFileDidChange(CDLongAudioSource*) override { ++changed; }
};

// Gives an empty Ref when the player refuses the file; the reason goes to error if the caller
// passed one.
Ref<AVAudioPlayer> makePlayer(const std::string& path, std::string* error = nullptr) {
    return Ref<AVAudioPlayer>::adopt(
        NSMake<AVAudioPlayer>([&](AVAudioPlayer* p) { return p->initWithContentsOfURL(path, error); }));
}

// Offers a 3 s mono WAV, long enough not to end during the pause and seek tests, and a 0.2 s
// stereo Ogg that reaches its end quickly. There is no TearDown: players and channels belong to
// Refs in the test bodies and go with them.
class LongAudio : public testing::Test {
protected:
    void SetUp() override {
        AudioSessionResetSimulation();
        Tone tone;
        tone.seconds = 3.0;
        ASSERT_TRUE(writeTone(dir.file("music.wav"), tone));
        tone.seconds = 0.2;
        tone.channels = 2;
        tone.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        ASSERT_TRUE(writeTone(dir.file("jingle.ogg"), tone));
    }
    ScratchDir dir;
};

TEST_F(LongAudio, PlayerPausesStopsKeepingThePositionAndGoesOn) {
    Ref<AVAudioPlayer> player = makePlayer(dir.file("music.wav"));
    ASSERT_TRUE(player);
    EXPECT_NEAR(player->duration(), 3.0, 0.001);
    EXPECT_EQ(player->numberOfChannels(), 1u);
    EXPECT_FALSE(player->isPlaying());
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    NSThread::sleepForTimeInterval(0.3);
    // Loose bounds around the 0.3 s slept, since starting the output and waking the thread both
    // take time.
    const double t1 = player->currentTime();
    EXPECT_GT(t1, 0.1);
    EXPECT_LT(t1, 1.0);

    player->pause();
    EXPECT_FALSE(player->isPlaying());
    const double paused = player->currentTime();
    NSThread::sleepForTimeInterval(0.2);
    // Exact equality: while paused the position stands still, however long the wait.
    EXPECT_DOUBLE_EQ(player->currentTime(), paused);
    ASSERT_TRUE(player->play());
    NSThread::sleepForTimeInterval(0.2);
    EXPECT_GT(player->currentTime(), paused + 0.05);

    // stop() keeps the position, as pause() does; it does not rewind.
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    const double stopped = player->currentTime();
    EXPECT_GT(stopped, paused);
    NSThread::sleepForTimeInterval(0.1);
    EXPECT_DOUBLE_EQ(player->currentTime(), stopped);
    ASSERT_TRUE(player->play());
    NSThread::sleepForTimeInterval(0.1);
    EXPECT_GE(player->currentTime(), stopped);
    // The upper bound leaves room for a late wake-up after the 0.1 s sleep but would catch a jump
    // ahead.
    EXPECT_LT(player->currentTime(), stopped + 0.6);

    // Moving the position, playing and stopped.
    player->setCurrentTime(2.0);
    // The player goes on from the new position at once, so a little more than 2.0 may already have
    // been played.
    EXPECT_NEAR(player->currentTime(), 2.0, 0.1);
    EXPECT_TRUE(player->isPlaying());
    player->stop();
    player->setCurrentTime(0.5);
    // Stopped, nothing advances the position, so it must read back exactly.
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
}

TEST_F(LongAudio, PlayerLoopsAndReportsTheEndOnTheMainRunLoop) {
    PlayerEvents events;
    Ref<AVAudioPlayer> player = makePlayer(dir.file("jingle.ogg"));
    ASSERT_TRUE(player);
    player->setDelegate(&events);
    // The count is of repeats after the first pass, so 2 gives 3 * 0.2 = 0.6 s of sound, over well
    // within the 1 s sleep below.
    player->setNumberOfLoops(2);  // three passes of 0.2 s
    const double start = NSClock::monotonic();
    ASSERT_TRUE(player->play());
    // The end is posted, not called from the player's thread.
    NSThread::sleepForTimeInterval(1.0);
    // The playing state changes on the player's side without the run loop; only the callback has
    // to wait for it.
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(events.finished, 0);
    // Pumping the loop delivers the posted end, on the main thread.
    ASSERT_TRUE(runMainLoopUntil([&] { return events.finished == 1; }, 5));
    EXPECT_TRUE(events.lastSuccess);
    EXPECT_TRUE(events.onMainThread);
    // A natural end rewinds to 0, unlike stop(), which keeps the position.
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
    EXPECT_GT(NSClock::monotonic() - start, 0.5);

    // For ever, until the loops are taken away.
    player->setNumberOfLoops(-1);
    ASSERT_TRUE(player->play());
    // Longer than four passes of 0.2 s, and with the loop running, so an end posted by mistake
    // would be counted below.
    runMainLoopFor(0.9);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(events.finished, 1);
    // Taken up while playing: the pass under way becomes the last, and its end is reported.
    player->setNumberOfLoops(0);
    EXPECT_TRUE(runMainLoopUntil([&] { return events.finished == 2; }, 5));
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(LongAudio, PlayerKeepsTheVolumeAsSetAndRefusesWhatItCannotPlay) {
    Ref<AVAudioPlayer> player = makePlayer(dir.file("music.wav"));
    ASSERT_TRUE(player);
    EXPECT_FLOAT_EQ(player->volume(), 1.0f);
    // Values outside 0 to 1 are read back as they were set, not clamped.
    for (float v : {0.25f, 1.7f, -0.5f, 0.0f}) {
        player->setVolume(v);
        EXPECT_FLOAT_EQ(player->volume(), v);
    }
    std::string error;
    EXPECT_FALSE(makePlayer(dir.file("absent.wav"), &error));
    EXPECT_FALSE(error.empty());
    Tone tone;
    tone.channels = 3;
    // The file itself must be written properly, so that the refusal that follows is about its
    // three channels and not a missing file.
    ASSERT_TRUE(writeTone(dir.file("three.wav"), tone));
    EXPECT_FALSE(makePlayer(dir.file("three.wav")));
}

TEST_F(LongAudio, InterruptionPausesPlayersAndTellsTheirDelegates) {
    PlayerEvents events, idleEvents;
    Ref<AVAudioPlayer> player = makePlayer(dir.file("music.wav"));
    Ref<AVAudioPlayer> idle = makePlayer(dir.file("music.wav"));
    player->setDelegate(&events);
    idle->setDelegate(&idleEvents);
    ASSERT_TRUE(player->play());
    // The callbacks are checked right after the call with no run loop in between, so they are made
    // before it returns.
    AudioSessionSimulateInterruption(kAudioSessionBeginInterruption);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(events.begins, 1);
    AudioSessionSimulateInterruption(kAudioSessionEndInterruption);
    EXPECT_EQ(events.ends, 1);
    EXPECT_FALSE(player->isPlaying());  // the delegate decides
    // A player that was not playing is left out of both the beginning and the end of the
    // interruption.
    EXPECT_EQ(idleEvents.begins + idleEvents.ends, 0);
}

TEST_F(LongAudio, ChannelReloadsTheSameFileByRewinding) {
    ChannelEvents events;
    Ref<CDLongAudioSource> channel = NSCreate<CDLongAudioSource>();
    channel->setDelegate(&events);
    EXPECT_EQ(channel->state(), 0);
    EXPECT_FALSE(channel->isPlaying());
    channel->load(dir.file("music.wav"));
    EXPECT_EQ(channel->state(), 1);
    EXPECT_EQ(events.changed, 1);
    Ref<AVAudioPlayer> first = channel->audioSourcePlayer();  // kept, so that its address stays its own
    ASSERT_TRUE(first);
    channel->play();
    NSThread::sleepForTimeInterval(0.2);
    EXPECT_TRUE(channel->isPlaying());
    // The same path keeps the player: it is stopped and put back to 0, and the delegate hears of
    // no change.
    channel->load(dir.file("music.wav"));
    EXPECT_EQ(channel->audioSourcePlayer(), first);
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_DOUBLE_EQ(first->currentTime(), 0.0);
    EXPECT_EQ(events.changed, 1);
    channel->load(dir.file("jingle.ogg"));
    EXPECT_NE(channel->audioSourcePlayer(), first);
    EXPECT_EQ(channel->audioSourcePlayer()->url(), dir.file("jingle.ogg"));
    EXPECT_EQ(events.changed, 2);
    EXPECT_EQ(channel->audioSourceFilePath(), dir.file("jingle.ogg"));
    // The channel hears the end and tells its delegate.
    channel->play();
    // The end passes from the player through the run loop to the channel, and from there to the
    // channel's delegate.
    EXPECT_TRUE(runMainLoopUntil([&] { return events.finished == 1; }, 5));
}

TEST_F(LongAudio, ChannelOpensAFailedFileAgain) {
    Ref<CDLongAudioSource> channel = NSCreate<CDLongAudioSource>();
    const std::string later = dir.file("later.wav");
    channel->load(later);
    // The state moves to 1 even though the file is absent, so it does not tell whether there is a
    // player; the null pointer does.
    EXPECT_EQ(channel->state(), 1);
    EXPECT_EQ(channel->audioSourcePlayer(), nullptr);
    channel->play();
    EXPECT_FALSE(channel->isPlaying());
    std::filesystem::copy_file(dir.file("music.wav"), later);
    // The path is the same as before, but without a player there is nothing to rewind, so the file
    // is opened again.
    channel->load(later);
    ASSERT_NE(channel->audioSourcePlayer(), nullptr);
    channel->play();
    EXPECT_TRUE(channel->isPlaying());
}

TEST_F(LongAudio, ChannelMuteVolumeLoopsAndEnable) {
    Ref<CDLongAudioSource> channel = NSCreate<CDLongAudioSource>();
    // Volume and loops set before any file is loaded are held by the channel and handed to the
    // player that load() makes.
    channel->setVolume(0.4f);
    channel->setNumberOfLoops(-1);
    channel->load(dir.file("music.wav"));
    AVAudioPlayer* player = channel->audioSourcePlayer();
    EXPECT_FLOAT_EQ(player->volume(), 0.4f);
    EXPECT_EQ(player->numberOfLoops(), -1);
    channel->setMute(true);
    EXPECT_FLOAT_EQ(player->volume(), 0.0f);
    // While muted, the new volume is only remembered: the channel reports 0.8 and the player stays
    // at 0 until the mute is lifted.
    channel->setVolume(0.8f);
    EXPECT_FLOAT_EQ(player->volume(), 0.0f);
    EXPECT_FLOAT_EQ(channel->volume(), 0.8f);
    // A file loaded while muted stays silent, and keeps the loops.
    channel->load(dir.file("jingle.ogg"));
    // Loading another file replaces the player, so the old pointer must not be used any more and
    // is fetched again.
    player = channel->audioSourcePlayer();
    EXPECT_FLOAT_EQ(player->volume(), 0.0f);
    EXPECT_EQ(player->numberOfLoops(), -1);
    channel->setMute(false);
    EXPECT_FLOAT_EQ(player->volume(), 0.8f);

    channel->play();
    // Shorter than one pass, and looping besides, so the channel is still playing when it is
    // switched off.
    NSThread::sleepForTimeInterval(0.15);
    channel->setEnabled(false);  // pauses and rewinds
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
    channel->play();
    EXPECT_FALSE(channel->isPlaying());
    channel->resume();  // resume is not guarded by the switch
    EXPECT_TRUE(channel->isPlaying());
    channel->setEnabled(true);
    // resume() already has the channel playing, so it is stopped first; otherwise the last check
    // would not show that play() works again.
    channel->stop();
    channel->play();
    EXPECT_TRUE(channel->isPlaying());
}

TEST_F(LongAudio, ChannelResumesItsPlayerWhenTheInterruptionEnds) {
    Ref<CDLongAudioSource> channel = NSCreate<CDLongAudioSource>();
    channel->load(dir.file("music.wav"));
    channel->play();
    NSThread::sleepForTimeInterval(0.2);
    AudioSessionSimulateInterruption(kAudioSessionBeginInterruption);
    EXPECT_FALSE(channel->isPlaying());
    const double at = channel->audioSourcePlayer()->currentTime();
    AudioSessionSimulateInterruption(kAudioSessionEndInterruption);
    // The channel restarts its player by itself when the interruption ends, where a bare player
    // leaves that to its delegate.
    EXPECT_TRUE(channel->isPlaying());
    // Playback goes on from where it was cut off and not from the beginning.
    EXPECT_GE(channel->audioSourcePlayer()->currentTime(), at);
}

}  // namespace
