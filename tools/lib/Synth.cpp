/*
 * Computes the sound effects and a looping tune from formulas, and writes sounds as WAV or MP3.
 * Each effect is a named recipe that adds tones, filtered noise or grains into one mono buffer;
 * synthesizeEffect runs it, fades the ends unless it loops, and normalises the level.
 * synthesizeSoundtrack mixes small instruments over a chord table into a longer buffer and folds
 * the tail back onto the start. Noise comes from generators with fixed seeds, so the order of the
 * random draws is part of each result.
 */
#include "Synth.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace birdtools {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A small fixed random source, so every run makes the same sounds.
class Rng {
public:
    // A zero state would stay zero through all the shifts, so a zero seed becomes 1.
    explicit Rng(uint32_t seed) : state_(seed ? seed : 1) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Dropping the low 8 bits leaves 24, and dividing by 2^24 keeps the result below 1.
    double uniform() { return (next() >> 8) / 16777216.0; }  // [0, 1)
    double noise() { return uniform() * 2.0 - 1.0; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint32_t state_;
};

// Attack to 1 in `attack` seconds, then exponential decay with time constant `decay`.
double env(double t, double attack, double decay) {
    // Silence before zero lets a caller delay an envelope by shifting its time, as the second
    // stroke of the flap does with t - 0.05.
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    // Continues from exactly 1 at the end of the attack, and has fallen to about 0.37 one `decay`
    // later.
    return std::exp(-(t - attack) / decay);
}

// `y` is the filter's memory. Both low and high advance it, so one instance should get a single
// call per sample.
struct OnePole {
    double a = 1, y = 0;
    OnePole(double cutoff, int rate) { setCutoff(cutoff, rate); }
    // Turns a cutoff into the share of the gap closed on each sample: 1400 Hz at a rate of 22050
    // gives about 0.33.
    void setCutoff(double cutoff, int rate) { a = 1.0 - std::exp(-kTwoPi * cutoff / rate); }
    double low(double x) { return y += a * (x - y); }
    double high(double x) { return x - low(x); }
};

// Band-pass of constant peak gain (the usual two-pole, two-zero form).
struct BandPass {
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(double centre, double q, int rate) { set(centre, q, rate); }
    // Changes only the coefficients and keeps the stored samples, so the centre can move in the
    // middle of a sound without restarting the filter.
    void set(double centre, double q, int rate) {
        double w = kTwoPi * centre / rate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double operator()(double x) {
        double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value has to be moved before the newer one overwrites it.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

Sound blank(double seconds, int rate = 22050) {
    Sound s;
    s.rate = rate;
    // 0.06 seconds at 22050 give 1323 samples.
    s.samples.assign(static_cast<size_t>(std::lround(seconds * rate)), 0.0f);
    return s;
}

// Adds a tone whose frequency follows `freq(t)`, shaped by `amp(t)`, from `start` seconds.
void addTone(Sound& s, double start, double length, const std::function<double(double)>& freq,
             const std::function<double(double)>& amp, const std::vector<double>& harmonics = {1.0}) {
    // The phase is summed step by step instead of taken from freq * t, so a gliding pitch moves
    // without jumps.
    double phase = 0;
    size_t from = static_cast<size_t>(start * s.rate), count = static_cast<size_t>(length * s.rate);
    // A tone that runs past the end of the sound is cut there, so callers may ask for more than
    // fits.
    for (size_t i = 0; i < count && from + i < s.samples.size(); ++i) {
        double t = static_cast<double>(i) / s.rate;
        double v = 0;
        // Entry h sounds at h + 1 times the base frequency, so {1.0, 0.5} adds the octave at half
        // strength.
        for (size_t h = 0; h < harmonics.size(); ++h) v += harmonics[h] * std::sin(phase * (h + 1));
        s.samples[from + i] += static_cast<float>(v * amp(t));
        phase += kTwoPi * freq(t) / s.rate;
    }
}

// Adds band-passed noise shaped by `amp(t)`; the centre may move with time.
void addNoise(Sound& s, Rng& rng, double start, double length, const std::function<double(double)>& centre, double q,
              const std::function<double(double)>& amp) {
    // A single filter serves the whole burst, so its state carries over from sample to sample.
    BandPass bp(centre(0), q, s.rate);
    size_t from = static_cast<size_t>(start * s.rate), count = static_cast<size_t>(length * s.rate);
    for (size_t i = 0; i < count && from + i < s.samples.size(); ++i) {
        double t = static_cast<double>(i) / s.rate;
        // Recomputing the coefficients takes a sine and a cosine, so the centre is followed only
        // every 32 samples, about 1.5 ms at 22050.
        if ((i & 31) == 0) bp.set(centre(t), q, s.rate);
        // Every sample draws one random number, so a change of length shifts all later draws from
        // the same generator.
        s.samples[from + i] += static_cast<float>(bp(rng.noise()) * amp(t));
    }
}

// Short bursts of filtered noise at random times: pebbles, leaves, cracks.
void addGrains(Sound& s, Rng& rng, int count, double spread, double centreLo, double centreHi, double decayLo,
               double decayHi, double level) {
    for (int g = 0; g < count; ++g) {
        // The exponent pulls the times forward: a draw of 0.5 lands at about 0.33 of the spread.
        double at = spread * std::pow(rng.uniform(), 1.6);  // denser at the start
        double centre = rng.range(centreLo, centreHi), decay = rng.range(decayLo, decayHi);
        // The last factor falls from 1 at the start to 0.4 at the end of the spread, so late
        // grains are quieter.
        double gain = level * rng.range(0.35, 1.0) * (1.0 - 0.6 * at / spread);
        // Six decay times bring a grain well under 1 % of its peak before it is cut. The centre
        // ignores time, so a grain keeps its colour.
        addNoise(s, rng, at, decay * 6, [=](double) { return centre; }, 2.5,
                 [=](double t) { return gain * env(t, 0.0007, decay); });
    }
}

// Gentle fades at the ends so a one-shot sound never starts or stops with a click.
void fadeEnds(Sound& s, double in, double out) {
    // At 22050, fades of 0.001 and 0.006 seconds cover 22 and 132 samples.
    size_t n = s.samples.size(), a = static_cast<size_t>(in * s.rate), b = static_cast<size_t>(out * s.rate);
    for (size_t i = 0; i < a && i < n; ++i) s.samples[i] *= static_cast<float>(static_cast<double>(i) / a);
    // Counts back from the last sample, which is multiplied by zero.
    for (size_t i = 0; i < b && i < n; ++i) s.samples[n - 1 - i] *= static_cast<float>(static_cast<double>(i) / b);
}

// Dividing by tanh(drive) keeps an input of 1 at 1, while quiet parts are raised and louder peaks
// are flattened.
void softClip(Sound& s, double drive) {
    for (float& v : s.samples) v = static_cast<float>(std::tanh(v * drive) / std::tanh(drive));
}

// Note 69 is 440 Hz and each 12 notes double it, so 81 gives 880.
double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Bell-like tones (a fundamental with inharmonic partials) one after another.
Sound arpeggio(const std::vector<double>& notes, double step, double seconds, uint32_t seed) {
    Sound s = blank(seconds);
    Rng rng(seed);
    for (size_t i = 0; i < notes.size(); ++i) {
        double f = midiHz(notes[i]);
        // Every note gets the rest of the sound to ring in, so it overlaps those that follow.
        double start = i * step;
        addTone(s, start, seconds - start, [=](double) { return f; },
                [](double t) { return 0.5 * env(t, 0.004, 0.18); }, {1.0, 0.0, 0.0, 0.0, 0.0, 0.0});
        // The upper partial fades with a constant of 0.07 seconds against 0.18 for the
        // fundamental, so each note starts bright and turns mellow.
        addTone(s, start, seconds - start, [=](double) { return f * 2.76; },
                [](double t) { return 0.15 * env(t, 0.002, 0.07); });
    }
    // A faint high hiss swells and fades as half a sine over the whole sound.
    addNoise(s, rng, 0, seconds, [](double) { return 6000.0; }, 1.2,
             [=](double t) { return 0.05 * std::sin(3.14159 * t / seconds); });
    return s;
}

// A periodic drone: every partial has a whole number of cycles in `seconds`, so the
// last sample runs straight into the first.
Sound drone(double seconds, const std::vector<std::pair<int, double>>& partials, int tremoloHz, double tremoloDepth) {
    Sound s = blank(seconds);
    // Tells synthesizeEffect to leave the ends alone, since a fade would be heard as a dip at
    // every repeat.
    s.loops = true;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        double t = static_cast<double>(i) / s.rate, v = 0;
        // Whole-number frequencies complete whole cycles only when `seconds` is itself whole; the
        // recipes pass 1.0.
        for (auto [hz, gain] : partials) v += gain * std::sin(kTwoPi * hz * t);
        // The factor swings between 1 and 1 - tremoloDepth: a depth of 0.45 goes down to 0.55.
        v *= 1.0 - tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * tremoloHz * t));
        s.samples[i] = static_cast<float>(v);
    }
    return s;
}

using Recipe = std::function<Sound()>;

// Built on the first call. The entries are functions, so nothing is synthesised until one is run,
// and each noisy recipe seeds its own generator, so editing one does not alter the others.
const std::vector<std::pair<std::string, Recipe>>& recipes() {
    static const std::vector<std::pair<std::string, Recipe>> table = {
        {"click.wav",
         [] {
             Sound s = blank(0.06);
             Rng rng(11);
             // Two tones that die within milliseconds give the click its body, and the noise after
             // them its sharp edge.
             addTone(s, 0, 0.06, [](double) { return 1850.0; }, [](double t) { return 0.7 * env(t, 0.0008, 0.009); });
             addTone(s, 0, 0.06, [](double) { return 3100.0; }, [](double t) { return 0.3 * env(t, 0.0005, 0.005); });
             addNoise(s, rng, 0, 0.02, [](double) { return 4000.0; }, 1.0,
                      [](double t) { return 0.6 * env(t, 0.0003, 0.003); });
             return s;
         }},
        {"gravel1.wav",
         [] {
             Sound s = blank(0.9);
             Rng rng(21);
             // Grains start within 0.75 seconds and last at most 6 * 0.014, so the latest ends
             // near 0.83, inside the sound.
             addGrains(s, rng, 34, 0.75, 1400, 4200, 0.004, 0.014, 0.9);
             addNoise(s, rng, 0, 0.9, [](double) { return 260.0; }, 0.8,
                      [](double t) { return 0.25 * env(t, 0.03, 0.25); });
             return s;
         }},
        {"gravel2.wav",
         [] {
             Sound s = blank(0.8);
             Rng rng(22);
             addGrains(s, rng, 28, 0.65, 1100, 3400, 0.005, 0.016, 0.9);
             addNoise(s, rng, 0, 0.8, [](double) { return 200.0; }, 0.8,
                      [](double t) { return 0.25 * env(t, 0.03, 0.22); });
             return s;
         }},
        {"dg_plane22.wav",
         [] {
             // A propeller engine: a buzzing 40 Hz saw, chopped 20 times a second.
             std::vector<std::pair<int, double>> partials;
             // Harmonics with gain 1/k are the series of a sawtooth, stopped here at 560 Hz.
             for (int k = 1; k <= 14; ++k) partials.push_back({40 * k, 1.0 / k});
             // 133 is no multiple of 40, so it roughens the buzz, yet as a whole number it still
             // loops cleanly.
             partials.push_back({133, 0.12});
             Sound s = drone(1.0, partials, 20, 0.45);
             OnePole lp(1400, s.rate);
             // Two passes so the filter's state at the start equals its state at the end.
             for (int pass = 0; pass < 2; ++pass)
                 for (float& v : s.samples) {
                     double y = lp.low(v);
                     // Only the second pass stores its output, so both passes filter the same
                     // input.
                     if (pass == 1) v = static_cast<float>(y);
                 }
             return s;
         }},
        {"belch06.wav",
         [] {
             Sound s = blank(0.75);
             Rng rng(51);
             double phase = 0;
             // Noise smoothed at 30 Hz becomes a slow random drift, used below to make the pitch
             // unsteady.
             OnePole jitter(30, s.rate);
             BandPass f1(620, 4, s.rate), f2(1150, 5, s.rate);
             for (size_t i = 0; i < s.samples.size(); ++i) {
                 double t = static_cast<double>(i) / s.rate;
                 double hz = 92 + 14 * std::sin(kTwoPi * 6.5 * t) + 120 * jitter.low(rng.noise()) - 20 * t;
                 // The phase counts cycles here, not radians; its fractional part is stretched to
                 // a saw between -1 and 1.
                 phase += hz / s.rate;
                 double saw = 2.0 * (phase - std::floor(phase)) - 1.0;
                 // Two band-passes emphasise the saw around 620 and 1150 Hz, much like the
                 // resonances of a throat.
                 double voice = 0.5 * saw + 1.6 * f1(saw) + 1.0 * f2(saw) + 0.15 * rng.noise();
                 // From 0.72 seconds on, the angle is held at 3.14159. That is slightly below pi,
                 // so the sine stays positive and the fractional power stays defined.
                 double a = std::pow(std::sin(3.14159 * std::min(1.0, t / 0.72)), 0.6) * (1.0 - 0.4 * t);
                 s.samples[i] = static_cast<float>(voice * a);
             }
             softClip(s, 1.6);
             return s;
         }},
        {"dg_hit.wav",
         [] {
             Sound s = blank(0.45);
             Rng rng(61);
             // The pitch drops from 180 towards 50 Hz with a constant of 50 ms, which is heard as
             // a thump.
             addTone(s, 0, 0.45, [](double t) { return 50 + 130 * std::exp(-t / 0.05); },
                     [](double t) { return 0.9 * env(t, 0.002, 0.11); });
             addNoise(s, rng, 0, 0.2, [](double) { return 900.0; }, 1.2,
                      [](double t) { return 0.9 * env(t, 0.001, 0.04); });
             // A short squawk.
             addTone(s, 0.015, 0.12, [](double t) { return 980 - 2800 * t; },
                     [](double t) { return 0.25 * env(t, 0.01, 0.04); }, {1.0, 0.5, 0.3});
             return s;
         }},
        {"dg_rope.wav",
         [] {
             Sound s = blank(0.3);
             Rng rng(71);
             // The centre slides from 3200 to 2300 Hz over the 0.3 seconds, while a 45 Hz ripple
             // moves the level between 0.2 and 1 times the envelope.
             addNoise(s, rng, 0, 0.3, [](double t) { return 3200 - 3000 * t; }, 3.0,
                      [&](double t) { return 1.2 * env(t, 0.02, 0.08) * (0.6 + 0.4 * std::sin(kTwoPi * 45 * t)); });
             addGrains(s, rng, 8, 0.15, 2500, 5000, 0.002, 0.006, 0.5);
             return s;
         }},
        {"timeslow.wav",
         [] {
             Sound s = blank(0.9);
             Rng rng(81);
             // Falls two octaves, from 880 to 220 Hz in 0.9 seconds, with a 7 Hz wobble of 2 %.
             addTone(s, 0, 0.9, [](double t) { return 880 * std::pow(0.25, t / 0.9) * (1 + 0.02 * std::sin(kTwoPi * 7 * t)); },
                     [](double t) { return 0.45 * env(t, 0.02, 0.5); }, {1.0, 0.3, 0.15});
             // The noise follows the tone down, its centre moving from 2550 to 510 Hz.
             addNoise(s, rng, 0, 0.9, [](double t) { return 2400 * std::pow(0.15, t / 0.9) + 150; }, 0.9,
                      [](double t) { return 0.5 * std::sin(3.14159 * t / 0.9); });
             return s;
         }},
        {"timenormal.wav",
         [] {
             Sound s = blank(0.6);
             Rng rng(91);
             // The opposite glide: 220 up to 880 Hz in 0.6 seconds.
             addTone(s, 0, 0.6, [](double t) { return 220 * std::pow(4.0, t / 0.6); },
                     [](double t) { return 0.45 * env(t, 0.05, 0.3); }, {1.0, 0.3, 0.15});
             addNoise(s, rng, 0, 0.6, [](double t) { return 300 + 2400 * t / 0.6; }, 0.9,
                      [](double t) { return 0.45 * std::sin(3.14159 * t / 0.6); });
             return s;
         }},
        {"sp_flap2.wav",
         [] {
             Sound s = blank(0.15);
             Rng rng(101);
             // Two strokes in one envelope: the second begins 50 ms later at 0.45 of the strength.
             addNoise(s, rng, 0, 0.15, [](double t) { return 900 - 2000 * t; }, 0.8,
                      [](double t) { return env(t, 0.012, 0.03) + 0.45 * env(t - 0.05, 0.01, 0.025); });
             return s;
         }},
        {"sp_rock.wav",
         [] {
             Sound s = blank(0.8);
             Rng rng(111);
             // A 23 Hz ripple moves the level between 0.4 and 1 times the envelope, so the low
             // noise rumbles instead of hissing evenly.
             addNoise(s, rng, 0, 0.8, [](double) { return 180.0; }, 0.7, [&](double t) {
                 return 1.4 * env(t, 0.04, 0.3) * (0.7 + 0.3 * std::sin(kTwoPi * 23 * t));
             });
             addGrains(s, rng, 16, 0.6, 700, 2600, 0.005, 0.02, 0.6);
             return s;
         }},
        {"bite.wav",
         [] {
             Sound s = blank(0.24);
             addTone(s, 0, 0.1, [](double) { return 1318.5; }, [](double t) { return 0.5 * env(t, 0.002, 0.04); },
                     {1.0, 0.25});
             // The higher note enters after 60 ms, while the first is still fading.
             addTone(s, 0.06, 0.18, [](double) { return 1975.5; }, [](double t) { return 0.5 * env(t, 0.002, 0.06); },
                     {1.0, 0.2});
             return s;
         }},
        {"sp_fade3.wav", [] { return arpeggio({88, 84, 81, 76, 72}, 0.09, 0.75, 131); }},
        {"holdheight.mp3",
         [] {
             // A steady hum with a slow flutter, exactly one second so it loops.
             return drone(1.0, {{220, 0.6}, {330, 0.35}, {440, 0.15}, {661, 0.05}}, 6, 0.35);
         }},
        {"sp_appear.wav", [] { return arpeggio({72, 76, 81, 84, 88}, 0.07, 0.6, 151); }},
        {"rustle.wav",
         [] {
             Sound s = blank(0.7);
             Rng rng(161);
             // Sixty very short, high grains blend into a rustle; the wide noise below fills the
             // gaps between them.
             addGrains(s, rng, 60, 0.6, 3000, 7500, 0.003, 0.01, 0.45);
             addNoise(s, rng, 0, 0.7, [](double) { return 5000.0; }, 0.7,
                      [](double t) { return 0.25 * std::sin(3.14159 * t / 0.7); });
             return s;
         }},
        {"stonebreak.mp3",
         [] {
             Sound s = blank(1.0);
             Rng rng(171);
             // Three layers: a sharp crack, a long low rumble, and grains for the falling pieces.
             addNoise(s, rng, 0, 0.3, [](double) { return 2500.0; }, 0.5,
                      [](double t) { return 1.2 * env(t, 0.001, 0.03); });
             addNoise(s, rng, 0, 1.0, [](double) { return 150.0; }, 0.6,
                      [](double t) { return 1.3 * env(t, 0.005, 0.3); });
             addGrains(s, rng, 40, 0.85, 900, 3800, 0.004, 0.015, 0.7);
             return s;
         }},
        {"woom.wav",
         [] {
             Sound s = blank(0.9);
             Rng rng(181);
             addTone(s, 0, 0.9, [](double t) { return 35 + 110 * std::exp(-t / 0.15); },
                     [](double t) { return env(t, 0.01, 0.3); });
             addNoise(s, rng, 0, 0.9, [](double t) { return 200 + 1800 * std::exp(-t / 0.1); }, 0.7,
                      [](double t) { return 0.9 * env(t, 0.005, 0.22); });
             // Clipping comes after both layers are summed, so it shapes them together and adds
             // overtones to the low tone.
             softClip(s, 1.8);
             return s;
         }},
        {"shot.mp3",
         [] {
             Sound s = blank(0.3);
             Rng rng(191);
             // The sweep from 240 towards 80 Hz is mostly over within 50 ms, so it is heard as a
             // punch, not as a slide.
             addTone(s, 0, 0.3, [](double t) { return 80 + 160 * std::exp(-t / 0.02); },
                     [](double t) { return 0.9 * env(t, 0.001, 0.06); });
             addNoise(s, rng, 0, 0.3, [](double) { return 1200.0; }, 0.8,
                      [](double t) { return 0.8 * env(t, 0.0005, 0.035); });
             return s;
         }},
    };
    return table;
}

}  // namespace

