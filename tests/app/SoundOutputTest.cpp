// The game's sound output as a user meets it: a machine without a sound
// device, and the device closed at exit (seen through OpenAL Soft's wave
// writer, which fills in the file's sizes only when the device closes).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestPaths.h"

namespace {
int soundOutputOccurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

uint32_t le32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return v;
}
}  // namespace

TEST(SoundOutput, WithoutASoundDeviceOneLineSaysSoundIsOff) {
    ScratchDir scratch;
    // ALSA with an empty configuration, which has no default device, on any
    // machine: as on one without a sound card, the default cannot open.
    std::ofstream(scratch.file("alsa.conf")) << "";
    ChildProcess game({BIRDGAME_PATH, "--headless", "--fixed-step", "--frames", "120", "--home", scratch.file("home")},
                      {.unset = {"ALSOFT_LOGLEVEL", "ALSOFT_CONF"},
                       .set = {"ALSOFT_DRIVERS=alsa", "ALSA_CONFIG_PATH=" + scratch.file("alsa.conf")}});
    ASSERT_TRUE(game.wait());
    EXPECT_EQ(game.status(), 0) << game.err();
    const std::string err = game.err();
    EXPECT_EQ(soundOutputOccurrences(err, "no sound device: sound is off"), 1) << err;
    for (const char* noise : {"ALSA lib", "AL lib", "(EE)", "(WW)", "[ALSOFT]"})
        EXPECT_EQ(err.find(noise), std::string::npos) << noise << " in\n" << err;
}

TEST(SoundOutput, TheDeviceIsClosedAtExitSoARecordingGetsItsSizes) {
    ScratchDir scratch;
    const std::string wave = scratch.file("out.wav"), conf = scratch.file("alsoft.conf");
    std::ofstream(conf) << "[general]\nfrequency=44100\nchannels=stereo\n[wave]\nfile=" << wave << "\n";
    ChildProcess game({BIRDGAME_PATH, "--headless", "--fixed-step", "--frames", "60", "--home", scratch.file("home")},
                      {.set = {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + conf}});
    ASSERT_TRUE(game.wait());
    EXPECT_EQ(game.status(), 0) << game.err();
    std::ifstream in(wave, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(bytes.size(), 44u);
    ASSERT_EQ(bytes.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8) << "the RIFF size was never written";
    // Chunks after "WAVE": the data chunk's size is what follows it.
    size_t at = 12;
    while (at + 8 <= bytes.size() && bytes.compare(at, 4, "data") != 0) at += 8 + le32(bytes, at + 4);
    ASSERT_LE(at + 8, bytes.size()) << "no data chunk";
    EXPECT_EQ(le32(bytes, at + 4), bytes.size() - at - 8) << "the data size was never written";
    EXPECT_GT(le32(bytes, at + 4), 0u);
}
