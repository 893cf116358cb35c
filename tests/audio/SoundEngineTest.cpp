// The effects engine on OpenAL Soft's null output.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>
#include <thread>

#include "AudioTestSupport.h"
#include "CDBufferLoadRequest.h"
#include "CDSoundEngine.h"
#include "CDSoundSource.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "TestPaths.h"

using namespace audiotest;

namespace {
// Runs a CDSoundEngine and compares what it reports with the state OpenAL holds for the same
// source ids. The fixture writes a tone of two seconds and one of a tenth, makes a new engine for
// each of its tests and loads the long tone as sound 0. Plays pick sources in turn within a group,
// and a play that fails answers with one of two codes: CDPlayRefused when the sound, the group or
// the engine does not permit it, CDSourceUnavailable when no source can be had. The tests of
// CDSoundSource and of asynchronous loading build on the same calls.
ALint stateOf(ALuint source) {
    // A query on an unknown source writes nothing and raises an AL error, so such a source reads
    // as AL_INITIAL, which is neither of the states the tests expect.
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

ALuint bufferOf(ALuint source) {
    ALint buffer = 0;
    alGetSourcei(source, AL_BUFFER, &buffer);
    return static_cast<ALuint>(buffer);
}

// The members are destroyed in reverse order: the engine goes first, then the directory holding
// its files.
class SoundEngine : public testing::Test {
protected:
    void SetUp() override {
        Tone tone;
        tone.seconds = 2.0;
        ASSERT_TRUE(writeTone(dir.file("long.wav"), tone));
        tone.seconds = 0.1;
        tone.frequency = 880;
        ASSERT_TRUE(writeTone(dir.file("short.wav"), tone));
        engine = Ref<CDSoundEngine>::adopt(NSMake<CDSoundEngine>([](CDSoundEngine* e) { return e->init(); }));
        ASSERT_TRUE(engine);
        ASSERT_TRUE(engine->functioning());
        ASSERT_TRUE(engine->loadBuffer(0, dir.file("long.wav")));
    }
    // Looping keeps a source busy until something stops it, so the pool fills predictably whatever
    // the machine's speed.
    ALuint playLooping(int group = 0) { return engine->playSound(0, group, 1.0f, 0.0f, 1.0f, true); }

    ScratchDir dir;
    Ref<CDSoundEngine> engine;
};

TEST_F(SoundEngine, StartsWithAFullPoolInOneGroupAndAWorkingGainTest) {
    EXPECT_EQ(engine->sourceTotal(), 32);
    EXPECT_EQ(engine->sourceGroupTotal(), 1);
    EXPECT_EQ(engine->bufferTotal(), 64);
    EXPECT_TRUE(engine->getGainWorks());
    EXPECT_EQ(engine->openALContext(), alcGetCurrentContext());
    EXPECT_TRUE(engine->enabled());
    EXPECT_FALSE(engine->mute());
}

// With every source playing, the group interrupts its own: the round robin has come back to its
// start, so play 33 gets ids[0] and the next play ids[1].
TEST_F(SoundEngine, TheThirtyThirdPlayTakesTheFirstSource) {
    std::vector<ALuint> ids;
    for (int i = 0; i < 33; ++i) ids.push_back(playLooping());
    const std::set<ALuint> distinct(ids.begin(), ids.begin() + 32);
    EXPECT_EQ(distinct.size(), 32u);
    EXPECT_EQ(distinct.count(CDSourceUnavailable) + distinct.count(CDPlayRefused), 0u);
    EXPECT_EQ(ids[32], ids[0]);
    EXPECT_EQ(stateOf(ids[0]), AL_PLAYING);
    // The sound played is the one named, with the pan as the x position.
    ASSERT_TRUE(engine->loadBuffer(1, dir.file("short.wav")));
    const ALuint s = engine->playSound(1, 0, 1.5f, -0.5f, 0.25f, false);
    EXPECT_EQ(s, ids[1]);
    EXPECT_EQ(bufferOf(s), engine->bufferRecord(1).bufferId);
    ALfloat pos[3] = {9, 9, 9}, pitch = 0, gain = 0;
    alGetSourcefv(s, AL_POSITION, pos);
    alGetSourcef(s, AL_PITCH, &pitch);
    alGetSourcef(s, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(pos[0], -0.5f);
    EXPECT_FLOAT_EQ(pitch, 1.5f);
    EXPECT_FLOAT_EQ(gain, 0.25f);
}

TEST_F(SoundEngine, NonInterruptibleGroupRefusesWhenEverySourcePlays) {
    ASSERT_TRUE(engine->defineSourceGroups(std::vector<int>{4, 28}));
    engine->setSourceGroupNonInterruptible(0, true);
    std::vector<ALuint> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(playLooping());
    EXPECT_EQ(std::set<ALuint>(ids.begin(), ids.end()).size(), 4u);
    const int start = engine->_sourceGroupStartIndex(0);
    EXPECT_EQ(playLooping(), CDSourceUnavailable);
    // A play that finds no source leaves the group's start index where it was, so later searches
    // begin at the same source.
    EXPECT_EQ(engine->_sourceGroupStartIndex(0), start);
    EXPECT_EQ(stateOf(ids[0]), AL_PLAYING);
    // A source that stops is free again.
    engine->stopSound(ids[2]);
    // The search does not give up at the next source in turn; it passes the busy ones and finds
    // the single free one.
    EXPECT_EQ(playLooping(), ids[2]);
    // The other group is untouched by all this.
    EXPECT_NE(playLooping(1), CDSourceUnavailable);
}

// Sizes are granted in order from the 32 sources: 20, then 12 of the 20 asked for, then 0 for the
// last two, the negative size included. An empty group still counts in the total.
TEST_F(SoundEngine, GroupSizesBeyondThePoolAreClamped) {
    ASSERT_TRUE(engine->defineSourceGroups(std::vector<int>{20, 20, 5, -3}));
    EXPECT_EQ(engine->sourceGroupTotal(), 4);
    // Group 1 holds what was left: 12 sources, so its 13th play wraps.
    std::vector<ALuint> ids;
    for (int i = 0; i < 13; ++i) ids.push_back(playLooping(1));
    EXPECT_EQ(std::set<ALuint>(ids.begin(), ids.begin() + 12).size(), 12u);
    EXPECT_EQ(ids[12], ids[0]);
    // Groups 2 and 3 got nothing; a group id out of range has nothing either.
    EXPECT_EQ(playLooping(2), CDSourceUnavailable);
    EXPECT_EQ(playLooping(3), CDSourceUnavailable);
    EXPECT_EQ(playLooping(4), CDSourceUnavailable);
    EXPECT_EQ(playLooping(-1), CDSourceUnavailable);
    // Group 0's sources and group 1's do not overlap.
    std::set<ALuint> zero;
    for (int i = 0; i < 20; ++i) zero.insert(playLooping(0));
    for (ALuint id : ids) EXPECT_EQ(zero.count(id), 0u);
}

TEST_F(SoundEngine, BufferTableGrowsInStepsOfSixteen) {
    // The table starts at 64 and grows to the first multiple of 16 above the id: for 200 that is
    // (200 / 16 + 1) * 16 = 208, while 63 still fits in 64.
    struct Case {
        int soundId;
        int total;
    } cases[] = {{63, 64}, {64, 80}, {79, 80}, {80, 96}, {200, 208}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soundId);
        auto fresh = Ref<CDSoundEngine>::adopt(NSMake<CDSoundEngine>([](CDSoundEngine* e) { return e->init(); }));
        engine = nullptr;  // one engine at a time
        EXPECT_TRUE(fresh->loadBuffer(c.soundId, dir.file("short.wav")));
        EXPECT_EQ(fresh->bufferTotal(), c.total);
        EXPECT_TRUE(fresh->validateBufferId(c.soundId));
        EXPECT_NE(fresh->playSound(c.soundId, 0, 1, 0, 1, false), CDPlayRefused);
    }
}

TEST_F(SoundEngine, FailedAndInvalidSoundsAreRefused) {
    {
        // Named, missing or damaged as it is.
        std::ofstream(dir.file("garbage.wav"), std::ios::binary) << "RIFF but nothing a sound is made of";
        NSLogCapture log;
        EXPECT_FALSE(engine->loadBuffer(4, dir.file("garbage.wav")));
        EXPECT_EQ(engine->bufferRecord(4).bufferState, CD_BS_FAILED);
        EXPECT_FALSE(engine->loadBuffer(3, dir.file("missing.wav")));
        EXPECT_EQ(log.lines(), (std::vector<std::string>{
                                   "CDSoundEngine: the sound " + dir.file("garbage.wav") + " is damaged: it cannot be decoded",
                                   "CDSoundEngine: the sound " + dir.file("missing.wav") + " is missing"}));
    }
    EXPECT_EQ(engine->bufferRecord(3).bufferState, CD_BS_FAILED);
    // The ids are one that failed to load, one never loaded, a negative one, the first past the
    // table of 64, and one far beyond. The queries answer -1, which no loaded sound can give.
    for (int id : {3, 5, -1, 64, 1000}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(engine->playSound(id, 0, 1, 0, 1, false), CDPlayRefused);
        EXPECT_FALSE(engine->validateBufferId(id));
        EXPECT_EQ(engine->bufferDurationInSeconds(id), -1.0f);
        EXPECT_EQ(engine->bufferSizeInBytes(id), -1);
        EXPECT_EQ(engine->bufferFrequencyInHertz(id), -1);
    }
    EXPECT_EQ(engine->soundSourceForSound(1000, 0), nullptr);
    EXPECT_EQ(engine->soundSourceForSound(-1, 0), nullptr);
    EXPECT_FALSE(engine->unloadBuffer(64));
    EXPECT_FALSE(engine->loadBuffer(-1, dir.file("short.wav")));
    // A failed record recovers with a good load.
    EXPECT_TRUE(engine->loadBuffer(3, dir.file("short.wav")));
    EXPECT_NE(engine->playSound(3, 0, 1, 0, 1, false), CDPlayRefused);
}

TEST_F(SoundEngine, BufferQueriesDescribeTheLoadedData) {
    static const int16_t stereo[] = {0, 0, 100, -100, 200, -200, 300, -300};
    ASSERT_TRUE(engine->loadBufferFromData(2, stereo, AL_FORMAT_STEREO16, sizeof stereo, 8));
    EXPECT_EQ(engine->bufferSizeInBytes(2), 16);
    EXPECT_EQ(engine->bufferFrequencyInHertz(2), 8);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(2), 0.5f);  // 4 frames at 8 Hz
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 2.0f);
    // Data OpenAL rejects (not a whole frame) fails and is recorded.
    EXPECT_FALSE(engine->loadBufferFromData(4, stereo, AL_FORMAT_STEREO16, 3, 8));
    EXPECT_NE(engine->lastErrorCode(), AL_NO_ERROR);
    EXPECT_EQ(engine->playSound(4, 0, 1, 0, 1, false), CDPlayRefused);
    EXPECT_FALSE(engine->loadBufferFromData(5, nullptr, AL_FORMAT_MONO16, 0, 8));
}