const std::vector<std::string>& effectNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        // Names follow the order of the table, so a new recipe shows up here without further work.
        for (const auto& r : recipes()) n.push_back(r.first);
        return n;
    }();
    return names;
}

// For an unknown name it returns false and leaves `out` as it was.
bool synthesizeEffect(const std::string& name, Sound& out) {
    for (const auto& r : recipes())
        if (r.first == name) {
            out = r.second();
            if (!out.loops) fadeEnds(out, 0.001, 0.006);
            // Levelling comes after the fades, so the peak is measured on the final shape.
            normalize(out, 0.8f);
            return true;
        }
    return false;
}

void normalize(Sound& sound, float peak) {
    float loudest = 0;
    for (float v : sound.samples) loudest = std::max(loudest, std::fabs(v));
    // A silent or empty sound is left alone, since there is no peak to divide by.
    if (loudest <= 0) return;
    // With a loudest sample of 0.5 and a peak of 0.8, everything is multiplied by 1.6.
    float k = peak / loudest;
    for (float& v : sound.samples) v *= k;
}

// ---- The tune ---------------------------------------------------------------------

namespace {

struct Note {
    int start;   // in eighths from the start of the section
    int length;  // in eighths
    int midi;
};

// A plucked string (Karplus-Strong): noise in a delay line that loses its highs each pass.
void pluck(std::vector<float>& out, size_t at, double hz, double seconds, double gain, int rate, Rng& rng) {
    // The length of the line sets the pitch: 440 Hz at 22050 needs 50 samples. Rounding to whole
    // samples shifts high notes the most.
    size_t period = static_cast<size_t>(std::lround(rate / hz));
    if (period < 2) return;
    std::vector<double> line(period);
    // Filling the line takes `period` draws, so the pitch of a note affects the noise of the notes
    // after it.
    for (double& v : line) v = rng.noise();
    size_t n = static_cast<size_t>(seconds * rate);
    double last = 0;
    for (size_t i = 0; i < n && at + i < out.size(); ++i) {
        size_t k = i % period;
        double v = line[k];
        // Averaging with the next sample dulls the tone on each pass, and the factor just under
        // one half makes it die away.
        line[k] = 0.4985 * (v + line[(k + 1) % period]);
        last += 0.5 * (v - last);  // soften the attack
        // The last 200 samples fade out in a straight line, so a string that still rings does not
        // stop with a click.
        double fade = i + 200 > n ? static_cast<double>(n - i) / 200.0 : 1.0;
        out[at + i] += static_cast<float>(gain * last * fade);
    }
}

// A soft flute-like voice with a little vibrato.
void flute(std::vector<float>& out, size_t at, double hz, double seconds, double gain, int rate) {
    size_t n = static_cast<size_t>(seconds * rate);
    double phase = 0;
    for (size_t i = 0; i < n && at + i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        // The pitch sways by 0.6 %, and the sway itself grows over the first quarter second.
        double vib = 1.0 + 0.006 * std::sin(kTwoPi * 5.2 * t) * std::min(1.0, t / 0.25);
        phase += kTwoPi * hz * vib / rate;
        // The factors are a 40 ms attack, an 80 ms release that reaches zero at the note's end,
        // and a slow sag to three quarters.
        double a = std::min(1.0, t / 0.04) * std::min(1.0, (seconds - t) / 0.08) * (1.0 - 0.25 * t / seconds);
        out[at + i] += static_cast<float>(gain * a * (std::sin(phase) + 0.22 * std::sin(2 * phase) + 0.06 * std::sin(3 * phase)));
    }
}

// A warm pad: a few detuned partials with slow attack and release.
void pad(std::vector<float>& out, size_t at, const std::vector<int>& chord, double seconds, double gain, int rate) {
    // The extra 0.4 seconds hold the release, so a chord fades out under the attack of the next
    // one.
    size_t n = static_cast<size_t>((seconds + 0.4) * rate);
    for (int midi : chord) {
        double hz = midiHz(midi);
        double p1 = 0, p2 = 0;
        for (size_t i = 0; i < n && at + i < out.size(); ++i) {
            double t = static_cast<double>(i) / rate;
            double a = std::min(1.0, t / 0.35) * (t > seconds ? std::max(0.0, 1.0 - (t - seconds) / 0.4) : 1.0);
            // Two oscillators 0.3 % above and below the note beat slowly against each other: at
            // 220 Hz about 1.3 times a second.
            p1 += kTwoPi * hz * 1.003 / rate;
            p2 += kTwoPi * hz * 0.997 / rate;
            double v = std::sin(p1) + std::sin(p2) + 0.3 * std::sin(2 * p1) + 0.12 * std::sin(3 * p2);
            out[at + i] += static_cast<float>(gain * a * v);
        }
    }
}

void bass(std::vector<float>& out, size_t at, double hz, double seconds, double gain, int rate) {
    size_t n = static_cast<size_t>(seconds * rate);
    double phase = 0;
    for (size_t i = 0; i < n && at + i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        phase += hz / rate;
        // Folds the cycle into a triangle: 1 at phase 0, -1 at phase 0.5 and back.
        double tri = 4.0 * std::fabs(phase - std::floor(phase) - 0.5) - 1.0;
        // The short ramps at both ends prevent clicks, since the exponential alone starts at full
        // level and is cut off at the end.
        double a = std::min(1.0, t / 0.01) * std::exp(-t / 0.5) * std::min(1.0, (seconds - t) / 0.03);
        out[at + i] += static_cast<float>(gain * a * (0.7 * tri + 0.5 * std::sin(kTwoPi * hz * t)));
    }
}

void kick(std::vector<float>& out, size_t at, double gain, int rate) {
    double phase = 0;
    size_t n = static_cast<size_t>(0.25 * rate);
    for (size_t i = 0; i < n && at + i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        // The pitch falls from 115 towards 45 Hz within a few hundredths of a second.
        phase += kTwoPi * (45 + 70 * std::exp(-t / 0.03)) / rate;
        out[at + i] += static_cast<float>(gain * env(t, 0.002, 0.07) * std::sin(phase));
    }
}

void shaker(std::vector<float>& out, size_t at, double gain, int rate, Rng& rng) {
    // Removing the noise below about 5000 Hz leaves the dry hiss. Each hit starts with a fresh
    // filter.
    OnePole hp(5000, rate);
    size_t n = static_cast<size_t>(0.06 * rate);
    for (size_t i = 0; i < n && at + i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        out[at + i] += static_cast<float>(gain * env(t, 0.004, 0.015) * hp.high(rng.noise()));
    }
}

}  // namespace

