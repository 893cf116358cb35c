/*
 * Puts the game's sound settings and music rules on top of the shared sound engine. Effects pass
 * straight through, while music is governed by disabled_, backgroundMusicPlaying_ and the in-game
 * switch, of which the first and last are kept in the storage. Fades and the return of music after
 * an interruption are only requested by their methods; tick carries them out, so it has to be
 * called every frame. The storage must be usable before Instance() is first called, because init
 * reads both switches from it.
 */
#include "GameEngineAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "CDAudioManager.h"
#include "GameEngineAudioStream.h"
#include "GameEngineDevice.h"
#include "GameEngineStorage.h"
#include "SimpleAudioEngine.h"

// Registers tick under its selector name so that it can be called by selector.
NS_IMPLEMENT_CLASS(GameEngineAudio, NSObject,
    cls.method("tick:", &GameEngineAudio::tick);
)

namespace {
const char* const kSoundDisabledKey = "soundDisabled";
const char* const kInGameMusicKey = "ingameBackgroundMusicEnabled_Test";

// Seconds after becoming active during which the music may be brought back.
constexpr float kResumeWindow = 5.0f;
// The resume rule is decided on every this-many-th tick of the window.
constexpr int kResumeTickInterval = 10;
// Volume change per tick, not per second: a fade from 0 to 1 takes about 100 ticks, some 1.7 s at
// 60 ticks a second.
constexpr double kFadeStep = 0.01;

SimpleAudioEngine* audio() { return SimpleAudioEngine::sharedEngine(); }
// Read at each use: the engine's start-up owns the store.
GameEngineStorage* audioStorage() { return GameEngineStorage::Instance(); }
}  // namespace

GameEngineAudio* GameEngineAudio::Instance() {
    static GameEngineAudio* shared = nullptr;
    if (!shared) shared = NSMake<GameEngineAudio>([](GameEngineAudio* a) { return a->init(); });
    return shared;
}

bool GameEngineAudio::init() {
    if (!super::init()) return false;
    isFading_ = false;
    audioStorage()->initValueForKey(kInGameMusicKey, 0);
    CDAudioManager::sharedManager()->setResignBehavior(CDResignStopAndResume, true);

    audioEffectFiles_ = {
        "click.wav",     "gravel1.wav",    "gravel2.wav",   "dg_plane22.wav", "belch06.wav",
        "dg_hit.wav",    "dg_rope.wav",    "timeslow.wav",  "timenormal.wav", "sp_flap2.wav",
        "sp_rock.wav",   "bite.wav",       "sp_fade3.wav",  "holdheight.mp3", "sp_appear.wav",
        "rustle.wav",    "stonebreak.mp3", "woom.wav",      "shot.mp3",
    };
    audioEffectPostFiles_.clear();
    backgroundMusicPlaying_ = false;
    bAudioEffectsPostloaded = false;
    bAudioEffectsPreloaded = false;
    timeResumeBackgroundMusic_ = -1.0f;
    resumeTries_ = 0;
    disabled_ = false;
    backgroundMusicInGameEnabled_ = false;

    // The setters are used, not the fields, because setDisabled also switches the sound engine
    // off. They run after the resets above, which would otherwise undo them.
    if (audioStorage()->getBoolValueForKey(kSoundDisabledKey)) setDisabled(true);
    if (audioStorage()->getBoolValueForKey(kInGameMusicKey)) setBackgroundMusicInGameEnabled(true);
    return true;
}

// --- effects ---------------------------------------------------------------------

void GameEngineAudio::preloadAllEffects() {
    if (bAudioEffectsPreloaded) return;
    for (const std::string& file : audioEffectFiles_) audio()->preloadEffect(file);
    bAudioEffectsPreloaded = true;
}

void GameEngineAudio::postloadEffects() {
    if (bAudioEffectsPostloaded) return;
    for (const std::string& file : audioEffectPostFiles_) audio()->preloadEffect(file);
    bAudioEffectsPostloaded = true;
}

ALuint GameEngineAudio::playEffect(const std::string& file) { return audio()->playEffect(file); }

// The second argument is the gain here but the pitch in the three-argument form below, so adding
// an argument to a call changes what the existing one means.
ALuint GameEngineAudio::playEffect(const std::string& file, float gain) {
    return audio()->playEffect(file, 1.0f, 0.0f, gain, false);
}

ALuint GameEngineAudio::playEffect(const std::string& file, float pitch, float gain) {
    return audio()->playEffect(file, pitch, 0.0f, gain, false);
}

ALuint GameEngineAudio::playEffect(const std::string& file, float pitch, float pan, float gain, bool loop) {
    return audio()->playEffect(file, pitch, pan, gain, loop);
}

void GameEngineAudio::stopEffect(ALuint sourceId) { audio()->stopEffect(sourceId); }

