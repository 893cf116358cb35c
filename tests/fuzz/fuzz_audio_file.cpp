// Untrusted sound files: the PCM reader (".wav") and the converting reader
// (any other extension) that load effects into sound buffers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CDOpenALSupport.h"
#include "FuzzScratch.h"

namespace {
// Read by nobody; keeps the sample walk from being optimised away.
volatile unsigned g_sampleSum;

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void readAndCheck(const std::string& path) {
    ALsizei size = -1, rate = -1;
    ALenum format = 0;
    void* block = CDReadAudioFileData(path, &size, &format, &rate);
    if (!block) return;
    int frameBytes = 0;
    switch (format) {
    case AL_FORMAT_MONO8: frameBytes = 1; break;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8: frameBytes = 2; break;
    case AL_FORMAT_STEREO16: frameBytes = 4; break;
    default: std::abort();
    }
    // A block that OpenAL can take: whole frames, a real rate.
    if (size <= 0 || size % frameBytes != 0 || rate <= 0) std::abort();
    // Every byte it claims lies inside the block.
    const auto* bytes = static_cast<const uint8_t*>(block);
    unsigned sum = 0;
    for (ALsizei i = 0; i < size; ++i) sum += bytes[i];
    g_sampleSum = sum;
    std::free(block);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader is chosen by extension; the decoder also guesses by it.
    for (const char* name : {"/sound.wav", "/sound.mp3"}) {
        const std::string path = std::string(fuzzScratchDir("fuzz_audio_file")) + name;
        if (!writeFile(path, data, size)) std::abort();
        readAndCheck(path);
    }
    return 0;
}
