/*
 * Builds sounds by adding voices, noise bursts and sine sweeps into one float buffer, which is
 * then optionally reverberated and scaled into a Clip. Play, Noise and Sweep each turn a start
 * time into a first sample index and pass their samples to Add, which wraps or drops positions
 * outside the buffer. The harmonic voices read shared one-cycle tables, while the others compute
 * sines or filtered noise directly. Reverb works on what the buffer holds when it is called, so
 * anything added later stays dry. Finish comes last, because it moves the buffer out of the track.
 */
#include "Synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "Rng.hpp"

namespace tessaro::assetgen {

namespace {

constexpr double kTau = 6.283185307179586;
// A table holds one entry more than this, repeating the first, so Read can use entry i + 1 at i =
// 2047 without wrapping.
constexpr int kTableSize = 2048;

using Table = std::array<float, kTableSize + 1>;

// One cycle of a sum of harmonics, amplitudes given per harmonic (1-based), normalised to peak 1.
Table MakeTable(std::initializer_list<float> amplitudes) {
    Table t{};
    float peak = 0.0f;
    for (int i = 0; i <= kTableSize; ++i) {
        double v = 0.0;
        int h = 1;
        for (float a : amplitudes) {
            v += a * std::sin(kTau * h * i / kTableSize);
            ++h;
        }
        t[static_cast<size_t>(i)] = static_cast<float>(v);
        peak = std::max(peak, std::abs(static_cast<float>(v)));
    }
    // At least one amplitude must be non-zero, or this divides by zero.
    for (float& v : t) v /= peak;
    return t;
}

// Each table is built on the first call and then shared by later notes and tracks.
const Table& PadTable() {
    static const Table t = MakeTable({1.0f, 0.35f, 0.19f, 0.12f, 0.08f, 0.06f, 0.04f, 0.03f});
    return t;
}
const Table& BrassTable() {
    static const Table t = MakeTable({1.0f, 0.5f, 0.33f, 0.25f, 0.2f, 0.16f, 0.14f, 0.12f, 0.1f, 0.08f});
    return t;
}
const Table& SoftTable() {
    static const Table t = MakeTable({1.0f, 0.25f, 0.08f});
    return t;
}
const Table& ReedTable() {
    static const Table t = MakeTable({1.0f, 0.0f, 0.33f, 0.0f, 0.16f, 0.0f, 0.08f});
    return t;
}

// Reads a table at phase 0..1 with linear interpolation.
float Read(const Table& t, double phase) {
    // Dropping the whole cycles lets callers advance a phase without wrapping it: 2.25 becomes
    // 0.25 and reads position 512.
    const double pos = (phase - std::floor(phase)) * kTableSize;
    const int i = static_cast<int>(pos);
    const float f = static_cast<float>(pos - i);
    return t[static_cast<size_t>(i)] + (t[static_cast<size_t>(i + 1)] - t[static_cast<size_t>(i)]) * f;
}

// A gentle attack–sustain–release shape: smooth rise over `attack`, hold until `length`, then a
// quadratic fall over `release`.
float Envelope(double t, double attack, double length, double release) {
    if (t < 0.0) return 0.0f;
    // Attack is tested before length, so a note shorter than its attack still rises in full and
    // then drops into the release part-way. Halfway through the attack the level is 0.5.
    if (t < attack) {
        const double s = std::sin(0.5 * 3.141592653589793 * t / attack);
        return static_cast<float>(s * s);
    }
    if (t < length) return 1.0f;
    // Halfway through the release r is 0.5 and the level 0.25. The curve flattens as it reaches
    // zero, so the note ends without a corner.
    const double r = 1.0 - (t - length) / release;
    return r > 0.0 ? static_cast<float>(r * r) : 0.0f;
}

}  // namespace

float NoteHz(float midi) {
    // Twelve steps double the frequency: note 81 gives 440 * 2 = 880 Hz. Fractional notes work
    // too.
    return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f);
}

// The length is fixed here, and adding sounds never extends it: 0.35 s at 44100 Hz is 15435
// samples.
Track::Track(int sampleRate, double seconds, bool loop)
    : rate_(sampleRate),
      loop_(loop),
      buffer_(static_cast<size_t>(std::llround(seconds * sampleRate)), 0.0f) {}

