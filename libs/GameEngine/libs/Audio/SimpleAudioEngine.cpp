/*
 * Plays effects and music named by file path through one set of shared audio objects. An effect
 * path goes to the buffer manager, which answers a buffer number, and the effects engine plays
 * that number; music calls go to the audio manager. The pointers to these objects live at file
 * scope, not in the instance: init() fills them and end() empties them. The instance itself holds
 * just the mute and enabled flags. Effect and music calls need sharedEngine() to have run first.
 */
#include "SimpleAudioEngine.h"

#include "CDAudioManager.h"
#include "CDBufferManager.h"
#include "CDConfig.h"
#include "CDSoundEngine.h"
#include "Foundation/NSException.h"

NS_IMPLEMENT_CLASS(SimpleAudioEngine, NSObject)

namespace {
// Shared by every operation: the manager, its effects engine, the buffer
// manager (owned) and the instance.
CDAudioManager* am = nullptr;
CDSoundEngine* soundEngine = nullptr;
CDBufferManager* bufferManager = nullptr;
SimpleAudioEngine* sharedEngine_ = nullptr;
}  // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    std::lock_guard g(staticClass()->lock());
    // The constructor runs inside this call, takes the same class lock again and asserts that
    // sharedEngine_ is still null. So the lock has to admit the same thread twice, and the pointer
    // may be set only after construction.
    if (!sharedEngine_) sharedEngine_ = NSMake<SimpleAudioEngine>([](SimpleAudioEngine* e) { return e->init(); });
    return sharedEngine_;
}

void SimpleAudioEngine::end() {
    std::lock_guard g(staticClass()->lock());
    // The manager takes its effects engine with it: no reference to either
    // may outlive this, or a facade still held elsewhere reaches freed memory.
    am = nullptr;
    soundEngine = nullptr;
    CDAudioManager::end();
    NSRelease(bufferManager);
    bufferManager = nullptr;
    // The shared pointer is cleared before the release, so the destructor finds it null and goes
    // on to clear the file-scope pointers, and a later sharedEngine() call builds a new instance.
    SimpleAudioEngine* instance = sharedEngine_;
    sharedEngine_ = nullptr;
    NSRelease(instance);
}

SimpleAudioEngine::SimpleAudioEngine() {
    std::lock_guard g(staticClass()->lock());
    NSAssert(sharedEngine_ == nullptr, "Attempted to allocate a second instance of a singleton.");
}

SimpleAudioEngine::~SimpleAudioEngine() {
    // A facade outliving end() must not clear the references of its successor.
    if (sharedEngine_ && sharedEngine_ != this) return;
    am = nullptr;
    soundEngine = nullptr;
    bufferManager = nullptr;
}

bool SimpleAudioEngine::init() {
    if (!super::init()) return false;
    // The order matters: the effects engine comes from the manager, and the buffer manager is
    // built on the effects engine.
    am = CDAudioManager::sharedManager();
    soundEngine = am->soundEngine();
    bufferManager = NSMake<CDBufferManager>([](CDBufferManager* b) { return b->initWithEngine(soundEngine); });
    mute_ = false;
    enabled_ = true;
    return true;
}

void SimpleAudioEngine::preloadEffect(const std::string& filePath) {
    NSSend(bufferManager, &CDBufferManager::bufferForFile, filePath, true);
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath) {
    NSSend(bufferManager, &CDBufferManager::releaseBufferForFile, filePath);
}

ALuint SimpleAudioEngine::playEffect(const std::string& filePath) {
    return playEffect(filePath, 1.0f, 0.0f, 1.0f, false);
}

ALuint SimpleAudioEngine::playEffect(const std::string& filePath, bool loop) {
    return playEffect(filePath, 1.0f, 0.0f, 1.0f, loop);
}

ALuint SimpleAudioEngine::playEffect(const std::string& filePath, float pitch, float pan, float gain, bool loop) {
    // CDPlayRefused covers two cases here: the shared objects are gone, or the file gave no
    // buffer. Other results come from playSound itself.
    if (!bufferManager || !soundEngine) return CDPlayRefused;
    const int soundId = bufferManager->bufferForFile(filePath, true);
    if (soundId == CDBufferNone) return CDPlayRefused;
    return soundEngine->playSound(soundId, 0, pitch, pan, gain, loop);
}

// This soundId is the source id that playEffect returned, not the buffer number that the local
// soundId in playEffect holds.
void SimpleAudioEngine::stopEffect(ALuint soundId) { NSSend(soundEngine, &CDSoundEngine::stopSound, soundId); }

CDSoundSource* SimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
    // Answers nullptr in the same two cases in which playEffect answers CDPlayRefused.
    if (!bufferManager || !soundEngine) return nullptr;
    const int soundId = bufferManager->bufferForFile(filePath, true);
    if (soundId == CDBufferNone) return nullptr;
    return soundEngine->soundSourceForSound(soundId, 0);
}

void SimpleAudioEngine::setEffectsVolume(float volume) { NSSend(soundEngine, &CDSoundEngine::setMasterGain, volume); }

float SimpleAudioEngine::effectsVolume() { return NSSend(soundEngine, &CDSoundEngine::masterGain); }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    // The manager needs its own test because am->backgroundMusic() is evaluated before NSSend can
    // look at its target.
    if (am) NSSend(am->backgroundMusic(), &CDLongAudioSource::setVolume, volume);
}

float SimpleAudioEngine::backgroundMusicVolume() {
    return am ? NSSend(am->backgroundMusic(), &CDLongAudioSource::volume) : 0.0f;
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
    NSSend(am, &CDAudioManager::playBackgroundMusic, filePath, loop);
}

// Music loops unless told otherwise, while the one-argument playEffect plays once.
void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath) { playBackgroundMusic(filePath, true); }

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
    NSSend(am, &CDAudioManager::preloadBackgroundMusic, filePath);
}

void SimpleAudioEngine::stopBackgroundMusic() { NSSend(am, &CDAudioManager::stopBackgroundMusic); }

void SimpleAudioEngine::pauseBackgroundMusic() { NSSend(am, &CDAudioManager::pauseBackgroundMusic); }

void SimpleAudioEngine::resumeBackgroundMusic() { NSSend(am, &CDAudioManager::resumeBackgroundMusic); }

void SimpleAudioEngine::rewindBackgroundMusic() { NSSend(am, &CDAudioManager::rewindBackgroundMusic); }

bool SimpleAudioEngine::isBackgroundMusicPlaying() { return NSSend(am, &CDAudioManager::isBackgroundMusicPlaying); }

bool SimpleAudioEngine::willPlayBackgroundMusic() { return NSSend(am, &CDAudioManager::willPlayBackgroundMusic); }

void SimpleAudioEngine::setEnabled(bool enabled) {
    // Compares with the facade's own flag, not with the manager's state. After init() the flag is
    // true, so a first setEnabled(true) never reaches the manager.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    NSSend(am, &CDAudioManager::setEnabled, enabled);
}

void SimpleAudioEngine::setMute(bool mute) {
    // Same rule as setEnabled, but mute_ starts false: a first setMute(false) stops here,
    // setMute(true) is passed on, and a second setMute(true) stops here again.
    if (mute == mute_) return;
    mute_ = mute;
    NSSend(am, &CDAudioManager::setMute, mute);
}
