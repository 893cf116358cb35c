#pragma once
// A handle on one pool source that a client reserves for itself (looped or
// hand-controlled sounds). While it lives its source is locked against the
// engine's round-robin selection; releasing it unlocks the source. The
// engine is not retained; a source that outlives it is cut loose and its
// calls then do nothing (answering false, or 0), so that they never reach a
// source of another engine that happens to have the same id.
#include <AL/al.h>

#include "CDAudioInterruptProtocol.h"
#include "Foundation/NSObject.h"

class CDSoundEngine;

class CDSoundSource : public NSObject, public CDAudioInterruptProtocol {
    NS_CLASS(CDSoundSource, NSObject)
    using NSObject::init;

    bool init(ALuint theSourceId, int index, CDSoundEngine* engine);
    ~CDSoundSource() override;

    // Each answers true when OpenAL reported no error.
    bool play();
    bool pause();
    bool stop();
    bool rewind();
    bool isPlaying();

    // While muted the gain is only recorded (and answered).
    void setGain(float gain);
    float gain();
    void setPitch(float pitch);
    float pitch();
    // The x of the source position.
    void setPan(float pan);
    float pan();
    void setLooping(bool looping);
    bool looping();

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    // Attaches the sound's buffer through the engine.
    void setSoundId(int soundId);
    int soundId() const { return _soundId; }
    // The OpenAL source this handle reserves.
    ALuint sourceId() const { return _sourceId; }
    float durationInSeconds();
    ALenum lastError() const { return lastError_; }

private:
    friend class CDSoundEngine;
    // False once cut loose from its engine (recorded as an invalid operation).
    bool attached();

    ALenum lastError_ = AL_NO_ERROR;
    ALuint _sourceId = 0;
    int _sourceIndex = 0;
    CDSoundEngine* _engine = nullptr;  // not retained
    int _soundId = 0;
    float _preMuteGain = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
};
