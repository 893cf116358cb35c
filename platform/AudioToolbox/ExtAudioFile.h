#pragma once
// Extended audio-file services over libsndfile: decodes any format the
// library reads (WAV, AIFF, FLAC, Ogg Vorbis, MP3, ...) into a client format
// of interleaved native-endian linear PCM, 16-bit signed integer or 32-bit
// float, with the file's channel count and sample rate (no resampling).
#include <string>

#include "AudioToolbox/CoreAudioTypes.h"

using ExtAudioFileRef = struct OpaqueExtAudioFile*;
using ExtAudioFilePropertyID = UInt32;

constexpr ExtAudioFilePropertyID kExtAudioFileProperty_FileDataFormat = CAFourCC("ffmt");
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_ClientDataFormat = CAFourCC("cfmt");
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_FileLengthFrames = CAFourCC("#frm");

constexpr OSStatus kExtAudioFileError_InvalidProperty = -66561;
constexpr OSStatus kExtAudioFileError_InvalidPropertySize = -66562;
constexpr OSStatus kExtAudioFileError_NonPCMClientFormat = -66563;
constexpr OSStatus kExtAudioFileError_InvalidChannelMap = -66564;
constexpr OSStatus kExtAudioFileError_InvalidOperationOrder = -66565;
constexpr OSStatus kExtAudioFileError_InvalidDataFormat = -66566;
constexpr OSStatus kExtAudioFileError_InvalidSeek = -66568;

OSStatus ExtAudioFileOpenURL(const std::string& path, ExtAudioFileRef* outFile);
// FileDataFormat and ClientDataFormat: AudioStreamBasicDescription;
// FileLengthFrames: SInt64.
OSStatus ExtAudioFileGetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID property, UInt32* ioDataSize,
                                 void* outData);
// Only ClientDataFormat can be set.
OSStatus ExtAudioFileSetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID property, UInt32 dataSize,
                                 const void* data);
// Reads up to *ioNumberFrames frames (cut to the first buffer's capacity) into
// the first buffer; answers the frames read (0 at the end of the file) and
// sets the buffer's byte size to match.
OSStatus ExtAudioFileRead(ExtAudioFileRef file, UInt32* ioNumberFrames, AudioBufferList* ioData);
// Frame positions in the file.
OSStatus ExtAudioFileSeek(ExtAudioFileRef file, SInt64 frameOffset);
OSStatus ExtAudioFileTell(ExtAudioFileRef file, SInt64* outFrameOffset);
OSStatus ExtAudioFileDispose(ExtAudioFileRef file);
