/*
 * Opens files with libsndfile and translates its format codes into a stream description.
 * openForReading vets the file first, and describe then takes the open handle and the info it
 * filled in. Integer and float PCM get a full frame layout, while other encodings get a format id
 * with the layout fields left at zero.
 */
#include "SndfileFormat.h"

#include <sys/stat.h>

#include <bit>

#include "AudioToolbox/AudioFile.h"

namespace audiotoolbox_detail {

namespace {
AudioFormatID compressedFormatId(int major, int subtype) {
    // Tested before the subtype, because a FLAC file's subtype names a PCM depth.
    if (major == SF_FORMAT_FLAC) return kAudioFormatFLAC;
    switch (subtype) {
    case SF_FORMAT_ULAW: return kAudioFormatULaw;
    case SF_FORMAT_ALAW: return kAudioFormatALaw;
    case SF_FORMAT_IMA_ADPCM: return kAudioFormatAppleIMA4;
    case SF_FORMAT_MPEG_LAYER_I: return kAudioFormatMPEGLayer1;
    case SF_FORMAT_MPEG_LAYER_II: return kAudioFormatMPEGLayer2;
    case SF_FORMAT_MPEG_LAYER_III: return kAudioFormatMPEGLayer3;
    case SF_FORMAT_VORBIS: return kAudioFormatVorbis;
    case SF_FORMAT_OPUS: return kAudioFormatOpus;
    case SF_FORMAT_ALAC_16:
    case SF_FORMAT_ALAC_20:
    case SF_FORMAT_ALAC_24:
    case SF_FORMAT_ALAC_32: return kAudioFormatAppleLossless;
    default: return kAudioFormatOtherCompressed;
    }
}
}  // namespace

AudioStreamBasicDescription describe(SNDFILE* file, const SF_INFO& info) {
    AudioStreamBasicDescription d;
    d.mSampleRate = info.samplerate;
    d.mChannelsPerFrame = static_cast<UInt32>(info.channels);
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const int subtype = info.format & SF_FORMAT_SUBMASK;

    // Still zero after the switch means the subtype is not plain PCM.
    UInt32 bits = 0;
    AudioFormatFlags flags = kAudioFormatFlagIsPacked;
    switch (subtype) {
    case SF_FORMAT_PCM_S8: bits = 8; flags |= kAudioFormatFlagIsSignedInteger; break;
    case SF_FORMAT_PCM_U8: bits = 8; break;
    case SF_FORMAT_PCM_16: bits = 16; flags |= kAudioFormatFlagIsSignedInteger; break;
    case SF_FORMAT_PCM_24: bits = 24; flags |= kAudioFormatFlagIsSignedInteger; break;
    case SF_FORMAT_PCM_32: bits = 32; flags |= kAudioFormatFlagIsSignedInteger; break;
    case SF_FORMAT_FLOAT: bits = 32; flags |= kAudioFormatFlagIsFloat; break;
    case SF_FORMAT_DOUBLE: bits = 64; flags |= kAudioFormatFlagIsFloat; break;
    default: break;
    }
    // FLAC carries integer PCM subtypes but is a compressed stream.
    if (bits == 0 || major == SF_FORMAT_FLAC) {
        d.mFormatID = compressedFormatId(major, subtype);
        return d;
    }
    const bool swapped = sf_command(file, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
    const bool hostBig = std::endian::native == std::endian::big;
    // Swapping needed on a little-endian host, or not needed on a big-endian one, both mean
    // big-endian data. Single bytes have no order.
    if (bits > 8 && swapped != hostBig) flags |= kAudioFormatFlagIsBigEndian;
    d.mFormatID = kAudioFormatLinearPCM;
    d.mFormatFlags = flags;
    d.mBitsPerChannel = bits;
    d.mFramesPerPacket = 1;
    // 24-bit stereo gives 24 / 8 * 2 = 6 bytes.
    d.mBytesPerFrame = bits / 8 * d.mChannelsPerFrame;
    d.mBytesPerPacket = d.mBytesPerFrame;
    return d;
}

OSStatus openForReading(const std::string& path, SNDFILE** outFile, SF_INFO* outInfo) {
    *outFile = nullptr;
    struct stat st;
    // Checked before sf_open so that a missing file gets its own status instead of an unsupported
    // type.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return kAudioFileFileNotFoundError;
    if (!S_ISREG(st.st_mode)) return kAudioFilePermissionsError;
    // libsndfile expects a zeroed format field when opening for reading.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return kAudioFileUnsupportedFileTypeError;
    // Later code divides by a frame size built from the channel count, so zero must not get
    // through.
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
        sf_close(f);
        return kAudioFileUnsupportedDataFormatError;
    }
    *outFile = f;
    *outInfo = info;
    return noErr;
}

}  // namespace audiotoolbox_detail
