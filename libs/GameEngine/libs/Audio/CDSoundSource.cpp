/*
 * Wraps one OpenAL source in a handle whose calls first check that the engine pointer is still
 * set, then issue the OpenAL call and keep its error code in lastError_. Mute is kept in software:
 * the OpenAL gain goes to zero while _preMuteGain holds the value to restore. Construction binds
 * the handle to a source index of the engine, and destruction reports back to that engine.
 */
#include "CDSoundSource.h"

#include <AL/alc.h>

#include "CDConfig.h"
#include "CDSoundEngine.h"
#include "Foundation/NSNotificationCenter.h"

NS_IMPLEMENT_CLASS(CDSoundSource, NSObject)

bool CDSoundSource::init(ALuint theSourceId, int index, CDSoundEngine* engine) {
    if (!super::init()) return false;
    _sourceId = theSourceId;
    _sourceIndex = index;
    _engine = engine;
    enabled_ = true;
    mute_ = false;
    // Must follow the assignments above: gain() reads the source only when _engine is set and
    // mute_ is false.
    _preMuteGain = gain();
    return true;
}

CDSoundSource::~CDSoundSource() {
    if (_engine) _engine->_soundSourcePreRelease(this);
}

bool CDSoundSource::attached() {
    if (_engine) return true;
    // No OpenAL call is made in this case, so the error is recorded by hand for lastError().
    lastError_ = AL_INVALID_OPERATION;
    return false;
}

bool CDSoundSource::play() {
    if (!enabled_ || !attached()) return false;
    alSourcePlay(_sourceId);
    // alGetError clears the flag as it reads it, so the code is stored once and tested from the
    // member.
    lastError_ = alGetError();
    if (lastError_ == AL_NO_ERROR) return true;
    // The notification goes out only when the failure coincides with no current context; other
    // errors show up just in lastError_ and the false result.
    if (!alcGetCurrentContext())
        NSNotificationCenter::defaultCenter()->postNotificationName(kCDN_BadAlContext, nullptr);
    return false;
}

bool CDSoundSource::pause() {
    if (!attached()) return false;
    alSourcePause(_sourceId);
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::stop() {
    if (!attached()) return false;
    alSourceStop(_sourceId);
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::rewind() {
    if (!attached()) return false;
    alSourceRewind(_sourceId);
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::isPlaying() {
    if (!attached()) return false;
    ALint state = AL_STOPPED;  // what a source OpenAL does not know answers
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    lastError_ = alGetError();
    return state == AL_PLAYING;
}

void CDSoundSource::setGain(float gain) {
    // Writing through here would make a muted source audible, so the value waits in _preMuteGain
    // until unmuting.
    if (mute_) {
        _preMuteGain = gain;
        return;
    }
    if (!attached()) return;
    alSourcef(_sourceId, AL_GAIN, gain);
    lastError_ = alGetError();
}

float CDSoundSource::gain() {
    // Answering the recorded gain lets a fade carry on through a mute, since the value it reads
    // back still matches the one it last set.
    if (mute_) return _preMuteGain;
    if (!attached()) return 0.0f;
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_GAIN, &value);
    lastError_ = alGetError();
    return value;
}

void CDSoundSource::setPitch(float pitch) {
    if (!attached()) return;
    alSourcef(_sourceId, AL_PITCH, pitch);
    lastError_ = alGetError();
}

float CDSoundSource::pitch() {
    if (!attached()) return 0.0f;
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_PITCH, &value);
    lastError_ = alGetError();
    return value;
}

void CDSoundSource::setPan(float pan) {
    if (!attached()) return;
    // Only x varies: a pan of -0.5 places the source at (-0.5, 0, 0).
    const ALfloat position[3] = {pan, 0.0f, 0.0f};
    alSourcefv(_sourceId, AL_POSITION, position);
    lastError_ = alGetError();
}

float CDSoundSource::pan() {
    if (!attached()) return 0.0f;
    ALfloat position[3] = {0.0f, 0.0f, 0.0f};
    alGetSourcefv(_sourceId, AL_POSITION, position);
    lastError_ = alGetError();
    return position[0];
}

void CDSoundSource::setLooping(bool looping) {
    if (!attached()) return;
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    lastError_ = alGetError();
}

bool CDSoundSource::looping() {
    if (!attached()) return false;
    ALint value = AL_FALSE;
    alGetSourcei(_sourceId, AL_LOOPING, &value);
    lastError_ = alGetError();
    return value == AL_TRUE;
}

void CDSoundSource::setMute(bool mute) {
    if (mute == mute_) return;
    if (mute) {
        // Read before mute_ is set, because a muted gain() answers _preMuteGain itself. With gain
        // 0.8, muting stores 0.8 and writes 0; a setGain(0.5) meanwhile replaces the stored value,
        // and unmuting writes 0.5.
        _preMuteGain = gain();
        if (attached()) {
            alSourcef(_sourceId, AL_GAIN, 0.0f);
            lastError_ = alGetError();
        }
        mute_ = true;
    } else {
        // Cleared first, otherwise setGain would only record the value again and the source would
        // stay silent.
        mute_ = false;
        setGain(_preMuteGain);
    }
}

void CDSoundSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Enabling again does not resume playback; it only lets play() through.
    if (!enabled_) stop();
}

void CDSoundSource::setSoundId(int soundId) {
    if (_engine) _engine->_soundSourceAttachToBuffer(this, soundId);
}

// A handle cut loose answers -1 here, unlike the 0 from pitch() and pan().
float CDSoundSource::durationInSeconds() { return _engine ? _engine->bufferDurationInSeconds(_soundId) : -1.0f; }
