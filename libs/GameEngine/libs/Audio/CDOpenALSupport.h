#pragma once
// Reading sound files into PCM for OpenAL buffers, and the optional mixer
// output rate. Each reader answers a malloc'd block (the caller frees it) and
// fills the byte size, the OpenAL format and the sample rate, or answers
// nullptr; they log nothing.
#include <AL/al.h>

#include <string>

// ".wav" files (any case) and files without an extension are read as PCM;
// any other extension is decoded and converted.
void* CDReadAudioFileData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                          ALsizei* outSampleRate);
// Linear PCM of at most two channels, 8-bit unsigned or 16-bit signed
// little-endian, as OpenAL takes it; anything else fails.
void* CDReadPcmFileData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                        ALsizei* outSampleRate);
// Any format the decoder reads, mono or stereo, converted to 16-bit PCM at
// the file's sample rate.
void* CDReadConvertedFileData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                              ALsizei* outSampleRate);
// Calls the OpenAL extension "alcMacOSXMixerOutputRate" when the library has
// it (looked up once); OpenAL Soft does not, so this does nothing here.
void CDSetMixerOutputRate(double sampleRate);
