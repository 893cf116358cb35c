// The simple facade: effects by file name with reused sound ids, music
// through the manager.
#include <gtest/gtest.h>

#include <filesystem>

#include "AudioTestSupport.h"
#include "AudioToolbox/AudioSession.h"
#include "CDAudioManager.h"
#include "CDBufferManager.h"
#include "CDSoundSource.h"
#include "CDUtilities.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSException.h"
#include "SimpleAudioEngine.h"
#include "TestPaths.h"

using namespace audiotest;

namespace {
// Drives the shared SimpleAudioEngine over real files and checks the result in the CDSoundEngine
// and CDAudioManager beneath it. SetUp writes four effects that differ in length and a music
// track, makes their directory the main bundle so that relative names resolve, and only then
// fetches the facade and its effects engine. Since a sound id does not tell which file it holds,
// fileIn works that out from the buffer's duration. TearDown ends the facade, so that the next
// test gets a new one, and puts back the bundle path, which the whole process shares.
class SimpleAudio : public testing::Test {
protected:
    void SetUp() override {
        AudioSessionResetSimulation();
        CDAudioManager::configure(CDModeSoloAmbientUnlessOtherAudio);
        // Saved before the ASSERTs below, because TearDown runs even when SetUp stops at one of
        // them, and it restores this path.
        previousBundle = NSBundle::mainBundle()->bundlePath();
        std::filesystem::create_directories(dir.file("sounds"));
        // Lengths tell the files apart once loaded.
        const char* names[] = {"a.wav", "b.wav", "c.wav", "d.wav"};
        for (int i = 0; i < 4; ++i) {
            Tone tone;
            tone.rate = 10000;
            tone.seconds = 0.1 * (i + 1);
            ASSERT_TRUE(writeTone(dir.file(names[i]), tone));
        }
        Tone music;
        music.seconds = 2.0;
        ASSERT_TRUE(writeTone(dir.file("sounds/music.wav"), music));
        NSBundle::setMainBundlePath(dir.path());
        audio = SimpleAudioEngine::sharedEngine();
        engine = CDAudioManager::sharedManager()->soundEngine();
    }
    void TearDown() override {
        SimpleAudioEngine::end();
        NSBundle::setMainBundlePath(previousBundle);
    }
    // Which of a to d a sound id holds, by its length; ' ' for none.
    char fileIn(int soundId) {
        // A duration of 0.3 s gives 0.3 * 10 + 0.5 = 3.5, cut to 3, and 'a' + 3 - 1 is 'c'. The
        // half rounds to the nearest tenth, and the engine's -1 for an empty id gives ' '.
        const float d = engine->bufferDurationInSeconds(soundId);
        return d < 0 ? ' ' : static_cast<char>('a' + static_cast<int>(d * 10 + 0.5f) - 1);
    }

    ScratchDir dir;
    std::string previousBundle;
    SimpleAudioEngine* audio = nullptr;
    CDSoundEngine* engine = nullptr;
};

// Unloading a then b stacks ids 0 and 1, so c takes 1, d takes 0, and the next load gets the
// unused id 2. The repeated unload must not stack 1 again: d would then take 1 as well and replace
// c.
TEST_F(SimpleAudio, FreedSoundIdsAreReusedLastInFirstOut) {
    audio->preloadEffect("a.wav");
    audio->preloadEffect("b.wav");
    audio->preloadEffect("a.wav");  // already loaded: no new id
    EXPECT_EQ(fileIn(0), 'a');
    EXPECT_EQ(fileIn(1), 'b');
    EXPECT_EQ(fileIn(2), ' ');
    audio->unloadEffect("a.wav");
    audio->unloadEffect("b.wav");
    audio->unloadEffect("b.wav");  // no longer loaded: nothing
    EXPECT_EQ(fileIn(0), ' ');
    EXPECT_EQ(fileIn(1), ' ');
    audio->preloadEffect("c.wav");
    EXPECT_EQ(fileIn(1), 'c');
    audio->preloadEffect("d.wav");
    EXPECT_EQ(fileIn(0), 'd');
    audio->preloadEffect("a.wav");
    EXPECT_EQ(fileIn(2), 'a');
}

TEST_F(SimpleAudio, MissingFileIsRefusedAndUsesNoId) {
    EXPECT_EQ(audio->playEffect("nowhere.wav"), CDPlayRefused);
    EXPECT_EQ(audio->playEffect("nowhere.wav"), CDPlayRefused);  // tried again, refused again
    EXPECT_EQ(audio->soundSourceForFile("nowhere.wav"), nullptr);
    audio->preloadEffect("b.wav");
    // Three failed attempts came first, yet the first good load still gets id 0: a failure leaves
    // no id used.
    EXPECT_EQ(fileIn(0), 'b');
    audio->preloadEffect("c.wav");
    EXPECT_EQ(fileIn(1), 'c');
    // The key is the path as given: another spelling of a file loads it again.
    audio->preloadEffect(dir.file("b.wav"));
    EXPECT_EQ(fileIn(2), 'b');
}

TEST_F(SimpleAudio, EffectsPlayOnGroupZeroAndStop) {
    const ALuint s = audio->playEffect("a.wav", true);
    ASSERT_NE(s, CDPlayRefused);
    ASSERT_NE(s, CDSourceUnavailable);
    ALint state = AL_INITIAL;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    audio->stopEffect(s);
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    audio->stopEffect(CDPlayRefused);  // a refusal code passed back is harmless

    const ALuint t = audio->playEffect("b.wav", 1.25f, 0.5f, 0.75f, false);
    ALfloat pitch = 0, gain = 0;
    alGetSourcef(t, AL_PITCH, &pitch);
    alGetSourcef(t, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(pitch, 1.25f);
    EXPECT_FLOAT_EQ(gain, 0.75f);

    Ref<CDSoundSource> source = audio->soundSourceForFile("c.wav");
    ASSERT_TRUE(source);
    EXPECT_EQ(fileIn(source->soundId()), 'c');

    audio->setEnabled(false);
    EXPECT_EQ(audio->playEffect("a.wav"), CDPlayRefused);
    audio->setEnabled(true);
    EXPECT_NE(audio->playEffect("a.wav"), CDPlayRefused);
}

TEST_F(SimpleAudio, VolumesAndMusicGoToTheManager) {
    CDAudioManager* m = CDAudioManager::sharedManager();
    audio->setEffectsVolume(0.3f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.3f);
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0.3f);
    audio->setBackgroundMusicVolume(0.6f);
    EXPECT_FLOAT_EQ(m->backgroundMusic()->volume(), 0.6f);
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.6f);

