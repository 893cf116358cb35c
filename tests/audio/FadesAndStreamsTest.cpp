// Interpolation curves, property modifiers on real targets, and the
// engine's reserved-source streams.
#include <gtest/gtest.h>

#include <cmath>

#include "AudioTestSupport.h"
#include "AudioToolbox/AudioSession.h"
#include "CDAudioManager.h"
#include "CDLongAudioSourceFader.h"
#include "CDSoundEngineFader.h"
#include "CDSoundSourcePanner.h"
#include "CDSoundSourcePitchBender.h"
#include "GameEngineAudioStream.h"
#include "SimpleAudioEngine.h"
#include "TestPaths.h"

using namespace audiotest;

namespace {
// Checks fades from the bottom up, without scheduler or actions: first the bare curves as numbers,
// then modifiers moving real audio targets, then streams that keep a sound source for themselves.
// A modifier's modify(t) takes the fraction of the way, from 0 to 1, asks its interpolator for the
// value and writes it to the target, stopping the target at t = 1 when told to. The two helpers
// build such objects and adopt the new reference, so each lives as long as its Ref.
Ref<CDFloatInterpolator> curve(CDInterpolationType type, float start, float end) {
    return Ref<CDFloatInterpolator>::adopt(
        NSMake<CDFloatInterpolator>([&](CDFloatInterpolator* i) { return i->init(type, start, end); }));
}

// The target is taken as a plain NSObject, so a test can also hand a modifier a target of the
// wrong kind.
template <class M>
Ref<M> modifier(NSObject* target, CDInterpolationType type, float start, float end) {
    return Ref<M>::adopt(NSMake<M>([&](M* m) { return m->init(target, type, start, end); }));
}

class FadesAndStreams : public testing::Test {
protected:
    void SetUp() override {
        AudioSessionResetSimulation();
        CDAudioManager::configure(CDModeSoloAmbient);
        Tone tone;
        tone.seconds = 2.0;
        ASSERT_TRUE(writeTone(dir.file("loop.wav"), tone));
    }
    // Ends the shared engine, so that the next test configures and opens its own.
    void TearDown() override { SimpleAudioEngine::end(); }
    ScratchDir dir;
};

TEST(FloatInterpolator, CurvesFromStartToEnd) {
    struct Case {
        CDInterpolationType type;
        float start, end, t, expected;
    } cases[] = {
        {kIT_Linear, 0, 10, 0.25f, 2.5f},
        {kIT_Linear, 10, 0, 0.25f, 7.5f},
        {kIT_SCurve, 0, 1, 0.5f, 0.5f},
        {kIT_SCurve, 0, 1, 0.25f, 0.15625f},
        {kIT_Exponential, 0, 1, 0.0f, 0.0f},
        {kIT_Exponential, 0, 1, 0.5f, 1.0f / 32.0f - 0.001f},
        {kIT_Exponential, 1, 0, 0.5f, 1.0f / 32.0f},  // falling: 1 - (1 - 2^-5)
        {kIT_Exponential, 1, 0, 0.0f, 1.0f},
        {kIT_Exponential, 0, 1, 1.0f, 1.0f},  // exactly the end at t = 1
        {kIT_SCurve, 3, 7, 1.5f, 7.0f},
        {static_cast<CDInterpolationType>(5), 3, 7, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.start << "->" << c.end << " at " << c.t);
        EXPECT_FLOAT_EQ(curve(c.type, c.start, c.end)->interpolate(c.t), c.expected);
    }
    // Compared without the few units of rounding that EXPECT_FLOAT_EQ lets through: a finished
    // fade must land on its end value.
    EXPECT_EQ(curve(kIT_Exponential, 0, 1)->interpolate(1.0f), 1.0f);
}

TEST_F(FadesAndStreams, ModifiersDriveTheirTargetsAndStopThemAtTheEnd) {
    CDAudioManager* m = CDAudioManager::sharedManager();
    m->playBackgroundMusic(dir.file("loop.wav"), true);
    ASSERT_TRUE(m->isBackgroundMusicPlaying());
    auto fader = modifier<CDLongAudioSourceFader>(m->backgroundMusic(), kIT_Linear, 1.0f, 0.0f);
    fader->setStopTargetWhenComplete(true);
    EXPECT_EQ(fader->_allowableType(), CDLongAudioSource::staticClass());
    // No time passes here; 0.25 is the fraction of the fade, so the volume goes from 1.0 to 0.75.
    fader->modify(0.25f);
    EXPECT_FLOAT_EQ(m->backgroundMusic()->volume(), 0.75f);
    EXPECT_FLOAT_EQ(fader->_getTargetProperty(), 0.75f);
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(m->backgroundMusic()->volume(), 0.0f);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());  // paused

