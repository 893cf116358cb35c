// The synthesised sounds: every effect the game preloads, loops without a seam, files
// that read back as written.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "Synth.h"
#include "TestPaths.h"

using namespace birdtools;

// Measures generated audio by its own properties instead of comparing it with stored recordings.
// Effects come by name from synthesizeEffect and the tune from synthesizeSoundtrack; the tests
// then look at peak, length, the steps between neighbouring samples, or energy. Only the writing
// test goes to disk, where it encodes one effect in two formats and reopens each with libsndfile.
TEST(Synth, EveryEffectIsMadeTheSameEveryTimeAndLoudEnough) {
    EXPECT_EQ(effectNames().size(), 19u);
    EXPECT_EQ(effectNames().front(), "click.wav");
    EXPECT_EQ(effectNames().back(), "shot.mp3");
    for (const std::string& name : effectNames()) {
        SCOPED_TRACE(name);
        Sound a, b;
        ASSERT_TRUE(synthesizeEffect(name, a));
        ASSERT_TRUE(synthesizeEffect(name, b));
        EXPECT_EQ(a.samples, b.samples);
        float peak = 0;
        for (float v : a.samples) peak = std::max(peak, std::fabs(v));
        EXPECT_NEAR(peak, 0.8f, 1e-4);
        EXPECT_GT(a.seconds(), 0.04);
        EXPECT_LT(a.seconds(), 1.5);
        if (!a.loops) {  // no click at the end
            EXPECT_LT(std::fabs(a.samples.back()), 0.01f);
        }
    }
    Sound none;
    EXPECT_FALSE(synthesizeEffect("nothing.wav", none));
}

TEST(Synth, LoopingSoundsRunFromTheirLastSampleIntoTheirFirst) {
    Sound engine, hold;
    ASSERT_TRUE(synthesizeEffect("dg_plane22.wav", engine));
    ASSERT_TRUE(synthesizeEffect("holdheight.mp3", hold));
    for (const Sound* s : {&engine, &hold}) {
        ASSERT_TRUE(s->loops);
        float largest = 0;
        for (size_t i = 1; i < s->samples.size(); ++i)
            largest = std::max(largest, std::fabs(s->samples[i] - s->samples[i - 1]));
        // The jump from the last sample back to the first is treated as one more step, so it may
        // not exceed the largest step found inside the sound; a bigger one could be heard as a
        // click on each pass.
        EXPECT_LE(std::fabs(s->samples.front() - s->samples.back()), largest);
    }
}

TEST(Synth, WritesPcmWavAndMp3ThatReadBack) {
    ScratchDir dir;
    Sound s;
    ASSERT_TRUE(synthesizeEffect("bite.wav", s));
    std::string error;
    for (const char* name : {"bite.wav", "bite.mp3"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeSound(dir.file(name), s, &error)) << error;
        SF_INFO info{};
        SNDFILE* f = sf_open(dir.file(name).c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.samplerate, s.rate);
        // The tolerance is 0.06 seconds' worth of frames, because MP3 encoding works in fixed-size
        // blocks and can pad the sound.
        EXPECT_NEAR(double(info.frames), double(s.samples.size()), s.rate * 0.06);
        if (std::string(name).ends_with(".wav")) {
            EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
            std::vector<short> back(s.samples.size());
            EXPECT_EQ(sf_read_short(f, back.data(), sf_count_t(back.size())), sf_count_t(back.size()));
            // Full scale is 32767, so a sample of 0.8 would be stored as 26214, rounded from
            // 26213.6.
            EXPECT_EQ(back[100], short(std::lround(s.samples[100] * 32767.0f)));
        }
        sf_close(f);
    }
    EXPECT_FALSE(writeSound(dir.file("no/such/folder/x.wav"), s, &error));
}

TEST(Synth, TheTuneLastsAboutAMinuteAndLoops) {
    Sound tune = synthesizeSoundtrack();
    EXPECT_NEAR(tune.seconds(), 57.6, 0.01);
    EXPECT_TRUE(tune.loops);
    float largest = 0;
    double energy = 0;
    for (size_t i = 1; i < tune.samples.size(); ++i) {
        largest = std::max(largest, std::fabs(tune.samples[i] - tune.samples[i - 1]));
        energy += tune.samples[i] * tune.samples[i];
    }
    EXPECT_LE(std::fabs(tune.samples.front() - tune.samples.back()), largest);
    // This is the root mean square, which a few isolated peaks in a quiet tune would hardly raise.
    EXPECT_GT(std::sqrt(energy / tune.samples.size()), 0.08);  // music, not near silence
}
