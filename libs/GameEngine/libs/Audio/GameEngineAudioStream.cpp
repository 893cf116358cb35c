/*
 * Wraps one sound source, reserved from the shared engine, and forwards the playback calls to it.
 * The source is fetched once, in initWithFile, and held by sndSource_; all calls after that go
 * straight to it, so the stream keeps no playback state of its own. NSSend makes each call on the
 * raw pointer, which may be null.
 */
#include "GameEngineAudioStream.h"

#include "SimpleAudioEngine.h"

NS_IMPLEMENT_CLASS(GameEngineAudioStream, NSObject)

GameEngineAudioStream* GameEngineAudioStream::streamWithFile(const std::string& file) {
    return NSMakeAutoreleased<GameEngineAudioStream>([&](GameEngineAudioStream* s) { return s->initWithFile(file); });
}

bool GameEngineAudioStream::initWithFile(const std::string& file) {
    if (!super::init()) return false;
    // The result is not checked: a file that yields no source still gives a valid stream, and
    // initWithFile answers true. Creating the first stream may also create the shared engine.
    sndSource_ = SimpleAudioEngine::sharedEngine()->soundSourceForFile(file);
    return true;
}

bool GameEngineAudioStream::play() { return NSSend(sndSource_.get(), &CDSoundSource::play); }
bool GameEngineAudioStream::pause() { return NSSend(sndSource_.get(), &CDSoundSource::pause); }
bool GameEngineAudioStream::stop() { return NSSend(sndSource_.get(), &CDSoundSource::stop); }
bool GameEngineAudioStream::rewind() { return NSSend(sndSource_.get(), &CDSoundSource::rewind); }
bool GameEngineAudioStream::isPlaying() { return NSSend(sndSource_.get(), &CDSoundSource::isPlaying); }
bool GameEngineAudioStream::looping() { return NSSend(sndSource_.get(), &CDSoundSource::looping); }
float GameEngineAudioStream::gain() { return NSSend(sndSource_.get(), &CDSoundSource::gain); }
float GameEngineAudioStream::pan() { return NSSend(sndSource_.get(), &CDSoundSource::pan); }
float GameEngineAudioStream::pitch() { return NSSend(sndSource_.get(), &CDSoundSource::pitch); }
void GameEngineAudioStream::setLooping(bool looping) { NSSend(sndSource_.get(), &CDSoundSource::setLooping, looping); }
void GameEngineAudioStream::setGain(float gain) { NSSend(sndSource_.get(), &CDSoundSource::setGain, gain); }
void GameEngineAudioStream::setPan(float pan) { NSSend(sndSource_.get(), &CDSoundSource::setPan, pan); }
void GameEngineAudioStream::setPitch(float pitch) { NSSend(sndSource_.get(), &CDSoundSource::setPitch, pitch); }