void Track::Add(std::int64_t index, float value) {
    const auto n = static_cast<std::int64_t>(buffer_.size());
    if (loop_) {
        // The remainder keeps the sign of the index, hence the correction: with n = 100, -30 stays
        // -30 and becomes 70. A looping track needs at least one sample, or this divides by zero.
        index %= n;
        if (index < 0) index += n;
    } else if (index < 0 || index >= n) {
        // On a non-looping track, tails beyond the end are cut off here, so callers need not trim
        // their notes.
        return;
    }
    buffer_[static_cast<size_t>(index)] += value;
}

// Only Pad and Pluck make use of `seed`; the other voices sound the same whatever it is.
void Track::Play(Voice voice, const Note& note, std::uint32_t seed) {
    Rng rng(seed);
    const double rate = rate_;
    const auto first = static_cast<std::int64_t>(std::llround(note.start * rate));
    const double f = NoteHz(note.midi);
    switch (voice) {
        case Voice::Pad: {
            // The cap at 45% of the length makes a short pad reach full level before its release:
            // a 1 s note rises for 0.45 s, and notes of 2 s or more for 0.9 s.
            const double attack = std::min(0.9, note.length * 0.45), release = 1.4;
            const auto n = static_cast<std::int64_t>((note.length + release) * rate);
            const std::array<double, 3> detune = {0.9965, 1.0, 1.0035};
            // Separate starting phases keep the three detuned strings from beginning in step.
            std::array<double, 3> phase = {rng.Unit(), rng.Unit(), rng.Unit()};
            for (std::int64_t i = 0; i < n; ++i) {
                const double t = static_cast<double>(i) / rate;
                float v = 0.0f;
                for (size_t k = 0; k < 3; ++k) {
                    v += Read(PadTable(), phase[k]);
                    phase[k] += f * detune[k] / rate;
                }
                // The level drifts by 8% either way, about once in 3.3 s. The seed shifts this
                // cycle, so pads with different seeds need not swell together.
                const float swell = 1.0f + 0.08f * static_cast<float>(std::sin(kTau * 0.3 * t + seed));
                Add(first + i,
                    v * (1.0f / 3.0f) * note.gain * swell * Envelope(t, attack, note.length, release));
            }
            break;
        }
        case Voice::Pluck: {
            // Karplus-Strong: softened noise fed round a delay line through an averaging filter.
            // The delay is read between samples so that high notes stay in tune.
            const double period = rate / f - 0.5;  // the averaging adds half a sample
            // The noise must be long enough that the first delayed reads do not fall before the
            // buffer. At 880 Hz and 44100 Hz the period is 49.61 and excite is 51, so the first
            // reads are at 1.39 and 0.39.
            const int excite = std::max(2, static_cast<int>(std::ceil(period)) + 1);
            const double release = 0.12;
            const auto n = static_cast<std::int64_t>((std::min(note.length, 2.5) + release) * rate);
            // The minimum size leaves room for the whole excitation even when the note is shorter
            // than one period.
            std::vector<float> y(static_cast<size_t>(std::max<std::int64_t>(n, excite + 2)), 0.0f);
            for (int i = 0; i < excite; ++i) y[static_cast<size_t>(i)] = rng.Range(-1.0f, 1.0f);
            for (int pass = 0; pass < 2; ++pass) {
                // Smoothing in place averages each sample with its already smoothed neighbour, so
                // it softens more than a plain two-point mean would.
                for (int i = 1; i < excite; ++i)
                    y[static_cast<size_t>(i)] =
                        0.5f * (y[static_cast<size_t>(i)] + y[static_cast<size_t>(i - 1)]);
            }
            float mean = 0.0f;
            for (int i = 0; i < excite; ++i) mean += y[static_cast<size_t>(i)];
            mean /= static_cast<float>(excite);
            for (int i = 0; i < excite; ++i) y[static_cast<size_t>(i)] -= mean;
            auto delayed = [&](double at) {
                const auto i0 = static_cast<size_t>(std::floor(at));
                const float frac = static_cast<float>(at - std::floor(at));
                return y[i0] + (y[i0 + 1] - y[i0]) * frac;
            };
            // Applied once per trip round the string, so high notes die sooner: at 880 Hz, one
            // second is about 880 trips, leaving roughly 3% of the level.
            const float damping = 0.996f;
            // The string keeps whatever offset its first cycle had, fading far slower than a high
            // note; two gentle high-passes in a row remove it.
            const float blocker = static_cast<float>(1.0 - kTau * 30.0 / rate);
            float lastIn = 0.0f, lastOut = 0.0f, lastIn2 = 0.0f, lastOut2 = 0.0f;
            for (std::int64_t i = 0; i < n; ++i) {
                const auto ui = static_cast<size_t>(i);
                // The first `excite` samples are the noise itself; from there on each sample is
                // made from earlier ones, so this loop has to run in order.
                if (i >= excite) {
                    const double back = static_cast<double>(i) - period;
                    y[ui] = 0.5f * (delayed(back) + delayed(back - 1.0)) * damping;
                }
                const float once = y[ui] - lastIn + blocker * lastOut;
                lastIn = y[ui];
                lastOut = once;
                const float out = once - lastIn2 + blocker * lastOut2;
                lastIn2 = once;
                lastOut2 = out;
                const double t = static_cast<double>(i) / rate;
                // This 2 ms ramp shapes the onset. The envelope's own 0.1 ms attack is over within
                // five samples at 44100 Hz, leaving it the hold and release.
                const float attack = static_cast<float>(std::min(1.0, t / 0.002));
                Add(first + i, out * note.gain * attack * Envelope(t, 1e-4, note.length, release));
            }
            break;
        }
        case Voice::Bell: {
            // The top two partials are not whole multiples of the pitch, which gives the metallic
            // colour. Higher partials are quieter and fade sooner.
            static constexpr std::array<double, 5> ratio = {1.0, 2.0, 3.0, 4.16, 5.43};
            static constexpr std::array<double, 5> amp = {1.0, 0.45, 0.22, 0.16, 0.08};
            static constexpr std::array<double, 5> decay = {1.3, 0.8, 0.45, 0.3, 0.18};
            // The lower limit is reached at 2000 Hz, above which the ring gets no shorter.
            const double scale = std::clamp(700.0 / f, 0.35, 1.5);  // high bells ring shorter
            const double release = 0.2;
            // A long note stops early: after 4 * scale seconds even the slowest partial is down to
            // about 5%, and the release takes it to zero.
            const double ring = std::min(note.length, 4.0 * scale) + release;
            const auto n = static_cast<std::int64_t>(ring * rate);
            for (std::int64_t i = 0; i < n; ++i) {
                const double t = static_cast<double>(i) / rate;
                double v = 0.0;
                for (size_t k = 0; k < ratio.size(); ++k) {
                    // Partials close to half the sample rate are left out, since beyond it they
                    // would fold back as false tones. At 22050 Hz the limit is 9922 Hz, so note 96
                    // (2093 Hz) loses its 5.43 partial but keeps the 4.16 one.
                    if (f * ratio[k] > rate * 0.45) continue;
                    v += amp[k] * std::exp(-t / (decay[k] * scale)) * std::sin(kTau * f * ratio[k] * t);
                }
                const double attack = std::min(1.0, t / 0.003);
                Add(first + i, static_cast<float>(v * attack * 0.55) * note.gain *
                                   Envelope(t, 1e-4, ring - release, release));
            }
            break;
        }
        case Voice::Keys: {
            const double release = 0.35;
            const auto n = static_cast<std::int64_t>((note.length + release) * rate);
            for (std::int64_t i = 0; i < n; ++i) {
                const double t = static_cast<double>(i) / rate;
                // The overtones fade within a fraction of a second while the fundamental lasts, so
                // the tone starts bright and turns mellow. The steady pitch allows the phase to
                // come straight from t.
                const double v = std::sin(kTau * f * t) +
                                 0.3 * std::exp(-t / 0.4) * std::sin(kTau * 2.0 * f * t) +
                                 0.12 * std::exp(-t / 0.15) * std::sin(kTau * 3.0 * f * t);
                Add(first + i, static_cast<float>(v * std::exp(-t / 1.6) * 0.7) * note.gain *
                                   Envelope(t, 0.004, note.length, release));
            }
            break;
        }
        case Voice::Bass: {
            const double release = 0.25;
            const auto n = static_cast<std::int64_t>((note.length + release) * rate);
            for (std::int64_t i = 0; i < n; ++i) {
                const double t = static_cast<double>(i) / rate;
                const double v = std::sin(kTau * f * t) + 0.22 * std::sin(kTau * 2.0 * f * t);
                // The level settles from full to three quarters, giving the note a slight push at
                // its start.
                Add(first + i, static_cast<float>(v * (0.75 + 0.25 * std::exp(-t / 0.3))) * note.gain *
                                   Envelope(t, 0.012, note.length, release));
            }
            break;
        }
        case Voice::Brass: {
            const double release = 0.18;
            const auto n = static_cast<std::int64_t>((note.length + release) * rate);
            double phase = 0.0;
            for (std::int64_t i = 0; i < n; ++i) {
                const double t = static_cast<double>(i) / rate;
                // The tone opens up in the attack and mellows as it is held.
                const float bright =
                    static_cast<float>(std::min(1.0, t / 0.04) * (0.55 + 0.45 * std::exp(-t / 0.25)));
                // The vibrato grows in over 0.3 s and reaches 0.4% either way. Because the pitch
                // varies, the phase is accumulated below; computing it as f * vibrato * t would
                // make the deviation grow with time.
                const double vibrato = 1.0 + 0.004 * std::min(1.0, t / 0.3) * std::sin(kTau * 5.5 * t);
                // The blend starts wholly on the soft table, is about 93% brass at 0.04 s and
                // drifts back towards 55%.
                const float v =
                    Read(SoftTable(), phase) * (1.0f - bright) + Read(BrassTable(), phase) * bright;
                phase += f * vibrato / rate;
                Add(first + i, v * 0.6f * note.gain * Envelope(t, 0.03, note.length, release));
            }
            break;
        }
        case Voice::Reed: {
            const double release = 0.3;
            const auto n = static_cast<std::int64_t>((note.length + release) * rate);
            double phase = 0.0;
            for (std::int64_t i = 0; i < n; ++i) {
                const double t = static_cast<double>(i) / rate;
                const double vibrato = 1.0 + 0.005 * std::min(1.0, t / 0.4) * std::sin(kTau * 4.5 * t);
                const float v = Read(ReedTable(), phase);
                phase += f * vibrato / rate;
                Add(first + i, v * 0.6f * note.gain * Envelope(t, 0.07, note.length, release));
            }
            break;
        }
    }
}