    // New ends reach the curve; the type too.
    auto engineFader = modifier<CDSoundEngineFader>(m->soundEngine(), kIT_Linear, 1.0f, 0.5f);
    // Replaces the 0.5 given at creation. Half way from 1.0 to 0.0 is 0.5, where the old end would
    // have given 0.75.
    engineFader->setEndValue(0.0f);
    engineFader->modify(0.5f);
    EXPECT_FLOAT_EQ(m->soundEngine()->masterGain(), 0.5f);
    engineFader->setInterpolationType(kIT_SCurve);
    EXPECT_EQ(engineFader->interpolator()->interpolationType(), kIT_SCurve);

    // A modifier given a target of another kind leaves it alone.
    auto wrong = modifier<CDSoundSourcePanner>(m->soundEngine(), kIT_Linear, 0.0f, 1.0f);
    wrong->modify(0.5f);
    // With a target it cannot use, the modifier reads the property as 0 instead of asking the
    // target.
    EXPECT_FLOAT_EQ(wrong->_getTargetProperty(), 0.0f);
    EXPECT_FLOAT_EQ(m->soundEngine()->masterGain(), 0.5f);
}

TEST_F(FadesAndStreams, StreamHoldsAReservedSourceAndNilStreamsDoNothing) {
    Ref<GameEngineAudioStream> stream = GameEngineAudioStream::streamWithFile(dir.file("loop.wav"));
    ASSERT_TRUE(stream);
    ASSERT_NE(stream->sndSource(), nullptr);
    stream->setLooping(true);
    stream->setGain(0.5f);
    stream->setPitch(1.5f);
    EXPECT_TRUE(stream->play());
    EXPECT_TRUE(stream->isPlaying());
    EXPECT_TRUE(stream->looping());
    EXPECT_FLOAT_EQ(stream->gain(), 0.5f);
    EXPECT_FLOAT_EQ(stream->pitch(), 1.5f);
    // Effects played meanwhile never take the stream's source.
    const ALuint reserved = stream->sndSource()->sourceId();
    // Forty plays of a 2 s sound in quick succession make the engine hand out source after source
    // while the stream is still playing.
    for (int i = 0; i < 40; ++i)
        EXPECT_NE(SimpleAudioEngine::sharedEngine()->playEffect(dir.file("loop.wav")), reserved);
    EXPECT_TRUE(stream->isPlaying());
    // The bender works on the source itself, and the stream reports the new pitch because it reads
    // it from that same source.
    auto bender = modifier<CDSoundSourcePitchBender>(stream->sndSource(), kIT_Linear, 1.5f, 0.5f);
    bender->setStopTargetWhenComplete(true);
    bender->modify(1.0f);
    EXPECT_FLOAT_EQ(stream->pitch(), 0.5f);
    EXPECT_FALSE(stream->isPlaying());

    // A file that cannot be loaded still gives a stream object, only without a source, so callers
    // must not take a non-null stream as proof of sound.
    Ref<GameEngineAudioStream> none = GameEngineAudioStream::streamWithFile(dir.file("missing.wav"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->sndSource(), nullptr);
    EXPECT_FALSE(none->play());
    EXPECT_FALSE(none->isPlaying());
    EXPECT_EQ(none->gain(), 0.0f);
    // Nothing to compare: the call has to return quietly although there is no source to set.
    none->setGain(1.0f);
}

}  // namespace
