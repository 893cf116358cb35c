// The sound-file readers over the platform's audio-file services.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "AudioTestSupport.h"
#include "AudioToolbox/AudioFile.h"
#include "AudioToolbox/ExtAudioFile.h"
#include "CDOpenALSupport.h"
#include "TestPaths.h"

using namespace audiotest;

namespace {
// Writes small fixtures with libsndfile, loads them through CDReadAudioFileData and checks the
// format, rate and bytes that come back, then drives the AudioFile and ExtAudioFile services
// directly. Loading goes by file name: .wav and names without an extension are taken as PCM
// unchanged or refused, while other extensions are converted to 16-bit PCM. readFile gathers a
// load into a ReadResult, which owns the sample buffer and releases it with free; null data means
// the load failed. A fixture must be fully written and closed before it is read.
struct ReadResult {
    std::unique_ptr<void, decltype(&std::free)> data{nullptr, &std::free};
    ALsizei size = -1;
    ALenum format = 0;
    ALsizei rate = -1;
};

ReadResult readFile(const std::string& path) {
    ReadResult r;
    r.data.reset(CDReadAudioFileData(path, &r.size, &r.format, &r.rate));
    return r;
}
}  // namespace

// The table covers both routes. The .wav cases load only as 8- or 16-bit little-endian PCM, mono
// or stereo, since nothing on that route converts; 24-bit samples load from a .flac because the
// other route converts them. Three channels fail on both.
TEST(Readers, AcceptWhatOpenALTakesAndRefuseTheRest) {
    ScratchDir dir;
    struct Case {
        const char* name;
        int format;
        int channels;
        bool loads;
        ALenum alFormat;
        int bytesPerFrame;
    } cases[] = {
        {"stereo8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, true, AL_FORMAT_STEREO8, 2},
        {"mono8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, true, AL_FORMAT_MONO8, 1},
        {"mono16.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, true, AL_FORMAT_MONO16, 2},
        {"stereo16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, true, AL_FORMAT_STEREO16, 4},  // no extension: PCM
        {"deep24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, false, 0, 0},
        {"three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, false, 0, 0},
        {"bigendian.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 1, false, 0, 0},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, false, 0, 0},
        {"adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, false, 0, 0},
        // Other extensions are converted to 16-bit PCM, whatever their layout.
        {"bigendian.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, true, AL_FORMAT_STEREO16, 4},
        {"deep24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, true, AL_FORMAT_MONO16, 2},
        {"three.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 3, false, 0, 0},
        {"voice.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, true, AL_FORMAT_MONO16, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tone tone;
        tone.format = c.format;
        tone.channels = c.channels;
        ASSERT_TRUE(writeTone(dir.file(c.name), tone));
        ReadResult r = readFile(dir.file(c.name));
        EXPECT_EQ(r.data != nullptr, c.loads);
        // A refused file leaves nothing more to check, and a load that failed against expectation
        // was already reported above, so the loop moves on instead of dividing by a bytesPerFrame
        // of 0.
        if (!c.loads || !r.data) continue;
        EXPECT_EQ(r.format, c.alFormat);
        EXPECT_EQ(r.rate, 22050);
        // Compressed streams may pad the end a little; PCM is exact.
        const int frames = r.size / c.bytesPerFrame;
        EXPECT_EQ(r.size % c.bytesPerFrame, 0);
        // 5513 frames is a quarter second at 22050 Hz, rounded up from 5512.5. The slack of 600
        // frames applies to the PCM cases too, so this line does not prove an exact count for
        // them.
        EXPECT_NEAR(frames, 5513, 600);
    }
}

TEST(Readers, PcmBytesArriveAsWritten) {
    ScratchDir dir;
    // 16-bit: signed little-endian samples as written.
    {
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(dir.file("ramp.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        // The ramp holds zero, both signs next to zero and both ends of the 16-bit range, so a
        // wrong sign, swapped bytes or clipping changes the comparison. Six mono samples make the
        // 12 bytes expected below.
        short ramp[] = {0, 1, -1, 32767, -32768, 1234};
        sf_writef_short(f, ramp, 6);
        // Closing completes the header's sizes and flushes the data, so it must come before the
        // read.
        sf_close(f);
        ReadResult r = readFile(dir.file("ramp.wav"));
        ASSERT_NE(r.data, nullptr);
        ASSERT_EQ(r.size, 12);
        EXPECT_EQ(std::memcmp(r.data.get(), ramp, sizeof ramp), 0);
        EXPECT_EQ(r.rate, 8000);
    }
    // 8-bit: unsigned, centred on 128, as OpenAL expects.
    {
        Tone tone;
        tone.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
        tone.amplitude = 0.0;
        ASSERT_TRUE(writeTone(dir.file("silence8.wav"), tone));
        ReadResult r = readFile(dir.file("silence8.wav"));
        ASSERT_NE(r.data, nullptr);
        auto* bytes = static_cast<unsigned char*>(r.data.get());
        EXPECT_EQ(bytes[0], 128);
        EXPECT_EQ(bytes[r.size - 1], 128);
    }
}

TEST(Readers, TruncatedWavGivesOnlyTheBytesItHolds) {
    ScratchDir dir;
    Tone tone;
    ASSERT_TRUE(writeTone(dir.file("whole.wav"), tone));
    // Cut the data short; the header still promises every frame.
    const auto full = std::filesystem::file_size(dir.file("whole.wav"));
    std::filesystem::copy_file(dir.file("whole.wav"), dir.file("cut.wav"));
    std::filesystem::resize_file(dir.file("cut.wav"), full - 4000);
    ReadResult r = readFile(dir.file("cut.wav"));
    ASSERT_NE(r.data, nullptr);
    // A plain WAV header takes 44 bytes, so after the cut at most full - 4044 bytes of samples
    // remain. A reader that went by the header would report up to 4000 more than the file has.
    EXPECT_LE(r.size, static_cast<ALsizei>(full - 4000 - 44));
    EXPECT_GT(r.size, 0);
    EXPECT_EQ(r.size % 2, 0);
    // Not a sound file at all, and no file.
    std::ofstream(dir.file("text.wav")) << "RIFF but not really";
    // Each kind of failure gives null data: content that is no sound, a missing file on the PCM
    // route, a missing one on the converting route, and an empty path.
    EXPECT_EQ(readFile(dir.file("text.wav")).data, nullptr);
    EXPECT_EQ(readFile(dir.file("missing.wav")).data, nullptr);
    EXPECT_EQ(readFile(dir.file("missing.mp3")).data, nullptr);
    EXPECT_EQ(readFile("").data, nullptr);
}

TEST(Readers, Mp3IsDecodedTo16BitPcm) {
    ScratchDir dir;
    Tone tone;
    tone.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    tone.rate = 44100;
    tone.seconds = 0.5;
    tone.channels = 2;
    if (!writeTone(dir.file("shot.mp3"), tone)) GTEST_SKIP() << "libsndfile here cannot write MP3 to make the fixture";
    ReadResult r = readFile(dir.file("shot.mp3"));
    ASSERT_NE(r.data, nullptr);
    EXPECT_EQ(r.format, AL_FORMAT_STEREO16);
    EXPECT_EQ(r.rate, 44100);
    const int frames = r.size / 4;
    // Half a second at 44100 Hz is 22050 frames of 4 bytes each. The slack allows for the padding
    // that MP3 coding adds at the ends.
    EXPECT_NEAR(frames, 22050, 2000);
    // The tone survives the round trip at about its level.
    Samples s;
    s.rate = r.rate;
    s.channels = 2;
    auto* pcm = static_cast<int16_t*>(r.data.get());
    for (int i = 0; i < frames * 2; ++i) s.data.push_back(pcm[i] / 32768.0f);
    EXPECT_NEAR(toneAmplitude(s, 4410, 8820, 440.0), 0.5, 0.1);
    EXPECT_LT(toneAmplitude(s, 4410, 8820, 1000.0), 0.05);
}

TEST(Readers, FloatFilesConvertAtTheirOwnLevel) {
    ScratchDir dir;
    Tone tone;
    tone.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    tone.amplitude = 0.25;
    // Named so that it goes through the converting reader.
    ASSERT_TRUE(writeTone(dir.file("quiet.float"), tone));
    ReadResult r = readFile(dir.file("quiet.float"));
    ASSERT_NE(r.data, nullptr);
    EXPECT_EQ(r.format, AL_FORMAT_MONO16);
    auto* pcm = static_cast<int16_t*>(r.data.get());
    int16_t top = 0;
    for (int i = 0; i < r.size / 2; ++i) top = std::max<int16_t>(top, pcm[i]);
    // Amplitude 0.25 peaks at 0.25 * 32767, about 8192. Converting with normalisation to full
    // scale would put the peak near 32767 instead.
    EXPECT_NEAR(top, 0.25 * 32767, 40);
}

// Works one layer below the readers: the services report the layout and hand over raw bytes, with
// no conversion. Sizes and byte counts go in as capacity and come back as the amount delivered,
// which is why they are set again before each call.
TEST(AudioFileServices, DescribeLayoutsAndReadRawFramesOnly) {
    ScratchDir dir;
    Tone tone;
    tone.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    tone.channels = 2;
    ASSERT_TRUE(writeTone(dir.file("be.aiff"), tone));
    AudioFileID file = nullptr;
    ASSERT_EQ(AudioFileOpenURL(dir.file("be.aiff"), kAudioFileReadPermission, 0, &file), noErr);
    AudioStreamBasicDescription d;
    UInt32 size = sizeof d;
    ASSERT_EQ(AudioFileGetProperty(file, kAudioFilePropertyDataFormat, &size, &d), noErr);
    EXPECT_EQ(d.mFormatID, kAudioFormatLinearPCM);
    EXPECT_TRUE(d.mFormatFlags & kAudioFormatFlagIsBigEndian);
    EXPECT_TRUE(d.mFormatFlags & kAudioFormatFlagIsSignedInteger);
    EXPECT_EQ(d.mBitsPerChannel, 16u);
    EXPECT_EQ(d.mBytesPerFrame, 4u);
    UInt64 bytes = 0;
    size = sizeof bytes;
    ASSERT_EQ(AudioFileGetProperty(file, kAudioFilePropertyAudioDataByteCount, &size, &bytes), noErr);
    EXPECT_EQ(bytes, 5513u * 4);
    // A short property buffer, an unaligned start, and reading past the end.
    size = 2;
    EXPECT_EQ(AudioFileGetProperty(file, kAudioFilePropertyDataFormat, &size, &d), kAudioFileBadPropertySizeError);
    char buf[64];
    UInt32 n = sizeof buf;
    // Byte 2 falls inside the first 4-byte frame, so it is refused as a start.
    EXPECT_EQ(AudioFileReadBytes(file, false, 2, &n, buf), kAudioFilePositionError);
    n = 63;
    EXPECT_EQ(AudioFileReadBytes(file, false, 4, &n, buf), noErr);
    EXPECT_EQ(n, 60u);  // whole frames only
    n = sizeof buf;
    // Only two frames are left at this offset, and a short read still succeeds; a start at the
    // very end, below, reports end of file.
    EXPECT_EQ(AudioFileReadBytes(file, false, static_cast<SInt64>(bytes) - 8, &n, buf), noErr);
    EXPECT_EQ(n, 8u);
    n = sizeof buf;
    EXPECT_EQ(AudioFileReadBytes(file, false, static_cast<SInt64>(bytes), &n, buf), kAudioFileEndOfFileError);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(AudioFileClose(file), noErr);

    EXPECT_EQ(AudioFileOpenURL(dir.file("nothing.wav"), kAudioFileReadPermission, 0, &file),
              kAudioFileFileNotFoundError);
    // The variable still held the closed file's id, so null here shows that a failed open clears
    // it.
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(AudioFileOpenURL(dir.file("be.aiff"), kAudioFileReadWritePermission, 0, &file),
              kAudioFilePermissionsError);
}

// An order of steps is enforced: open, choose a client format, then read. A refused format leaves
// the file open for another try.
TEST(AudioFileServices, ExtendedFileRefusesClientFormatsItCannotMake) {
    ScratchDir dir;
    Tone tone;
    tone.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    ASSERT_TRUE(writeTone(dir.file("v.ogg"), tone));
    ExtAudioFileRef file = nullptr;
    ASSERT_EQ(ExtAudioFileOpenURL(dir.file("v.ogg"), &file), noErr);
    AudioStreamBasicDescription f;
    UInt32 size = sizeof f;
    ASSERT_EQ(ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileDataFormat, &size, &f), noErr);
    EXPECT_EQ(f.mFormatID, kAudioFormatVorbis);
    // Reading before a client format is chosen is out of order.
    int16_t pcm[256];
    AudioBufferList list;
    list.mNumberBuffers = 1;
    list.mBuffers[0].mData = pcm;
    list.mBuffers[0].mDataByteSize = sizeof pcm;
    UInt32 frames = 256;
    EXPECT_EQ(ExtAudioFileRead(file, &frames, &list), kExtAudioFileError_InvalidOperationOrder);

    AudioStreamBasicDescription c;
    c.mFormatID = kAudioFormatLinearPCM;
    c.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    c.mChannelsPerFrame = 1;
    c.mBitsPerChannel = 16;
    c.mFramesPerPacket = 1;
    c.mBytesPerFrame = c.mBytesPerPacket = 2;
    c.mSampleRate = 44100;  // no resampling
    EXPECT_EQ(ExtAudioFileSetProperty(file, kExtAudioFileProperty_ClientDataFormat, sizeof c, &c),
              kExtAudioFileError_InvalidDataFormat);
    c.mSampleRate = 22050;
    ASSERT_EQ(ExtAudioFileSetProperty(file, kExtAudioFileProperty_ClientDataFormat, sizeof c, &c), noErr);
    // The count is cut to the buffer's capacity.
    frames = 1000;
    ASSERT_EQ(ExtAudioFileRead(file, &frames, &list), noErr);
    EXPECT_EQ(frames, 256u);
    EXPECT_EQ(list.mBuffers[0].mDataByteSize, 512u);
    SInt64 pos = -1;
    EXPECT_EQ(ExtAudioFileTell(file, &pos), noErr);
    EXPECT_EQ(pos, 256);
    EXPECT_EQ(ExtAudioFileSeek(file, -1), kExtAudioFileError_InvalidSeek);
    EXPECT_EQ(ExtAudioFileDispose(file), noErr);
}
