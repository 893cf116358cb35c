/*
 * Turns sound files into malloc'd PCM blocks that can be handed to alBufferData. The file
 * extension picks one of two readers: one copies the bytes of plain PCM files, the other has
 * ExtAudioFile decode to 16-bit samples. Both check the header before allocating, report the
 * amount actually read rather than the amount promised, and close the file on each path once it is
 * open. The out parameters are written only on success.
 */
#include "CDOpenALSupport.h"

#include <AL/alc.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "AudioToolbox/AudioFile.h"
#include "AudioToolbox/ExtAudioFile.h"

namespace {
// Directories are cut off first, so the dot in "sounds.v2/hit" is not taken for an extension. A
// name that starts with its only dot, such as ".wav", has none, and "hit." gives an empty one.
std::string pathExtension(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::string();
    return name.substr(dot + 1);
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
    std::string::size_type i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must end together, otherwise "wa" or "wave" would match "wav".
    return i == a.size() && !b[i];
}
}  // namespace

void* CDReadAudioFileData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                          ALsizei* outSampleRate) {
    std::string ext = pathExtension(path);
    if (!ext.empty() && !equalsIgnoringCase(ext, "wav"))
        return CDReadConvertedFileData(path, outDataSize, outDataFormat, outSampleRate);
    return CDReadPcmFileData(path, outDataSize, outDataFormat, outSampleRate);
}

void* CDReadPcmFileData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                        ALsizei* outSampleRate) {
    AudioFileID file = nullptr;
    if (AudioFileOpenURL(path, kAudioFileReadPermission, 0, &file) != noErr) return nullptr;
    void* data = nullptr;
    AudioStreamBasicDescription format;
    UInt32 size = sizeof format;
    UInt64 byteCount = 0;
    UInt32 countSize = sizeof byteCount;
    // The order matters: the format fields are read only after the property call has filled them.
    // The byte count is capped at INT_MAX because OpenAL takes sizes as a signed int.
    const bool usable =
        AudioFileGetProperty(file, kAudioFilePropertyDataFormat, &size, &format) == noErr &&
        format.mChannelsPerFrame >= 1 && format.mChannelsPerFrame <= 2 &&
        format.mFormatID == kAudioFormatLinearPCM && !(format.mFormatFlags & kAudioFormatFlagIsBigEndian) &&
        !(format.mFormatFlags & kAudioFormatFlagIsFloat) &&
        // OpenAL's 8-bit formats are unsigned, its 16-bit ones signed.
        ((format.mBitsPerChannel == 8 && !(format.mFormatFlags & kAudioFormatFlagIsSignedInteger)) ||
         (format.mBitsPerChannel == 16 && (format.mFormatFlags & kAudioFormatFlagIsSignedInteger))) &&
        format.mSampleRate >= 1 && format.mSampleRate <= INT_MAX &&
        AudioFileGetProperty(file, kAudioFilePropertyAudioDataByteCount, &countSize, &byteCount) == noErr &&
        byteCount > 0 && byteCount <= static_cast<UInt64>(INT_MAX);
    // From here a null block stands for failure, whether the format was refused or malloc failed,
    // and both cases still reach the close below.
    if (usable) data = std::malloc(static_cast<size_t>(byteCount));
    if (data) {
        UInt32 read = static_cast<UInt32>(byteCount);
        // The data actually read is what counts: a header may promise more
        // than a truncated file holds.
        if (AudioFileReadBytes(file, false, 0, &read, data) == noErr && read > 0) {
            *outDataSize = static_cast<ALsizei>(read);
            if (format.mBitsPerChannel == 16)
                *outDataFormat = format.mChannelsPerFrame == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
            else
                *outDataFormat = format.mChannelsPerFrame == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
            *outSampleRate = static_cast<ALsizei>(format.mSampleRate);
        } else {
            std::free(data);
            data = nullptr;
        }
    }
    AudioFileClose(file);
    return data;
}