Sound synthesizeSoundtrack() {
    const int rate = 22050;
    const double eighth = 0.3;  // 100 beats a minute
    const int barsPerSection = 8, sections = 3, eighthsPerBar = 8;
    // 3 sections of 8 bars make 192 eighths, which is 57.6 seconds or 1270080 samples.
    const int totalEighths = barsPerSection * sections * eighthsPerBar;
    const size_t length = static_cast<size_t>(std::lround(totalEighths * eighth * rate));
    // Every position is rounded from the very start of the tune, so rounding errors do not add up
    // from note to note.
    auto at = [&](double eighths) { return static_cast<size_t>(std::lround(eighths * eighth * rate)); };

    // Chords as MIDI notes, root first; the last bar leads back to the first.
    const std::map<std::string, std::vector<int>> chords = {
        {"Am", {57, 60, 64}}, {"F", {53, 57, 60}}, {"C", {48, 52, 55}}, {"G", {55, 59, 62}}, {"Em", {52, 55, 59}}};
    // One row per section and one chord per bar. Each name must exist in `chords`, because the
    // lookup by at() throws otherwise.
    const std::vector<std::vector<std::string>> progression = {
        {"Am", "F", "C", "G", "Am", "F", "G", "G"},
        {"F", "G", "Em", "Am", "F", "G", "C", "C"},
        {"Am", "F", "C", "G", "Am", "F", "G", "G"}};
    const std::vector<Note> tuneA = {{0, 2, 76},  {2, 1, 74},  {3, 1, 72},  {4, 3, 69},  {8, 2, 72},  {10, 2, 74},
                                     {12, 2, 76}, {14, 2, 72}, {16, 3, 79}, {19, 1, 76}, {20, 2, 74}, {22, 2, 72},
                                     {24, 5, 74}, {30, 2, 67}, {32, 2, 76}, {34, 2, 79}, {36, 2, 81}, {38, 2, 79},
                                     {40, 3, 76}, {43, 1, 74}, {44, 4, 72}, {48, 2, 74}, {50, 2, 76}, {52, 2, 74},
                                     {54, 2, 71}, {56, 6, 67}};
    const std::vector<Note> tuneB = {{0, 4, 69},  {4, 4, 72},  {8, 4, 71},  {12, 4, 74}, {16, 6, 76},
                                     {22, 2, 74}, {24, 4, 72}, {28, 4, 69}, {32, 3, 77}, {35, 1, 76},
                                     {36, 4, 72}, {40, 3, 74}, {43, 1, 71}, {44, 4, 67}, {48, 2, 76},
                                     {50, 2, 79}, {52, 2, 76}, {54, 2, 74}, {56, 8, 72}};

    // Rendered with room for the last notes' tails, which are then folded onto the start.
    std::vector<float> mix(length + static_cast<size_t>(3 * rate), 0.0f);
    // Strings and shakers share this generator, so adding, removing or reordering a call changes
    // the noise of those that follow.
    Rng rng(2024);
    const int arp[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int section = 0; section < sections; ++section) {
        for (int bar = 0; bar < barsPerSection; ++bar) {
            const std::vector<int>& chord = chords.at(progression[section][bar]);
            int barStart = (section * barsPerSection + bar) * eighthsPerBar;
            // The pad plays the chord an octave up, overlapping the range of the strings; its gain
            // is small because many partials add up.
            pad(mix, at(barStart), {chord[0] + 12, chord[1] + 12, chord[2] + 12}, 8 * eighth, 0.028, rate);
            // The four bass notes last 3, 1, 3 and 1 eighths, which fills the bar; the last jumps
            // up an octave to lead into the next.
            bass(mix, at(barStart), midiHz(chord[0] - 12), 3 * eighth, 0.30, rate);
            bass(mix, at(barStart + 3), midiHz(chord[0] - 12), 1 * eighth, 0.22, rate);
            bass(mix, at(barStart + 4), midiHz(chord[0] - 12), 3 * eighth, 0.28, rate);
            bass(mix, at(barStart + 7), midiHz(chord[0]), 1 * eighth, 0.18, rate);
            for (int e = 0; e < 8; ++e) {
                // Index 3 stands for the root an octave higher, so Am runs 57, 60, 64, 69 and back
                // down.
                int tone = arp[e] == 3 ? chord[0] + 12 : chord[static_cast<size_t>(arp[e])];
                // Each string rings for 1.2 seconds, four eighths long, so neighbouring notes
                // overlap; the middle section plays them softer.
                pluck(mix, at(barStart + e), midiHz(tone + 12), 1.2, section == 1 ? 0.16 : 0.20, rate, rng);
                shaker(mix, at(barStart + e), e % 2 ? 0.05 : 0.09, rate, rng);
            }
            kick(mix, at(barStart), 0.45, rate);
            kick(mix, at(barStart + 4), 0.38, rate);
        }
        // The outer sections share one tune, and the middle one has its own to go with its
        // different chords.
        const std::vector<Note>& tune = section == 1 ? tuneB : tuneA;
        int sectionStart = section * barsPerSection * eighthsPerBar;
        // Notes are shortened to 95 % so that repeated pitches are separated by a small gap.
        for (const Note& n : tune)
            flute(mix, at(sectionStart + n.start), midiHz(n.midi), n.length * eighth * 0.95, section == 2 ? 0.17 : 0.14,
                  rate);
        if (section == 2)  // a second voice a third below on the return
            for (const Note& n : tune)
                flute(mix, at(sectionStart + n.start), midiHz(n.midi - 4), n.length * eighth * 0.95, 0.06, rate);
    }
    Sound s;
    s.rate = rate;
    s.loops = true;
    s.samples.assign(mix.begin(), mix.begin() + static_cast<long>(length));
    // The tail is 3 seconds and the tune far longer, so i - length stays within the samples. Notes
    // that ring past the end are then heard at the start of the next repeat.
    for (size_t i = length; i < mix.size(); ++i) s.samples[i - length] += mix[i];
    // Clipping has to follow the folding, which raises the level at the start, and levelling comes
    // last because clipping changes the peak.
    softClip(s, 1.2);
    normalize(s, 0.85f);
    return s;
}

