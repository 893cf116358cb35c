#pragma once
// One reserved sound source for an effect the game loops, re-pitches or
// stops by hand. The source stays reserved while the stream lives; every
// call on a stream without a source does nothing and answers false or 0.
#include <string>

#include "CDSoundSource.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class GameEngineAudioStream : public NSObject {
    NS_CLASS(GameEngineAudioStream, NSObject)

    // A new stream (autoreleased).
    static GameEngineAudioStream* streamWithFile(const std::string& file);
    // Loads the file's buffer if needed and reserves a source of group 0
    // (none when the file cannot be loaded or no source is free).
    bool initWithFile(const std::string& file);

    bool play();
    bool pause();
    bool stop();
    bool rewind();
    bool isPlaying();
    bool looping();
    float gain();
    float pan();
    float pitch();
    void setLooping(bool looping);
    void setGain(float gain);
    void setPan(float pan);
    void setPitch(float pitch);

    CDSoundSource* sndSource() const { return sndSource_; }
    void setSndSource(CDSoundSource* source) { sndSource_ = source; }

private:
    Ref<CDSoundSource> sndSource_;
};
