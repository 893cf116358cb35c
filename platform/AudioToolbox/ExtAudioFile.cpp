/*
 * Decodes sound files through libsndfile into interleaved 16-bit integer or 32-bit float samples.
 * Opening builds a handle that holds the libsndfile file, its description and, once one is known,
 * the client format that reads deliver. The read position lives inside libsndfile, so reading,
 * seeking and telling share it, and a change of client format does not move it. A file whose own
 * format is not one of the two client kinds needs a client format set before its first read.
 * Disposing closes the file and frees the handle.
 */
#include "AudioToolbox/ExtAudioFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "AudioToolbox/AudioFile.h"
#include "SndfileFormat.h"

// The handle behind ExtAudioFileRef: allocated by ExtAudioFileOpenURL and owned by the caller
// until ExtAudioFileDispose.
struct OpaqueExtAudioFile {
    // Nested rather than file-local: GCC rejects a field of a file-local type in
    // this externally linked struct once the file is compiled inside another.
    enum class ClientKind { Unset, Int16, Float32 };

    SNDFILE* file = nullptr;
    SF_INFO info{};
    AudioStreamBasicDescription fileFormat;
    // Stays all zero until a client kind is known, and ExtAudioFileGetProperty then hands out
    // those zeros with noErr.
    AudioStreamBasicDescription clientFormat;
    ClientKind client = ClientKind::Unset;
    // libsndfile does not scale float samples read as integers; those files
    // are read as float and converted here.
    bool floatSource = false;
    // Kept between reads so that its memory can be reused.
    std::vector<float> scratch;
};

namespace {
using ClientKind = OpaqueExtAudioFile::ClientKind;

// The client formats the stand-in converts to.
ClientKind clientKindOf(const AudioStreamBasicDescription& c, const AudioStreamBasicDescription& file) {
    if (c.mFormatID != kAudioFormatLinearPCM) return ClientKind::Unset;
    // No resampling or channel mixing is done, so both values must match the file exactly.
    if (c.mChannelsPerFrame != file.mChannelsPerFrame || c.mSampleRate != file.mSampleRate) return ClientKind::Unset;
    if (c.mFormatFlags & (kAudioFormatFlagIsBigEndian | kAudioFormatFlagIsNonInterleaved)) return ClientKind::Unset;
    if (c.mFramesPerPacket != 1 || c.mBytesPerPacket != c.mBytesPerFrame) return ClientKind::Unset;
    const bool isFloat = c.mFormatFlags & kAudioFormatFlagIsFloat;
    // Frames must be tightly packed: 16-bit stereo needs exactly 2 * 2 = 4 bytes per frame, float
    // stereo 4 * 2 = 8.
    if (!isFloat && (c.mFormatFlags & kAudioFormatFlagIsSignedInteger) && c.mBitsPerChannel == 16 &&
        c.mBytesPerFrame == 2 * c.mChannelsPerFrame)
        return ClientKind::Int16;
    if (isFloat && c.mBitsPerChannel == 32 && c.mBytesPerFrame == 4 * c.mChannelsPerFrame) return ClientKind::Float32;
    return ClientKind::Unset;
}

// Unset would count as four bytes a sample here, so ExtAudioFileRead turns that state away first.
UInt32 clientFrameBytes(const OpaqueExtAudioFile* f) {
    return (f->client == ClientKind::Int16 ? 2u : 4u) * f->fileFormat.mChannelsPerFrame;
}
}  // namespace

OSStatus ExtAudioFileOpenURL(const std::string& path, ExtAudioFileRef* outFile) {
    if (!outFile) return kAudioFileUnspecifiedError;
    *outFile = nullptr;
    SNDFILE* f = nullptr;
    SF_INFO info{};
    // On failure openForReading leaves no file open, so there is nothing to release.
    if (OSStatus st = audiotoolbox_detail::openForReading(path, &f, &info); st != noErr) return st;
    auto* ref = new OpaqueExtAudioFile;
    ref->file = f;
    ref->info = info;
    ref->fileFormat = audiotoolbox_detail::describe(f, info);
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    ref->floatSource = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    // Until a client format is set, a file that is already in a client
    // format reads as it is.
    ref->client = clientKindOf(ref->fileFormat, ref->fileFormat);
    // The description is tested against itself: a little-endian 16-bit WAV is readable at once,
    // while a 24-bit or FLAC file stays Unset.
    if (ref->client != ClientKind::Unset) ref->clientFormat = ref->fileFormat;
    *outFile = ref;
    return noErr;
}

OSStatus ExtAudioFileGetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID property, UInt32* ioDataSize,
                                 void* outData) {
    if (!file) return kAudioFileNotOpenError;
    if (!ioDataSize || !outData) return kAudioFileUnspecifiedError;
    switch (property) {
    case kExtAudioFileProperty_FileDataFormat:
    case kExtAudioFileProperty_ClientDataFormat: {
        // A larger buffer is accepted, and the size is then set to the bytes really written.
        if (*ioDataSize < sizeof(AudioStreamBasicDescription)) return kExtAudioFileError_InvalidPropertySize;
        const auto& d = property == kExtAudioFileProperty_FileDataFormat ? file->fileFormat : file->clientFormat;
        std::memcpy(outData, &d, sizeof d);
        *ioDataSize = sizeof d;
        return noErr;
    }
    case kExtAudioFileProperty_FileLengthFrames: {
        if (*ioDataSize < sizeof(SInt64)) return kExtAudioFileError_InvalidPropertySize;
        SInt64 frames = file->info.frames;
        std::memcpy(outData, &frames, sizeof frames);
        *ioDataSize = sizeof frames;
        return noErr;
    }
    default: return kExtAudioFileError_InvalidProperty;
    }
}