void Track::Noise(double start, double decay, float cutoff, float gain, std::uint32_t seed, float highPass) {
    Rng rng(seed);
    const double rate = rate_;
    const auto first = static_cast<std::int64_t>(std::llround(start * rate));
    // After seven decay times the level is e^-7, about 0.1%, so stopping there is not heard as a
    // cut.
    const auto n = static_cast<std::int64_t>(decay * 7.0 * rate);
    // The coefficient stays between 0 and 1 for any positive cutoff, which keeps the filter
    // stable: 6000 Hz at 44100 Hz gives about 0.57.
    const float a = static_cast<float>(1.0 - std::exp(-kTau * cutoff / rate));
    const float b = highPass > 0.0f ? static_cast<float>(std::exp(-kTau * highPass / rate)) : 0.0f;
    float low = 0.0f, low2 = 0.0f, prevIn = 0.0f, high = 0.0f;
    for (std::int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Two equal low-pass stages in series cut the highs more steeply than one.
        low += a * (rng.Range(-1.0f, 1.0f) - low);
        low2 += a * (low - low2);
        float v = low2;
        if (highPass > 0.0f) {
            // Only changes of input feed this stage, so a constant level dies away.
            high = b * (high + v - prevIn);
            prevIn = v;
            v = high;
        }
        const float env = static_cast<float>(std::min(1.0, t / 0.0008) * std::exp(-t / decay));
        Add(first + i, v * env * gain);
    }
}