void* CDReadConvertedFileData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                              ALsizei* outSampleRate) {
    ExtAudioFileRef file = nullptr;
    if (ExtAudioFileOpenURL(path, &file) != noErr) return nullptr;
    void* data = nullptr;
    AudioStreamBasicDescription fileFormat;
    UInt32 size = sizeof fileFormat;
    AudioStreamBasicDescription client;
    SInt64 frames = 0;
    UInt32 framesSize = sizeof frames;
    // The channel count is checked before it is used, since it later sets the frame size that
    // other values are divided by.
    bool usable = ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileDataFormat, &size, &fileFormat) == noErr &&
                  fileFormat.mChannelsPerFrame >= 1 && fileFormat.mChannelsPerFrame <= 2 &&
                  fileFormat.mSampleRate >= 1 && fileFormat.mSampleRate <= INT_MAX;
    if (usable) {
        client.mSampleRate = fileFormat.mSampleRate;
        client.mFormatID = kAudioFormatLinearPCM;
        client.mChannelsPerFrame = fileFormat.mChannelsPerFrame;
        client.mBitsPerChannel = 16;
        client.mFramesPerPacket = 1;
        // Two bytes per sample, interleaved: a mono frame takes 2 bytes and a stereo frame 4. In
        // PCM a packet is one frame, so both sizes are equal.
        client.mBytesPerFrame = client.mBytesPerPacket = 2 * client.mChannelsPerFrame;
        client.mFormatFlags =
            kAudioFormatFlagsNativeEndian | kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
        // The client format is what makes ExtAudioFileRead convert, so it has to be set before the
        // first read. The frame cap keeps the byte size within an int: for stereo that is
        // 2147483647 / 4 = 536870911 frames.
        usable = ExtAudioFileSetProperty(file, kExtAudioFileProperty_ClientDataFormat, sizeof client, &client) ==
                     noErr &&
                 ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileLengthFrames, &framesSize, &frames) == noErr &&
                 frames > 0 && frames <= INT_MAX / static_cast<SInt64>(client.mBytesPerFrame);
    }
    if (usable) {
        // A decoder's length comes from the file's own header. No codec here
        // expands data more than about 20 times, so a claim far beyond that is
        // refused rather than allocated.
        std::error_code ec;
        const auto fileBytes = std::filesystem::file_size(path, ec);
        // A file of 10000 bytes may claim up to 640000 + 1048576 = 1688576 decoded bytes. If the
        // file size cannot be had the limit is 0, which refuses the file because frames is above
        // zero.
        const SInt64 limit = ec ? 0 : static_cast<SInt64>(fileBytes) * 64 + (1 << 20);
        usable = frames * static_cast<SInt64>(client.mBytesPerFrame) <= limit;
    }
    if (usable) data = std::malloc(static_cast<size_t>(frames * client.mBytesPerFrame));
    if (data) {
        // A decoder's length can be an estimate: read until the block is full
        // or the file ends, and report what was read.
        UInt32 total = 0;
        bool failed = false;
        // Both total and n count frames, not bytes.
        while (total < static_cast<UInt32>(frames)) {
            // The list is built anew for each pass because a read may change its byte size. With
            // 1000 stereo frames and 400 already read, the next read gets 600 * 4 = 2400 bytes at
            // offset 1600, which ends exactly at the block's 4000.
            AudioBufferList list;
            list.mNumberBuffers = 1;
            list.mBuffers[0].mNumberChannels = client.mChannelsPerFrame;
            list.mBuffers[0].mDataByteSize = (static_cast<UInt32>(frames) - total) * client.mBytesPerFrame;
            list.mBuffers[0].mData = static_cast<char*>(data) + static_cast<size_t>(total) * client.mBytesPerFrame;
            UInt32 n = static_cast<UInt32>(frames) - total;
            if (ExtAudioFileRead(file, &n, &list) != noErr) {
                failed = true;
                break;
            }
            // Zero frames without an error means the end of the file, so a length estimated too
            // high still gives a usable, shorter sound.
            if (n == 0) break;
            total += n;
        }
        // An error part way discards the frames already decoded; a partial sound is never returned
        // as a good one.
        if (failed || total == 0) {
            std::free(data);
            data = nullptr;
        } else {
            *outDataSize = static_cast<ALsizei>(total * client.mBytesPerFrame);
            *outDataFormat = client.mChannelsPerFrame == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
            *outSampleRate = static_cast<ALsizei>(client.mSampleRate);
        }
    }
    ExtAudioFileDispose(file);
    return data;
}

void CDSetMixerOutputRate(double sampleRate) {
    using MixerOutputRateProc = ALvoid (*)(const ALdouble value);
    // A failed lookup is remembered as well, so later calls cost only the null test. call_once
    // also lets several threads arrive here first.
    static std::once_flag looked;
    static MixerOutputRateProc proc = nullptr;
    std::call_once(looked, [] {
        proc = reinterpret_cast<MixerOutputRateProc>(alcGetProcAddress(nullptr, "alcMacOSXMixerOutputRate"));
    });
    if (proc) proc(sampleRate);
}
