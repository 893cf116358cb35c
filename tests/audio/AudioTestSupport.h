#pragma once
// Helpers for the audio tests: sound files made with libsndfile, pumping the
// main run loop, and running a test body in a fresh child process (OpenAL
// Soft reads its driver choice once per process).
#include <sndfile.h>

#include <functional>
#include <string>
#include <vector>

namespace audiotest {

struct Tone {
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    int channels = 1;
    int rate = 22050;
    double seconds = 0.25;
    double frequency = 440.0;
    double amplitude = 0.5;
};

// Writes a sine tone (the same on every channel); false when libsndfile refuses.
bool writeTone(const std::string& path, const Tone& tone);

// Every sample of a file as floats (interleaved), with its rate and channels.
struct Samples {
    std::vector<float> data;
    int rate = 0;
    int channels = 0;
    size_t frames() const { return channels ? data.size() / static_cast<size_t>(channels) : 0; }
};
bool readSamples(const std::string& path, Samples* out);

// Energy of one frequency in a run of the first channel (Goertzel), as an
// amplitude estimate, and the run's peak over all channels.
double toneAmplitude(const Samples& s, size_t firstFrame, size_t frames, double frequency);
float peak(const Samples& s, size_t firstFrame, size_t frames);

// Runs the main run loop until `done` answers true or `timeout` seconds pass;
// answers `done()`.
bool runMainLoopUntil(const std::function<bool()>& done, double timeout);
void runMainLoopFor(double seconds);

// Sets OpenAL Soft's output driver before the first device is opened.
void useOpenALDriver(const std::string& driver);
// Sends everything OpenAL Soft plays (44.1 kHz stereo) to dir/out.wav; must
// run before the process opens its first device.
void recordOpenALOutputTo(const std::string& dir);
// Frames the wave output has written to `wave` so far (the device's own
// clock), from the file's size and the frame size in its header; -1 before
// the file has a header.
long long waveFramesWritten(const std::string& wave);
// Polls `done` every millisecond until it answers true; false after 30 s, a
// safety net only: the waits of the recording tests follow the audio's own
// clock, whatever the pace of the machine.
bool waitForAudio(const std::function<bool()>& done);
// Waits until the source (an OpenAL source id) has played to its end.
bool waitUntilSourceStopped(unsigned source);

}  // namespace audiotest
