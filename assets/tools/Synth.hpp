#pragma once
// A small synthesiser for the game's sounds and music: a few voices with envelopes, written
// into a buffer of float samples. A looping buffer wraps notes that run past its end round to
// its start, so the loop has no seam.

#include <cstdint>
#include <span>
#include <vector>

namespace tessaro::assetgen {

struct Clip {
    int sampleRate = 44100;
    std::vector<float> samples;
    double Seconds() const { return static_cast<double>(samples.size()) / sampleRate; }
};

// The frequency of a MIDI note (69 = A4 = 440 Hz).
float NoteHz(float midi);

enum class Voice {
    Pad,    // soft detuned strings, slow swell
    Pluck,  // a plucked string (Karplus-Strong)
    Bell,   // a struck bell or glockenspiel
    Keys,   // a mellow electric piano
    Bass,   // a round low tone
    Brass,  // a bright horn for fanfares
    Reed,   // a soft hollow tone, odd harmonics
};

struct Note {
    double start;   // seconds
    double length;  // seconds held (the release rings on after it)
    float midi;
    float gain;
};

class Track {
  public:
    Track(int sampleRate, double seconds, bool loop);

    // Adds one note in a voice. `seed` varies the voice's noise and phases from note to note.
    void Play(Voice voice, const Note& note, std::uint32_t seed = 1);
    // Adds a burst of filtered noise: `cutoff` Hz low-pass, `decay` seconds to fall by e.
    void Noise(double start, double decay, float cutoff, float gain, std::uint32_t seed,
               float highPass = 0.0f);
    // Adds a sine sweeping from `fromHz` to `toHz` with an exponential decay (knocks, ticks).
    void Sweep(double start, double decay, float fromHz, float toHz, float gain);
    // A room: mixes in a short reverb. A looping track reverberates round its seam.
    void Reverb(float mix, float size);
    // Scales the whole track so its loudest sample is `peak`, and fades the last `fadeSeconds`
    // of a non-looping track out to silence.
    Clip Finish(float peak, double fadeSeconds = 0.01);

    int sampleRate() const { return rate_; }

  private:
    void Add(std::int64_t index, float value);

    int rate_;
    bool loop_;
    std::vector<float> buffer_;
};

}  // namespace tessaro::assetgen
