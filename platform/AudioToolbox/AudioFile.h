#pragma once
// Audio-file services over libsndfile: open a file, read its data format and
// the raw bytes of its sample data. Raw reads are offered for linear PCM only;
// compressed files are read through ExtAudioFile.
#include <string>

#include "AudioToolbox/CoreAudioTypes.h"

using AudioFileID = struct OpaqueAudioFileID*;
using AudioFilePropertyID = UInt32;
using AudioFileTypeID = UInt32;

enum AudioFilePermissions : int8_t {
    kAudioFileReadPermission = 0x01,
    kAudioFileWritePermission = 0x02,
    kAudioFileReadWritePermission = 0x03,
};

constexpr AudioFilePropertyID kAudioFilePropertyDataFormat = CAFourCC("dfmt");
constexpr AudioFilePropertyID kAudioFilePropertyAudioDataByteCount = CAFourCC("bcnt");
constexpr AudioFilePropertyID kAudioFilePropertyAudioDataPacketCount = CAFourCC("pcnt");

constexpr OSStatus kAudioFileUnspecifiedError = CAFourCC("wht?");
constexpr OSStatus kAudioFileUnsupportedFileTypeError = CAFourCC("typ?");
constexpr OSStatus kAudioFileUnsupportedDataFormatError = CAFourCC("fmt?");
constexpr OSStatus kAudioFileUnsupportedPropertyError = CAFourCC("pty?");
constexpr OSStatus kAudioFileBadPropertySizeError = CAFourCC("!siz");
constexpr OSStatus kAudioFilePermissionsError = CAFourCC("prm?");
constexpr OSStatus kAudioFileNotOpenError = -38;
constexpr OSStatus kAudioFileEndOfFileError = -39;
constexpr OSStatus kAudioFilePositionError = -40;
constexpr OSStatus kAudioFileFileNotFoundError = -43;

// Opens `path` for reading; the type hint is ignored (the contents decide).
OSStatus AudioFileOpenURL(const std::string& path, AudioFilePermissions permissions, AudioFileTypeID typeHint,
                          AudioFileID* outFile);
// DataFormat: an AudioStreamBasicDescription. AudioDataByteCount and
// AudioDataPacketCount: UInt64, linear PCM only.
OSStatus AudioFileGetProperty(AudioFileID file, AudioFilePropertyID property, UInt32* ioDataSize, void* outData);
// Reads raw sample bytes starting at a frame boundary; the count is cut to
// whole frames and to what the file holds. Reading at the end answers
// kAudioFileEndOfFileError with a count of 0.
OSStatus AudioFileReadBytes(AudioFileID file, bool useCache, SInt64 startingByte, UInt32* ioNumBytes,
                            void* outBuffer);
OSStatus AudioFileClose(AudioFileID file);