OSStatus ExtAudioFileSetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID property, UInt32 dataSize,
                                 const void* data) {
    if (!file) return kAudioFileNotOpenError;
    if (property != kExtAudioFileProperty_ClientDataFormat) return kExtAudioFileError_InvalidProperty;
    if (!data || dataSize < sizeof(AudioStreamBasicDescription)) return kExtAudioFileError_InvalidPropertySize;
    AudioStreamBasicDescription c;
    std::memcpy(&c, data, sizeof c);
    if (c.mFormatID != kAudioFormatLinearPCM) return kExtAudioFileError_NonPCMClientFormat;
    // A refused format returns before anything is stored, so the previous client format stays in
    // force.
    ClientKind kind = clientKindOf(c, file->fileFormat);
    if (kind == ClientKind::Unset) return kExtAudioFileError_InvalidDataFormat;
    file->client = kind;
    file->clientFormat = c;
    return noErr;
}

OSStatus ExtAudioFileRead(ExtAudioFileRef file, UInt32* ioNumberFrames, AudioBufferList* ioData) {
    if (!file) return kAudioFileNotOpenError;
    if (!ioNumberFrames || !ioData || ioData->mNumberBuffers < 1) return kAudioFileUnspecifiedError;
    if (file->client == ClientKind::Unset) {
        *ioNumberFrames = 0;
        return kExtAudioFileError_InvalidOperationOrder;
    }
    AudioBuffer& buf = ioData->mBuffers[0];
    const UInt32 frameBytes = clientFrameBytes(file);
    // Cut to what the buffer holds: 4096 bytes of 16-bit stereo take 4096 / 4 = 1024 frames. A
    // null buffer gives 0, which reads nothing and succeeds. The divisor is not zero, because
    // openForReading refuses files without channels.
    const UInt32 wanted = std::min(*ioNumberFrames, buf.mData ? buf.mDataByteSize / frameBytes : 0u);
    const UInt32 channels = file->fileFormat.mChannelsPerFrame;
    sf_count_t got = 0;
    if (wanted > 0) {
        if (file->client == ClientKind::Float32) {
            got = sf_readf_float(file->file, static_cast<float*>(buf.mData), wanted);
        } else if (!file->floatSource) {
            got = sf_readf_short(file->file, static_cast<short*>(buf.mData), wanted);
        } else {
            file->scratch.resize(static_cast<size_t>(wanted) * channels);
            got = sf_readf_float(file->file, file->scratch.data(), wanted);
            auto* out = static_cast<int16_t*>(buf.mData);
            // Runs over the frames that arrived, not those asked for, since a read near the end
            // comes back short.
            for (sf_count_t i = 0; i < got * static_cast<sf_count_t>(channels); ++i) {
                float v = std::clamp(file->scratch[static_cast<size_t>(i)], -1.0f, 1.0f);
                // Scaling by 32767 after the clamp keeps the result in range: 1.0 becomes 32767,
                // -1.0 becomes -32767.
                out[i] = static_cast<int16_t>(std::lrint(v * 32767.0f));
            }
        }
    }
    if (got < 0) got = 0;
    // An error is reported when no frame came; frames decoded before it are still delivered, with
    // noErr.
    if (sf_error(file->file) != SF_ERR_NO_ERROR && got == 0 && wanted > 0) {
        *ioNumberFrames = 0;
        buf.mDataByteSize = 0;
        return kAudioFileUnspecifiedError;
    }
    *ioNumberFrames = static_cast<UInt32>(got);
    // Shrinks the stated size to the data delivered. A caller reusing the list must restore the
    // capacity before the next read, or that read is cut to this size.
    buf.mDataByteSize = static_cast<UInt32>(got) * frameBytes;
    buf.mNumberChannels = channels;
    return noErr;
}

OSStatus ExtAudioFileSeek(ExtAudioFileRef file, SInt64 frameOffset) {
    if (!file) return kAudioFileNotOpenError;
    if (frameOffset < 0 || sf_seek(file->file, frameOffset, SEEK_SET) < 0) return kExtAudioFileError_InvalidSeek;
    return noErr;
}

OSStatus ExtAudioFileTell(ExtAudioFileRef file, SInt64* outFrameOffset) {
    if (!file) return kAudioFileNotOpenError;
    if (!outFrameOffset) return kAudioFileUnspecifiedError;
    // Moving by zero frames from the current place answers the position without changing it.
    sf_count_t pos = sf_seek(file->file, 0, SEEK_CUR);
    if (pos < 0) return kExtAudioFileError_InvalidSeek;
    *outFrameOffset = pos;
    return noErr;
}

OSStatus ExtAudioFileDispose(ExtAudioFileRef file) {
    if (!file) return kAudioFileNotOpenError;
    // Must come before the delete, as the libsndfile handle is stored in the struct.
    sf_close(file->file);
    delete file;
    return noErr;
}