bool GameEngineAudio::isEffectFinished(ALuint sourceId) {
    // A refusal code, or an id whose source is gone, has no state to read.
    if (!alcGetCurrentContext() || !alIsSource(sourceId)) {
        alGetError();
        return true;
    }
    // Starting from AL_STOPPED makes a failed query count as finished. A paused source counts as
    // finished too, since only AL_PLAYING does not.
    ALint state = AL_STOPPED;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Reading the error clears it, so the next OpenAL check does not inherit it.
    alGetError();
    return state != AL_PLAYING;
}

GameEngineAudioStream* GameEngineAudio::getAudioStreamForEffect(const std::string& file) {
    return GameEngineAudioStream::streamWithFile(file);
}

// --- music -------------------------------------------------------------------------

void GameEngineAudio::playBackgroundMusic(const std::string& file, bool loop) {
    // A second track is not started over a running one.
    if (backgroundMusicPlaying_ || disabled_) return;
    // Records that music is wanted, not that it can be heard. It stays set when the system
    // silences the track, and tick compares it with the engine's real state to decide on resuming.
    backgroundMusicPlaying_ = true;
    audio()->playBackgroundMusic(file, loop);
}

void GameEngineAudio::stopBackgroundMusic(bool inGame) {
    // Callers pass true when the stop is due to a game starting; the player's switch then keeps
    // the music running. False stops it regardless.
    if (inGame && backgroundMusicInGameEnabled_) return;
    backgroundMusicPlaying_ = false;
    audio()->stopBackgroundMusic();
}

void GameEngineAudio::unloopBackgroundMusic() {
    // Zero further loops lets the current pass play to its end instead of cutting it off.
    NSSend(CDAudioManager::sharedManager()->backgroundMusic(), &CDLongAudioSource::setNumberOfLoops, 0);
}

void GameEngineAudio::setBackgroundMusicVolume(float volume) { audio()->setBackgroundMusicVolume(volume); }

float GameEngineAudio::backgroundMusicVolume() { return audio()->backgroundMusicVolume(); }

void GameEngineAudio::fadeBackgroundTo(float volume) {
    // A call during a running fade just replaces the target, and the fade goes on from the volume
    // reached.
    backgroundFadeDestination_ = volume;
    isFading_ = true;
}

// --- switches ------------------------------------------------------------------------

void GameEngineAudio::setDisabled(bool disabled) {
    disabled_ = disabled;
    audioStorage()->setValueForKey(kSoundDisabledKey, disabled);
    audio()->setEnabled(!disabled);
    // Cleared so that tick does not try to resume the music, and so that playBackgroundMusic
    // accepts a track once sound is enabled again. Enabling does not restart music by itself.
    if (disabled) backgroundMusicPlaying_ = false;
}

void GameEngineAudio::setBackgroundMusicInGameEnabled(bool enabled) {
    backgroundMusicInGameEnabled_ = enabled;
    audioStorage()->setValueForKey(kInGameMusicKey, enabled);
}

// --- frame and application life -----------------------------------------------------

void GameEngineAudio::applicationDidBecomeActive() {
    // A positive value means the window is open; tick counts it down and sets -1 to close it
    // early. Becoming active again restarts the full five seconds.
    timeResumeBackgroundMusic_ = kResumeWindow;
    resumeTries_ = 0;
}

void GameEngineAudio::tick(float dt) {
    if (isFading_) {
        const float v = audio()->backgroundMusicVolume();
        const float d = backgroundFadeDestination_;
        // One step in double, kept as float; the last step lands on the target.
        float n;
        if (v < d) {
            // From 0.995 toward 1 the step gives 1.005, which is cut to 1 and ends the fade.
            n = static_cast<float>(static_cast<double>(v) + kFadeStep);
            if (n >= d) {
                n = d;
                isFading_ = false;
            }
        } else {
            // A volume already equal to the target also comes here: one step down passes it, n is
            // set back to the target and the fade ends on its first tick.
            n = static_cast<float>(static_cast<double>(v) - kFadeStep);
            if (n <= d) {
                n = d;
                isFading_ = false;
            }
        }
        audio()->setBackgroundMusicVolume(n);
    }

    if (timeResumeBackgroundMusic_ > 0) {
        timeResumeBackgroundMusic_ -= dt;
        resumeTries_ += 1;
        // At 60 ticks a second this checks about six times a second. It leaves the whole method,
        // so work added below this block would be skipped on most ticks while the window is open.
        if (resumeTries_ % kResumeTickInterval != 0) return;
        // Resumes just music that should be playing but is silent; after setDisabled(true) or a
        // stop the flag is false and the window simply closes.
        if (backgroundMusicPlaying_ && !audio()->isBackgroundMusicPlaying() &&
            GameEngineDevice::Instance()->hasDeviceMultitasking()) {
            CDAudioManager* manager = CDAudioManager::sharedManager();
            manager->setMode(CDModeSoloAmbientUnlessOtherAudio);
            // Another application still plays: ask again on a later tick of the window.
            if (manager->isOtherAudioPlaying()) return;
            audio()->resumeBackgroundMusic();
        }
        // Reached on the first check that is not held up by other audio, whether or not anything
        // had to be resumed, so music that falls silent later is not restarted.
        timeResumeBackgroundMusic_ = -1.0f;
    }
}
