#pragma once
// Sound synthesis for the bundle: the game's effects and its looping tune, made from
// oscillators, filtered noise and plucked strings, written as 16-bit PCM WAV or MP3.
#include <cstdint>
#include <string>
#include <vector>

namespace birdtools {

struct Sound {
    int rate = 22050;
    std::vector<float> samples;  // mono, -1 to 1
    bool loops = false;          // made to repeat seamlessly: no fades at the ends

    double seconds() const { return static_cast<double>(samples.size()) / rate; }
};

// The effect of that file name (e.g. "click.wav"); false for a name with no recipe.
bool synthesizeEffect(const std::string& name, Sound& out);
// Every file name synthesizeEffect knows, in the order the game preloads them.
const std::vector<std::string>& effectNames();

// The menu and game tune: about a minute that loops without a seam.
Sound synthesizeSoundtrack();

// Scales the sound so its loudest sample is `peak`.
void normalize(Sound& sound, float peak);

// Writes 16-bit PCM WAV, or MP3 when the path ends in ".mp3" (at `mp3Quality`, 0 best
// to 1 smallest, constant bit rate). Samples are rounded to 16 bits here, so the file
// depends only on the samples.
bool writeSound(const std::string& path, const Sound& sound, std::string* error, double mp3Quality = 0.5);

}  // namespace birdtools