// OpenAL refuses to delete a buffer that a source still uses, so unloading has to stop the source
// and detach the buffer, read back here as 0, before the buffer can go.
TEST_F(SoundEngine, UnloadingAPlayingSoundStopsItsSourceAndFreesTheId) {
    const ALuint s = playLooping();
    ASSERT_EQ(stateOf(s), AL_PLAYING);
    EXPECT_TRUE(engine->unloadBuffer(0));
    EXPECT_EQ(stateOf(s), AL_STOPPED);
    EXPECT_EQ(bufferOf(s), 0u);
    EXPECT_FALSE(engine->validateBufferId(0));
    EXPECT_EQ(playLooping(), CDPlayRefused);
    ASSERT_TRUE(engine->loadBuffer(0, dir.file("short.wav")));
    EXPECT_NE(playLooping(), CDPlayRefused);
}

// Two values are followed: the listener's gain, which is what sounds, and the engine's own master
// gain. While muted the first stays 0 and a new gain goes to the second only, so unmuting brings
// 0.25, not the 0.5 in force before.
TEST_F(SoundEngine, MuteKeepsTheMasterGainSetMeanwhile) {
    auto listenerGain = [] {
        ALfloat g = -1;
        alGetListenerf(AL_GAIN, &g);
        return g;
    };
    engine->setMasterGain(0.5f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engine->setMute(true);
    EXPECT_TRUE(engine->mute());
    EXPECT_FLOAT_EQ(listenerGain(), 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engine->setMasterGain(0.25f);
    EXPECT_FLOAT_EQ(listenerGain(), 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.25f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(listenerGain(), 0.25f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.25f);
}

TEST_F(SoundEngine, DisabledEngineAndRefusingGroupsRefusePlays) {
    const ALuint s = playLooping();
    engine->setEnabled(false);
    EXPECT_EQ(stateOf(s), AL_STOPPED);
    EXPECT_EQ(playLooping(), CDPlayRefused);
    engine->setEnabled(true);
    const ALuint t = playLooping();
    ASSERT_NE(t, CDPlayRefused);
    engine->setSourceGroupEnabled(0, true);  // sets the refusing flag and stops the group
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_EQ(stateOf(t), AL_STOPPED);
    EXPECT_EQ(playLooping(), CDPlayRefused);
    engine->setSourceGroupEnabled(0, false);
    EXPECT_NE(playLooping(), CDPlayRefused);
    // A group that does not exist answers false, the same as one that accepts plays.
    EXPECT_FALSE(engine->sourceGroupEnabled(7));
}

TEST_F(SoundEngine, ReservedSourceIsLockedOutOfTheRoundRobin) {
    ASSERT_TRUE(engine->defineSourceGroups(std::vector<int>{2, 30}));
    ALuint reservedId;
    {
        // The pool outlives the references declared after it and drains at the closing brace, so
        // any autoreleased reference to a source is dropped by then too, and its lock ends before
        // the plays that follow.
        NSAutoreleasePool pool;
        Ref<CDSoundSource> source = engine->soundSourceForSound(0, 0);
        ASSERT_TRUE(source);
        reservedId = source->sourceId();
        EXPECT_EQ(source->soundId(), 0);
        EXPECT_FLOAT_EQ(source->durationInSeconds(), 2.0f);
        EXPECT_FLOAT_EQ(source->gain(), 1.0f);
        EXPECT_FALSE(source->looping());
        // Plays of the group only take the other source.
        for (int i = 0; i < 3; ++i) EXPECT_NE(playLooping(), reservedId);
        EXPECT_TRUE(source->play());
        EXPECT_TRUE(source->isPlaying());
        // Mute holds the gain at 0 and remembers what is set meanwhile.
        source->setGain(0.3f);
        source->setMute(true);
        ALfloat g = -1;
        alGetSourcef(reservedId, AL_GAIN, &g);
        EXPECT_FLOAT_EQ(g, 0.0f);
        source->setGain(0.6f);
        EXPECT_FLOAT_EQ(source->gain(), 0.6f);
        source->setMute(false);
        alGetSourcef(reservedId, AL_GAIN, &g);
        EXPECT_FLOAT_EQ(g, 0.6f);
        source->setPan(0.75f);
        EXPECT_FLOAT_EQ(source->pan(), 0.75f);
        // A disabled source does not play.
        source->setEnabled(false);
        EXPECT_FALSE(source->isPlaying());
        EXPECT_FALSE(source->play());
        // A second reservation takes the last free source; a third finds none.
        Ref<CDSoundSource> second = engine->soundSourceForSound(0, 0);
        // The source it got was still looping from the plays above: playing does not protect a
        // source from being reserved, a reservation does.
        ASSERT_TRUE(second);
        EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
        // With both sources locked, a play finds none even though the group may interrupt its own
        // sounds.
        EXPECT_EQ(playLooping(), CDSourceUnavailable);
    }
    // Released: both sources take plays again.
    std::set<ALuint> ids;
    for (int i = 0; i < 2; ++i) ids.insert(playLooping());
    EXPECT_EQ(ids.count(reservedId), 1u);
}

TEST_F(SoundEngine, QueriesOfUnknownSourcesAnswerStopped) {
    // A refusal code or a stale id is no source at all: it is not playing.
    Ref<CDSoundSource> ghost = Ref<CDSoundSource>::adopt(new CDSoundSource());
    ghost->init(CDPlayRefused, 99, engine);
    EXPECT_FALSE(ghost->isPlaying());
    EXPECT_NE(ghost->lastError(), AL_NO_ERROR);
    EXPECT_FALSE(ghost->play());
    engine->stopSound(CDSourceUnavailable);  // ignored
    // Also shows that the failed calls on ghost read off the errors they raised; one left behind
    // would appear here.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Source ids belong to a context, so the next engine can hand out the same number. A source that
// still acted on its id would stop a sound of an engine it has nothing to do with.
TEST_F(SoundEngine, SourceOutlivingItsEngineIsCutLoose) {
    Ref<CDSoundSource> source;
    ALuint id;
    {
        NSAutoreleasePool pool;
        source = engine->soundSourceForSound(0, 0);
        ASSERT_TRUE(source);
        id = source->sourceId();
    }
    engine = nullptr;
    // A new engine's pool has a source of the same id.
    auto next = Ref<CDSoundEngine>::adopt(NSMake<CDSoundEngine>([](CDSoundEngine* e) { return e->init(); }));
    ASSERT_TRUE(next->loadBuffer(0, dir.file("long.wav")));
    ALuint playing = CDSourceUnavailable;
    for (int i = 0; i < 32 && playing != id; ++i) playing = next->playSound(0, 0, 1, 0, 1, true);
    ASSERT_EQ(playing, id);
    EXPECT_FALSE(source->stop());
    EXPECT_EQ(source->lastError(), AL_INVALID_OPERATION);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(stateOf(id), AL_PLAYING);
    source = nullptr;  // releasing it touches neither engine
}

// A missing context gives CDSourceUnavailable, not CDPlayRefused, and one notification for the
// failed play; plays work again as soon as the engine's context is current.
TEST_F(SoundEngine, PlayWithoutContextPostsBadContext) {
    int posts = 0;
    NSObject* token = NSNotificationCenter::defaultCenter()->addObserverForName(
        kCDN_BadAlContext, nullptr, [&](NSNotification*) { ++posts; });
    alcMakeContextCurrent(nullptr);
    EXPECT_EQ(playLooping(), CDSourceUnavailable);
    EXPECT_EQ(posts, 1);
    alcMakeContextCurrent(engine->openALContext());
    EXPECT_NE(playLooping(), CDSourceUnavailable);
    EXPECT_EQ(posts, 1);
    // The observer refers to the local posts, so it must be removed before the test returns.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

// The batch mixes a normal load, one that fails and one whose id needs the table to grow from 64
// to 80. Completion is announced once for the batch, and the failed file neither holds it up nor
// keeps the progress below 1.
TEST_F(SoundEngine, AsynchronousLoadsReportProgressAndCompletion) {
    std::atomic<int> completions{0};
    NSObject* token = NSNotificationCenter::defaultCenter()->addObserverForName(
        kCDN_AsynchLoadComplete, nullptr, [&](NSNotification*) { ++completions; });
    std::vector<Ref<CDBufferLoadRequest>> requests = {
        CDBufferLoadRequest::request(10, dir.file("short.wav")),
        CDBufferLoadRequest::request(11, dir.file("missing.wav")),
        CDBufferLoadRequest::request(70, dir.file("long.wav")),
    };
    engine->loadBuffersAsynchronously(requests);
    // Plays on this thread meanwhile stay sound while the table grows.
    for (int i = 0; i < 200 && completions == 0; ++i) playLooping();
    // The completion may need the main loop to be delivered, so the loop above is bounded and the
    // waiting happens here.
    ASSERT_TRUE(runMainLoopUntil([&] { return completions == 1; }, 10));
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_TRUE(engine->validateBufferId(10));
    EXPECT_FALSE(engine->validateBufferId(11));
    EXPECT_TRUE(engine->validateBufferId(70));
    EXPECT_EQ(engine->bufferTotal(), 80);

    // An empty list completes at once with the progress at 1.
    engine->setAsynchLoadProgress(0.5f);
    engine->loadBuffersAsynchronously({});
    ASSERT_TRUE(runMainLoopUntil([&] { return completions == 2; }, 10));
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

// The driver is chosen once per process, so the check runs in a child; the threadsafe style starts
// the test program again instead of only forking a process that may already have OpenAL loaded.
// The child reports through its exit code, 0 when every condition held. The inner block ends
// before std::exit, which would not run the destructors of its locals.
TEST(SoundEngineWithoutDevice, RefusesEveryPlay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process, so that OpenAL Soft reads the driver choice anew.
    EXPECT_EXIT(
        {
            useOpenALDriver("no-such-driver");
            bool ok;
            {
                NSAutoreleasePool pool;
                ScratchDir dir;
                Tone tone;
                writeTone(dir.file("t.wav"), tone);
                auto engine =
                    Ref<CDSoundEngine>::adopt(NSMake<CDSoundEngine>([](CDSoundEngine* e) { return e->init(); }));
                ok = engine && !engine->functioning() && !engine->loadBuffer(0, dir.file("t.wav")) &&
                     engine->playSound(0, 0, 1, 0, 1, false) == CDPlayRefused &&
                     engine->soundSourceForSound(0, 0) == nullptr && engine->sourceTotal() == 0;
            }
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
