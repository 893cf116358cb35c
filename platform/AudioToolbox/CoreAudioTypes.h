#pragma once
// The basic types shared by the audio-file and session services: status
// codes, the stream description and buffer lists.
#include <cstdint>

using OSStatus = int32_t;
using UInt32 = uint32_t;
using SInt64 = int64_t;
using UInt64 = uint64_t;
using Float64 = double;

constexpr OSStatus noErr = 0;

// Four-character codes, as the platform writes them ('lpcm').
constexpr UInt32 CAFourCC(const char (&s)[5]) {
    return (UInt32(uint8_t(s[0])) << 24) | (UInt32(uint8_t(s[1])) << 16) | (UInt32(uint8_t(s[2])) << 8) |
           UInt32(uint8_t(s[3]));
}

using AudioFormatID = UInt32;
using AudioFormatFlags = UInt32;

constexpr AudioFormatID kAudioFormatLinearPCM = CAFourCC("lpcm");
constexpr AudioFormatID kAudioFormatULaw = CAFourCC("ulaw");
constexpr AudioFormatID kAudioFormatALaw = CAFourCC("alaw");
constexpr AudioFormatID kAudioFormatAppleIMA4 = CAFourCC("ima4");
constexpr AudioFormatID kAudioFormatMPEGLayer1 = CAFourCC(".mp1");
constexpr AudioFormatID kAudioFormatMPEGLayer2 = CAFourCC(".mp2");
constexpr AudioFormatID kAudioFormatMPEGLayer3 = CAFourCC(".mp3");
constexpr AudioFormatID kAudioFormatAppleLossless = CAFourCC("alac");
constexpr AudioFormatID kAudioFormatFLAC = CAFourCC("flac");
constexpr AudioFormatID kAudioFormatOpus = CAFourCC("opus");
// Formats the platform has no code for: Ogg Vorbis, and anything else
// compressed that the decoder reads.
constexpr AudioFormatID kAudioFormatVorbis = CAFourCC("vorb");
constexpr AudioFormatID kAudioFormatOtherCompressed = CAFourCC("cmpr");

constexpr AudioFormatFlags kAudioFormatFlagIsFloat = 1u << 0;
constexpr AudioFormatFlags kAudioFormatFlagIsBigEndian = 1u << 1;
constexpr AudioFormatFlags kAudioFormatFlagIsSignedInteger = 1u << 2;
constexpr AudioFormatFlags kAudioFormatFlagIsPacked = 1u << 3;
constexpr AudioFormatFlags kAudioFormatFlagIsNonInterleaved = 1u << 5;
constexpr AudioFormatFlags kAudioFormatFlagsNativeEndian = 0;  // this machine is little-endian
constexpr AudioFormatFlags kLinearPCMFormatFlagIsSignedInteger = kAudioFormatFlagIsSignedInteger;
constexpr AudioFormatFlags kLinearPCMFormatFlagIsPacked = kAudioFormatFlagIsPacked;
constexpr AudioFormatFlags kLinearPCMFormatFlagIsBigEndian = kAudioFormatFlagIsBigEndian;
constexpr AudioFormatFlags kLinearPCMFormatFlagIsFloat = kAudioFormatFlagIsFloat;

struct AudioStreamBasicDescription {
    Float64 mSampleRate = 0;
    AudioFormatID mFormatID = 0;
    AudioFormatFlags mFormatFlags = 0;
    UInt32 mBytesPerPacket = 0;
    UInt32 mFramesPerPacket = 0;
    UInt32 mBytesPerFrame = 0;
    UInt32 mChannelsPerFrame = 0;
    UInt32 mBitsPerChannel = 0;
    UInt32 mReserved = 0;
};

struct AudioBuffer {
    UInt32 mNumberChannels = 0;
    UInt32 mDataByteSize = 0;
    void* mData = nullptr;
};

// One interleaved buffer is all the stand-ins read into.
struct AudioBufferList {
    UInt32 mNumberBuffers = 0;
    AudioBuffer mBuffers[1];
};
