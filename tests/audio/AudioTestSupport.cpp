/*
 * Makes sound files for the audio tests and measures what comes out. Tones are written and read
 * back through libsndfile, and the strength of one frequency or the peak is computed from the
 * samples. The OpenAL Soft driver is chosen through environment variables, so that must happen
 * before the library reads them. Waiting is done either by running the main loop, for results
 * delivered there, or by plain sleeping.
 */
#include "AudioTestSupport.h"

#include <AL/al.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"

namespace {
// Tests are silent unless one asks for another driver.
[[maybe_unused]] const bool g_silent = [] {
    // Runs during static initialisation, before main, and replaces any value from the shell.
    setenv("ALSOFT_DRIVERS", "null", 1);
    return true;
}();
}  // namespace

namespace audiotest {

bool writeTone(const std::string& path, const Tone& tone) {
    SF_INFO info{};
    info.samplerate = tone.rate;
    info.channels = tone.channels;
    info.format = tone.format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    // Rounds to whole frames: 0.2 s at 44100 Hz gives 8820. Every channel gets the same sample.
    const auto frames = static_cast<size_t>(std::lround(tone.seconds * tone.rate));
    std::vector<double> data(frames * static_cast<size_t>(tone.channels));
    for (size_t i = 0; i < frames; ++i) {
        double v = tone.amplitude * std::sin(2.0 * M_PI * tone.frequency * static_cast<double>(i) / tone.rate);
        for (size_t c = 0; c < static_cast<size_t>(tone.channels); ++c) data[i * static_cast<size_t>(tone.channels) + c] = v;
    }
    const sf_count_t written = sf_writef_double(f, data.data(), static_cast<sf_count_t>(frames));
    sf_close(f);
    return written == static_cast<sf_count_t>(frames);
}

bool readSamples(const std::string& path, Samples* out) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return false;
    out->rate = info.samplerate;
    out->channels = info.channels;
    out->data.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_float(f, out->data.data(), info.frames);
    sf_close(f);
    // Cuts the buffer to the frames really read, which may be fewer than the header promised; an
    // error counts as none.
    out->data.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)) * static_cast<size_t>(info.channels));
    return true;
}

// Goertzel's algorithm on the first channel only. The result is scaled to the sine's amplitude, so
// a 0.5 tone over whole cycles gives about 0.5.
double toneAmplitude(const Samples& s, size_t firstFrame, size_t frames, double frequency) {
    const size_t end = std::min(s.frames(), firstFrame + frames);
    if (end <= firstFrame) return 0;
    const double w = 2.0 * M_PI * frequency / s.rate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = firstFrame; i < end; ++i) {
        const double s0 = s.data[i * static_cast<size_t>(s.channels)] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(end - firstFrame);
}

float peak(const Samples& s, size_t firstFrame, size_t frames) {
    const size_t end = std::min(s.frames(), firstFrame + frames) * static_cast<size_t>(s.channels);
    float p = 0;
    for (size_t i = firstFrame * static_cast<size_t>(s.channels); i < end; ++i) p = std::max(p, std::fabs(s.data[i]));
    return p;
}

bool runMainLoopUntil(const std::function<bool()>& done, double timeout) {
    const double until = NSClock::monotonic() + timeout;
    while (!done()) {
        const double left = until - NSClock::monotonic();
        if (left <= 0) return done();
        // Turns of at most 10 ms keep the condition checked often.
        NSRunLoop::mainRunLoop()->runOnce(std::min(left, 0.01));
    }
    return true;
}

void runMainLoopFor(double seconds) {
    runMainLoopUntil([] { return false; }, seconds);
}

void useOpenALDriver(const std::string& driver) { setenv("ALSOFT_DRIVERS", driver.c_str(), 1); }

void recordOpenALOutputTo(const std::string& dir) {
    useOpenALDriver("wave");
    const std::string conf = dir + "/alsoft.conf";
    std::ofstream(conf) << "[general]\nfrequency=44100\nchannels=stereo\n[wave]\nfile=" << dir << "/out.wav\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
}

// Works from the file's length, because the header's sizes are not filled in until the device
// closes. With 4 bytes a frame, 4044 bytes make 1000 frames; -1 means no usable header yet.
long long waveFramesWritten(const std::string& wave) {
    std::ifstream in(wave, std::ios::binary | std::ios::ate);
    const long long size = in ? static_cast<long long>(in.tellg()) : -1;
    unsigned char header[34] = {};
    if (size < 44 || !in.seekg(0) || !in.read(reinterpret_cast<char*>(header), sizeof header)) return -1;
    const int blockAlign = header[32] | header[33] << 8;  // of the "fmt " chunk, the first after "WAVE"
    return blockAlign > 0 ? (size - 44) / blockAlign : -1;
}

bool waitForAudio(const std::function<bool()>& done) {
    // Gives up after 30000 sleeps of at least 1 ms, so 30 s or more.
    for (int i = 0; i < 30000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

bool waitUntilSourceStopped(unsigned source) {
    return waitForAudio([source] {
        // A failed query leaves this value alone; the error check then ends the wait, also with
        // true.
        ALint state = AL_PLAYING;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_STOPPED || alGetError() != AL_NO_ERROR;
    });
}

}  // namespace audiotest