void Track::Sweep(double start, double decay, float fromHz, float toHz, float gain) {
    const double rate = rate_;
    const auto first = static_cast<std::int64_t>(std::llround(start * rate));
    const auto n = static_cast<std::int64_t>(decay * 7.0 * rate);
    double phase = 0.0;
    for (std::int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The pitch settles faster than the sound fades, so the target is heard: 260 to 120 Hz
        // with a 0.045 s decay is at about 146 Hz after 0.045 s.
        const double f = toHz + (fromHz - toHz) * std::exp(-t / (decay * 0.6));
        const double env = std::min(1.0, t / 0.0008) * std::exp(-t / decay);
        Add(first + i, static_cast<float>(std::sin(phase) * env) * gain);
        // The phase here is in radians, not cycles as in the table voices. It advances after use,
        // so the sweep starts from zero.
        phase += kTau * f / rate;
    }
}

void Track::Reverb(float mix, float size) {
    // Four damped combs in parallel, then two all-passes: a small, soft room.
    const std::array<double, 4> combMs = {29.7, 37.1, 41.1, 43.7};
    const std::array<double, 2> passMs = {5.0, 1.7};
    struct Comb {
        std::vector<float> line;
        size_t pos = 0;
        float store = 0.0f;
    };
    std::array<Comb, 4> combs;
    for (size_t i = 0; i < combs.size(); ++i) {
        // `size` stretches the combs but not the all-passes. It must leave each comb at least one
        // sample, as the position is taken modulo the line length.
        combs[i].line.assign(static_cast<size_t>(combMs[i] * size * rate_ / 1000.0), 0.0f);
    }
    std::array<Comb, 2> passes;
    for (size_t i = 0; i < passes.size(); ++i)
        passes[i].line.assign(static_cast<size_t>(passMs[i] * rate_ / 1000.0), 0.0f);
    // Feedback below 1 makes the echoes die out; a larger `damp` would dull them faster.
    const float feedback = 0.8f, damp = 0.35f, passGain = 0.6f;
    std::vector<float> wet(buffer_.size(), 0.0f);
    // A loop is run through twice so that the room is already ringing at its start with the
    // sound of its end; only the second pass is kept.
    const int passesToRun = loop_ ? 2 : 1;
    for (int pass = 0; pass < passesToRun; ++pass) {
        for (size_t i = 0; i < buffer_.size(); ++i) {
            // Scaling by a quarter offsets the summing of four combs.
            const float in = buffer_[i] * 0.25f;
            float out = 0.0f;
            for (Comb& c : combs) {
                // Reading before overwriting makes the delay exactly the length of the line.
                const float y = c.line[c.pos];
                c.store = y * (1.0f - damp) + c.store * damp;
                c.line[c.pos] = in + c.store * feedback;
                c.pos = (c.pos + 1) % c.line.size();
                out += y;
            }
            for (Comb& p : passes) {
                const float y = p.line[p.pos];
                p.line[p.pos] = out + y * passGain;
                p.pos = (p.pos + 1) % p.line.size();
                out = y - out * passGain;
            }
            // Assigning rather than adding is what discards a loop's first pass. The buffer itself
            // stays dry until both passes are done.
            wet[i] = out;
        }
    }
    for (size_t i = 0; i < buffer_.size(); ++i) buffer_[i] += wet[i] * mix;
}

Clip Track::Finish(float peak, double fadeSeconds) {
    float loudest = 0.0f;
    for (float s : buffer_) loudest = std::max(loudest, std::abs(s));
    // A silent track stays silent instead of dividing by zero.
    const float scale = loudest > 0.0f ? peak / loudest : 0.0f;
    for (float& s : buffer_) s *= scale;
    if (!loop_) {
        // The fade is limited to the buffer's length. It runs after scaling, so a loudest sample
        // inside it ends up below `peak`. The very last sample is multiplied by 0.
        const auto fade = std::min(buffer_.size(), static_cast<size_t>(fadeSeconds * rate_));
        for (size_t i = 0; i < fade; ++i) {
            buffer_[buffer_.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
        }
    }
    return Clip{rate_, std::move(buffer_)};
}

}  // namespace tessaro::assetgen
