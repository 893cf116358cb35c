/*
 * Opens sound files through libsndfile and gives out their format, size and raw sample bytes.
 * AudioFileOpenURL creates the handle that the other calls take, and AudioFileClose frees it. The
 * format is worked out once at opening, and the later calls rely on it to convert between bytes
 * and frames.
 */
#include "AudioToolbox/AudioFile.h"

#include <cstring>
#include <algorithm>

#include "SndfileFormat.h"

struct OpaqueAudioFileID {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    AudioStreamBasicDescription format;
};

// The result is set to null before the other checks, so after a failed open the caller holds null
// and not an old handle.
OSStatus AudioFileOpenURL(const std::string& path, AudioFilePermissions permissions, AudioFileTypeID,
                          AudioFileID* outFile) {
    if (!outFile) return kAudioFileUnspecifiedError;
    *outFile = nullptr;
    if (permissions != kAudioFileReadPermission) return kAudioFilePermissionsError;
    SNDFILE* f = nullptr;
    SF_INFO info{};
    // The handle is allocated only after the open succeeds, so this early return has nothing to
    // free.
    if (OSStatus st = audiotoolbox_detail::openForReading(path, &f, &info); st != noErr) return st;
    auto* id = new OpaqueAudioFileID;
    id->file = f;
    id->info = info;
    id->format = audiotoolbox_detail::describe(f, info);
    *outFile = id;
    return noErr;
}

OSStatus AudioFileGetProperty(AudioFileID file, AudioFilePropertyID property, UInt32* ioDataSize, void* outData) {
    if (!file) return kAudioFileNotOpenError;
    if (!ioDataSize || !outData) return kAudioFileUnspecifiedError;
    switch (property) {
    case kAudioFilePropertyDataFormat:
        // A larger buffer is accepted, and the size written back tells the caller how much of it
        // was filled.
        if (*ioDataSize < sizeof(AudioStreamBasicDescription)) return kAudioFileBadPropertySizeError;
        std::memcpy(outData, &file->format, sizeof(AudioStreamBasicDescription));
        *ioDataSize = sizeof(AudioStreamBasicDescription);
        return noErr;
    case kAudioFilePropertyAudioDataByteCount:
    case kAudioFilePropertyAudioDataPacketCount: {
        // Compressed data has no fixed number of bytes per frame, so neither count can be derived
        // from the frame count.
        if (file->format.mFormatID != kAudioFormatLinearPCM) return kAudioFileUnsupportedPropertyError;
        if (*ioDataSize < sizeof(UInt64)) return kAudioFileBadPropertySizeError;
        UInt64 frames = static_cast<UInt64>(file->info.frames);
        // In linear PCM a packet is one frame. 1000 frames of 4 bytes give a byte count of 4000
        // and a packet count of 1000.
        UInt64 value = property == kAudioFilePropertyAudioDataByteCount ? frames * file->format.mBytesPerFrame : frames;
        std::memcpy(outData, &value, sizeof value);
        *ioDataSize = sizeof(UInt64);
        return noErr;
    }
    default: return kAudioFileUnsupportedPropertyError;
    }
}

OSStatus AudioFileReadBytes(AudioFileID file, bool, SInt64 startingByte, UInt32* ioNumBytes, void* outBuffer) {
    if (!file) return kAudioFileNotOpenError;
    // A null buffer is accepted only when no bytes are asked for.
    if (!ioNumBytes || (!outBuffer && *ioNumBytes > 0)) return kAudioFileUnspecifiedError;
    if (file->format.mFormatID != kAudioFormatLinearPCM) return kAudioFileUnsupportedDataFormatError;
    const SInt64 frameBytes = file->format.mBytesPerFrame;
    if (startingByte < 0 || startingByte % frameBytes != 0) {
        *ioNumBytes = 0;
        return kAudioFilePositionError;
    }
    const SInt64 startFrame = startingByte / frameBytes;
    const SInt64 available = file->info.frames - startFrame;
    // With 4-byte frames in a 10-frame file, asking for 20 bytes from byte 32 starts at frame 8.
    // Five frames are wanted and two are left, so 8 bytes are read. A start past the end makes
    // available negative, which is raised to 0.
    SInt64 frames = std::min<SInt64>(*ioNumBytes / frameBytes, std::max<SInt64>(available, 0));
    *ioNumBytes = 0;
    // Zero frames can also mean that less than one frame was asked for before the end, which is
    // not an error.
    if (frames == 0) return available <= 0 ? kAudioFileEndOfFileError : noErr;
    // sf_seek counts in frames while sf_read_raw counts in bytes, hence the two units.
    if (sf_seek(file->file, startFrame, SEEK_SET) < 0) return kAudioFilePositionError;
    sf_count_t got = sf_read_raw(file->file, outBuffer, frames * frameBytes);
    if (got < 0) return kAudioFileUnspecifiedError;
    *ioNumBytes = static_cast<UInt32>(got - got % frameBytes);
    return *ioNumBytes == 0 ? kAudioFileEndOfFileError : noErr;
}

OSStatus AudioFileClose(AudioFileID file) {
    if (!file) return kAudioFileNotOpenError;
    // The libsndfile handle is reachable only through this struct, so it has to be closed before
    // the delete.
    sf_close(file->file);
    delete file;
    return noErr;
}