    audio->playBackgroundMusic("sounds/music.wav");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(m->backgroundMusic()->numberOfLoops(), -1);
    EXPECT_FLOAT_EQ(m->backgroundMusic()->audioSourcePlayer()->volume(), 0.6f);
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->setMute(true);
    EXPECT_TRUE(m->mute());
    EXPECT_FLOAT_EQ(m->backgroundMusic()->audioSourcePlayer()->volume(), 0.0f);
    audio->setMute(false);
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // True although the music has just been stopped, so this does not answer whether music is
    // playing now.
    EXPECT_TRUE(audio->willPlayBackgroundMusic());
}

TEST_F(SimpleAudio, IsOneSharedInstance) {
    EXPECT_EQ(SimpleAudioEngine::sharedEngine(), audio);
    try {
        // The constructor throws, so the language frees the memory and the delete never runs; it
        // matters only if a second instance does get made.
        delete new SimpleAudioEngine();
        ADD_FAILURE() << "a second facade was made";
    } catch (const NSException& e) {
        EXPECT_EQ(e.reason(), "Attempted to allocate a second instance of a singleton.");
    }
}

TEST_F(SimpleAudio, PathsResolveInTheBundle) {
    struct Case {
        std::string given, resolved;
    } cases[] = {
        {"a.wav", dir.file("a.wav")},
        {"sounds/music.wav", dir.file("sounds/music.wav")},
        {"/abs/elsewhere.wav", "/abs/elsewhere.wav"},
        {"not-here.wav", "not-here.wav"},
        {"", ""},
    };
    // Names found in the bundle come back with its path in front; an absolute path, a name not
    // found there and an empty string come back as given.
    for (const Case& c : cases) EXPECT_EQ(CDUtilities::fullPathFromRelativePath(c.given), c.resolved) << c.given;
}

// A facade still held after end() is inert: it neither reaches the freed
// effects engine nor clears the references of the facade made after it.
TEST_F(SimpleAudio, AFacadeHeldPastEndTouchesNothingFreed) {
    audio->preloadEffect("a.wav");
    // This reference keeps the old facade alive across end(), which gives up the shared one.
    Ref<SimpleAudioEngine> held(audio);
    SimpleAudioEngine::end();
    held->stopEffect(1);
    held->setEffectsVolume(0.5f);
    EXPECT_EQ(held->effectsVolume(), 0.0f);
    EXPECT_EQ(held->playEffect("a.wav"), CDPlayRefused);
    EXPECT_EQ(held->soundSourceForFile("a.wav"), nullptr);
    EXPECT_EQ(held->backgroundMusicVolume(), 0.0f);

    audio = SimpleAudioEngine::sharedEngine();
    engine = CDAudioManager::sharedManager()->soundEngine();
    // The rest means something only if these are two objects; the old one is still held, so its
    // memory cannot have been reused.
    ASSERT_NE(audio, held.get());
    held = nullptr;  // the old facade goes while the new one lives
    audio->setEffectsVolume(0.25f);
    // Had the old facade's destruction cleared what the new one refers to, this would read 0, as
    // it did on the inert facade above.
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0.25f);
    EXPECT_NE(audio->playEffect("b.wav"), CDPlayRefused);
}

}  // namespace