bool writeSound(const std::string& path, const Sound& sound, std::string* error, double mp3Quality) {
    // The match is case-sensitive and needs at least one character before the ending; any other
    // name is written as 16-bit WAV.
    bool mp3 = path.size() > 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
    SF_INFO info{};
    info.samplerate = sound.rate;
    info.channels = 1;
    info.format = mp3 ? (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Data goes to a temporary name and is renamed once complete, so `path` never holds a
    // half-written sound. The format comes from `info`, so the odd ending does not matter.
    std::string temp = path + ".part";
    SNDFILE* file = sf_open(temp.c_str(), SFM_WRITE, &info);
    if (!file) {
        if (error) *error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    if (mp3) {
        int mode = SF_BITRATE_MODE_CONSTANT;
        // The encoder settings have to be in place before the first samples are written.
        // libsndfile takes a compression level from 0 for best quality to 1 for the smallest file.
        sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        sf_command(file, SFC_SET_COMPRESSION_LEVEL, &mp3Quality, sizeof mp3Quality);
    }
    std::vector<short> pcm(sound.samples.size());
    // Samples are limited to -1 to 1 before scaling, because a larger value would not fit a 16-bit
    // number.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(sound.samples[i], -1.0f, 1.0f) * 32767.0f));
    sf_count_t written = sf_write_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    bool ok = written == static_cast<sf_count_t>(pcm.size());
    // The close stands first so that the file is closed even after a short write, and its own
    // failure counts too.
    ok = sf_close(file) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        // Removes the temporary file after a failed write, close or rename alike.
        std::remove(temp.c_str());
        if (error) *error = "cannot write " + path;
    }
    return ok;
}

}  // namespace birdtools
