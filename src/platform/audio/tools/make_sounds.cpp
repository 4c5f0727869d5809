// Writes the game's sound effects and menu music as WAV files, synthesised from
// noise, oscillators, filters and envelopes. Deterministic: the same build writes
// the same files, so regenerating changes nothing unless a recipe changed.
//
//   make_sounds <output folder>
//
// Everything is mono 16-bit at 22050 Hz: small files, and plenty for a phone speaker.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/wav.h"

namespace {

constexpr int kRate = 22050;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

using Buffer = std::vector<float>;

Buffer Silence(double seconds) { return Buffer(size_t(seconds * kRate + 0.5), 0.0f); }

// xorshift32: the same noise on every machine.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

// One-pole low-pass; `hz` is the corner.
struct LowPass {
    float a = 0, y = 0;
    explicit LowPass(float hz) { Set(hz); }
    void Set(float hz) { a = 1.0f - std::exp(-kTwoPi * hz / kRate); }
    float operator()(float x) { return y += a * (x - y); }
};

// Resonant band-pass (constant peak gain), for formants and noise bands.
struct BandPass {
    float b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(float hz, float q) { Set(hz, q); }
    void Set(float hz, float q) {
        const float w = kTwoPi * hz / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    float operator()(float x) {
        const float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

float Decay(float t, float seconds) { return std::exp(-t / seconds); }
// Rises over `attack`, then decays with time constant `decay`.
float AttackDecay(float t, float attack, float decay) {
    return t < attack ? t / attack : Decay(t - attack, decay);
}
float Saw(float phase) { return 2.0f * (phase - std::floor(phase + 0.5f)); }
float Tri(float phase) { return 1.0f - 4.0f * std::abs(phase - std::floor(phase + 0.5f)); }
float NoteHz(int midi) { return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f); }

void Normalise(Buffer& b, float peak) {
    float m = 0;
    for (float v : b) m = std::max(m, std::abs(v));
    if (m > 0)
        for (float& v : b) v *= peak / m;
}

// Short fades at both ends so no file starts or stops with a click.
void Fade(Buffer& b, double inSeconds, double outSeconds) {
    const size_t in = std::min(b.size(), size_t(inSeconds * kRate)), out = std::min(b.size(), size_t(outSeconds * kRate));
    for (size_t i = 0; i < in; ++i) b[i] *= float(i) / float(in);
    for (size_t i = 0; i < out; ++i) b[b.size() - 1 - i] *= float(i) / float(out);
}

// ---------------------------------------------------------------------------
// Recipes

Buffer Click() {
    Buffer b = Silence(0.03);
    Noise n(7);
    BandPass band(3200, 2.5f);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kRate;
        b[i] = (band(n.Next()) * 1.5f + 0.6f * std::sin(kTwoPi * 1800 * t)) * Decay(t, 0.004f);
    }
    Normalise(b, 0.5f);
    Fade(b, 0.0005, 0.005);
    return b;
}

Buffer TypeClick() {
    Buffer b = Silence(0.05);
    Noise n(11);
    BandPass band(4500, 3.0f);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kRate;
        const float thunk = std::sin(kTwoPi * 220 * t) * Decay(t, 0.01f);
        b[i] = band(n.Next()) * 2.0f * Decay(t, 0.003f) + 0.5f * thunk;
    }
    Normalise(b, 0.45f);
    Fade(b, 0.0005, 0.01);
    return b;
}

// A second of irregular key strikes, looped while a text types itself out.
Buffer TypingLoop() {
    Buffer b = Silence(1.0);
    const Buffer key = TypeClick();
    Noise n(19);
    double at = 0.01;
    while (at < 0.95) {
        const size_t start = size_t(at * kRate);
        const float gain = 0.7f + 0.3f * std::abs(n.Next());
        for (size_t i = 0; i < key.size() && start + i < b.size(); ++i) b[start + i] += key[i] * gain;
        at += 0.07 + 0.05 * std::abs(n.Next());
    }
    Normalise(b, 0.45f);
    return b;
}

Buffer Gunshot() {
    Buffer b = Silence(0.7);
    Noise n(23);
    LowPass crack(6000), body(900), tail(400);
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kRate;
        const float x = n.Next();
        const float hz = 40 + 110 * Decay(t, 0.03f); // the boom drops in pitch
        phase += hz / kRate;
        phase -= std::floor(phase);
        const float boom = std::sin(kTwoPi * phase) * Decay(t, 0.08f);
        b[i] = crack(x) * Decay(t, 0.012f) * 1.2f + body(x) * Decay(t, 0.06f) * 2.0f + tail(x) * Decay(t, 0.25f) * 1.5f +
               boom * 0.9f;
    }
    Normalise(b, 0.95f);
    Fade(b, 0.0002, 0.05);
    return b;
}

Buffer Thud(uint32_t seed, float fromHz, float toHz, float seconds, float snap) {
    Buffer b = Silence(seconds);
    Noise n(seed);
    LowPass smack(2500);
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kRate;
        const float hz = toHz + (fromHz - toHz) * Decay(t, 0.03f);
        phase += hz / kRate;
        phase -= std::floor(phase);
        b[i] = std::sin(kTwoPi * phase) * AttackDecay(t, 0.002f, 0.06f) + smack(n.Next()) * snap * Decay(t, 0.015f);
    }
    return b;
}

Buffer Punch() {
    Buffer b = Thud(29, 160, 55, 0.25, 1.6f);
    Normalise(b, 0.9f);
    Fade(b, 0.0003, 0.03);
    return b;
}

// A whoosh of rising noise, then the impact.
Buffer Kick() {
    Buffer b = Silence(0.35);
    Noise n(31);
    BandPass whoosh(500, 1.2f);
    const size_t hit = size_t(0.1 * kRate);
    for (size_t i = 0; i < hit; ++i) {
        const float t = float(i) / kRate;
        whoosh.Set(400 + 12000 * t, 1.2f);
        b[i] = whoosh(n.Next()) * (t / 0.1f) * 0.6f;
    }
    const Buffer impact = Thud(37, 130, 45, 0.25, 1.2f);
    for (size_t i = 0; i < impact.size() && hit + i < b.size(); ++i) b[hit + i] += impact[i];
    Normalise(b, 0.9f);
    Fade(b, 0.002, 0.03);
    return b;
}

// A short voiced grunt: a buzzing source through two formant filters.
Buffer Voice(uint32_t seed, float seconds, float baseHz, float formant1, float formant2, float peak,
             const std::function<float(float)>& envelope, const std::function<float(float)>& pitchBend) {
    Buffer b = Silence(seconds);
    Noise n(seed);
    BandPass f1(formant1, 5), f2(formant2, 6);
    LowPass jitter(8);
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kRate;
        const float wobble = 1.0f + 0.08f * jitter(n.Next()) * 8.0f;
        phase += baseHz * pitchBend(t) * wobble / kRate;
        phase -= std::floor(phase);
        const float source = Saw(phase) + 0.15f * n.Next();
        f1.Set(formant1 * (1.0f + 0.15f * std::sin(kTwoPi * 0.7f * t)), 5);
        b[i] = (f1(source) + 0.6f * f2(source)) * envelope(t);
    }
    Normalise(b, peak);
    Fade(b, 0.005, 0.05);
    return b;
}

Buffer Flinch() {
    return Voice(41, 0.3f, 150, 650, 1100, 0.8f, [](float t) { return AttackDecay(t, 0.02f, 0.09f); },
                 [](float t) { return 1.2f - 0.5f * t; });
}

Buffer ZombieGroan() {
    return Voice(43, 1.6f, 75, 480, 850, 0.85f,
                 [](float t) { return std::sin(std::numbers::pi_v<float> * std::min(t / 1.6f, 1.0f)); },
                 [](float t) { return 1.0f + 0.25f * std::sin(kTwoPi * 0.45f * t) - 0.1f * t; });
}

// Gravel under a boot: a soft low thump and a burst of gritty noise. Four variants.
Buffer Footstep(int variant) {
    Buffer b = Silence(0.16);
    Noise n(uint32_t(50 + variant));
    LowPass thump(180), grit(1800 + 300 * variant);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kRate;
        const float x = n.Next();
        const float crunch = grit(x * (std::abs(n.Next()) > 0.6f ? 1.0f : 0.3f));
        b[i] = thump(x) * 6.0f * AttackDecay(t, 0.004f, 0.03f) + crunch * AttackDecay(t, 0.008f, 0.04f);
    }
    Normalise(b, 0.6f - 0.04f * variant);
    Fade(b, 0.001, 0.03);
    return b;
}

// Two-tone siren; two seconds that loop without a seam (whole cycles of both tones).
Buffer Alarm() {
    Buffer b = Silence(2.0);
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kRate;
        const bool high = std::fmod(t, 0.5f) < 0.25f;
        phase += (high ? 880.0f : 660.0f) / kRate;
        phase -= std::floor(phase);
        const float tone = Tri(phase) * 0.7f + 0.3f * Saw(phase);
        const float edge = std::min(1.0f, std::min(std::fmod(t, 0.25f), 0.25f - std::fmod(t, 0.25f)) / 0.004f);
        b[i] = tone * (0.6f + 0.4f * edge);
    }
    Normalise(b, 0.6f);
    return b;
}

// A quick tick for a counting score, looped while the number runs.
Buffer CountLoop() {
    Buffer b = Silence(0.5);
    for (int k = 0; k < 8; ++k) {
        const size_t start = size_t(k * 0.0625 * kRate);
        for (size_t i = 0; start + i < b.size() && i < size_t(0.03 * kRate); ++i) {
            const float t = float(i) / kRate;
            b[start + i] += std::sin(kTwoPi * (k % 2 ? 1568.0f : 1318.5f) * t) * Decay(t, 0.008f);
        }
    }
    Normalise(b, 0.4f);
    return b;
}

// An engine idling, one second that loops without a seam: a 50 Hz firing pulse
// (whole cycles only) through a low-pass, with a little of its second and third
// harmonics; a vehicle raises its pitch with its speed.
Buffer EngineLoop() {
    Buffer b = Silence(1.0);
    LowPass body(400);
    // Two passes, so the filter's state at the loop's start is what its end leaves.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < b.size(); ++i) {
            const float t = float(i) / kRate;
            const float firing = std::pow(0.5f + 0.5f * std::sin(kTwoPi * 25.0f * t), 3.0f); // two cylinders' beat
            const float tone = Saw(50.0f * t) + 0.4f * std::sin(kTwoPi * 100.0f * t) + 0.25f * std::sin(kTwoPi * 150.0f * t);
            const float y = body(tone * (0.55f + 0.45f * firing));
            if (pass == 1) b[i] = y;
        }
    Normalise(b, 0.5f);
    return b;
}

// ---------------------------------------------------------------------------
// Menu music: eight bars at 120 beats a minute over Am F C G, rendered into a
// circular buffer so release tails wrap to the start and the loop has no seam.

struct Loop {
    Buffer b;
    explicit Loop(double seconds) : b(Silence(seconds)) {}
    void Add(size_t at, const Buffer& note, float gain) {
        for (size_t i = 0; i < note.size(); ++i) b[(at + i) % b.size()] += note[i] * gain;
    }
};

Buffer Pluck(float hz, float seconds, float brightness) {
    Buffer out = Silence(seconds);
    LowPass tone(hz * brightness);
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / kRate;
        phase += hz / kRate;
        phase -= std::floor(phase);
        out[i] = tone(Saw(phase) * 0.6f + Tri(phase * 2.0f) * 0.4f) * AttackDecay(t, 0.003f, 0.18f);
    }
    return out;
}

Buffer Pad(const int* notes, int count, float seconds) {
    Buffer out = Silence(seconds + 0.6);
    LowPass warm(1200);
    std::vector<float> phases(size_t(count) * 2, 0.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / kRate;
        float s = 0;
        for (int k = 0; k < count; ++k) {
            const float hz = NoteHz(notes[k]);
            for (int d = 0; d < 2; ++d) { // two voices detuned apart for width
                float& ph = phases[size_t(2 * k + d)];
                ph += hz * (d ? 0.997f : 1.003f) / kRate;
                ph -= std::floor(ph);
            }
            s += Saw(phases[size_t(2 * k)]) + Saw(phases[size_t(2 * k + 1)]);
        }
        const float env = t < 0.3f ? t / 0.3f : t < seconds ? 1.0f : Decay(t - seconds, 0.15f);
        out[i] = warm(s / float(2 * count)) * env;
    }
    return out;
}

Buffer Bass(float hz, float seconds) {
    Buffer out = Silence(seconds);
    LowPass tone(400);
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / kRate;
        phase += hz / kRate;
        phase -= std::floor(phase);
        out[i] = tone(Saw(phase)) * AttackDecay(t, 0.005f, 0.12f);
    }
    return out;
}

Buffer MenuMusic() {
    constexpr double kBeat = 0.5;
    constexpr int kBars = 8;
    Loop loop(kBars * 4 * kBeat);
    auto at = [](double beats) { return size_t(beats * kBeat * kRate + 0.5); };
    // chord tones (MIDI) and bass roots of Am F C G
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    const int roots[4] = {45, 41, 48, 43};
    const int arp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    const Buffer kick = Thud(61, 120, 45, 0.25, 0.4f);
    Noise n(67);
    Buffer hat = Silence(0.05);
    {
        BandPass band(8000, 1.5f);
        for (size_t i = 0; i < hat.size(); ++i) hat[i] = band(n.Next()) * Decay(float(i) / kRate, 0.01f);
    }
    for (int bar = 0; bar < kBars; ++bar) {
        const int c = bar % 4;
        const double start = bar * 4.0;
        loop.Add(at(start), Pad(chords[c], 3, float(4 * kBeat)), 0.35f);
        for (int e = 0; e < 8; ++e) loop.Add(at(start + e * 0.5), Bass(NoteHz(roots[c]), 0.45f), 0.45f);
        if (bar >= 2) // the arpeggio comes in after two bars, an octave up, brighter in the second half
            for (int s = 0; s < 16; ++s)
                loop.Add(at(start + s * 0.25), Pluck(NoteHz(chords[c][arp[s % 8]] + 12), 0.4f, bar >= 4 ? 6.0f : 3.0f),
                         0.22f);
        for (int beat = 0; beat < 4; ++beat) {
            loop.Add(at(start + beat), kick, 0.5f);
            loop.Add(at(start + beat + 0.5), hat, 0.12f);
        }
    }
    Normalise(loop.b, 0.7f);
    return loop.b;
}

// ---------------------------------------------------------------------------
// Ambience: seamless loops of a place's sound, played quietly under a level.
// Each is built a little longer than its loop and folded back onto itself, so the
// tail crossfades into the head and the seam cannot be heard.

constexpr double kAmbienceSeconds = 3.0;

Buffer Folded(Buffer b, double loopSeconds) {
    const size_t n = size_t(loopSeconds * kRate), tail = b.size() > n ? b.size() - n : 0;
    for (size_t i = 0; i < tail; ++i) {
        const float w = float(i) / float(tail);
        b[i] = b[i] * w + b[n + i] * (1.0f - w);
    }
    b.resize(n);
    return b;
}

// Wind: noise through a band-pass whose centre and loudness drift on slow waves.
Buffer Wind(uint32_t seed, float low, float high, float gustiness) {
    Buffer b = Silence(kAmbienceSeconds + 0.5);
    Noise n(seed);
    BandPass band(low, 1.2f);
    LowPass body(900);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kRate;
        const float drift = 0.5f + 0.5f * std::sin(kTwoPi * 0.25f * t) * std::sin(kTwoPi * 0.11f * t + 1.3f);
        band.Set(low + (high - low) * drift, 1.2f);
        const float gust = 1.0f - gustiness + gustiness * drift;
        b[i] = (band(n.Next()) * 1.6f + body(n.Next()) * 0.5f) * gust;
    }
    return b;
}

// A city at night: a low traffic rumble, wind between the blocks, a far siren now and then.
Buffer AmbStreet() {
    Buffer b = Wind(101, 300, 900, 0.5f);
    Noise n(103);
    LowPass rumble(80);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kRate;
        const float siren = std::sin(kTwoPi * (660.0f * t + 40.0f * std::sin(kTwoPi * 0.5f * t) / (kTwoPi * 0.5f)));
        const float far = 0.04f * siren * AttackDecay(std::fmod(t, 3.0f), 1.0f, 0.7f);
        b[i] = b[i] * 0.5f + rumble(n.Next()) * 4.0f + far;
    }
    b = Folded(std::move(b), kAmbienceSeconds);
    Normalise(b, 0.5f);
    return b;
}

// A park by night: crickets (bursts of a high chirp) over leaves in the wind.
Buffer AmbPark() {
    Buffer b = Wind(107, 1200, 3000, 0.7f);
    for (float& v : b) v *= 0.35f;
    Noise n(109);
    for (int cricket = 0; cricket < 3; ++cricket) {
        const float hz = 4200.0f + 500.0f * float(cricket), rate = 11.0f + 3.0f * float(cricket);
        const float offset = std::abs(n.Next()) * 2.0f;
        for (size_t i = 0; i < b.size(); ++i) {
            const float t = float(i) / kRate + offset;
            const float phrase = std::fmod(t, 1.7f + 0.4f * float(cricket)) < 0.9f ? 1.0f : 0.0f;
            const float pulse = std::max(0.0f, std::sin(kTwoPi * rate * t));
            b[i] += 0.12f * std::sin(kTwoPi * hz * t) * pulse * pulse * phrase;
        }
    }
    b = Folded(std::move(b), kAmbienceSeconds);
    Normalise(b, 0.45f);
    return b;
}

// Burning: the roar of flames (low, breathing noise) and the crackle of wood (sparse clicks).
Buffer AmbFire() {
    Buffer b = Silence(kAmbienceSeconds + 0.5);
    Noise n(113), pops(127);
    LowPass roar(260);
    BandPass crack(2500, 2.0f);
    float snap = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kRate;
        const float breath = 0.7f + 0.3f * std::sin(kTwoPi * 0.6f * t) * std::sin(kTwoPi * 0.23f * t);
        if (pops.Next() > 0.9993f) snap = 1.0f + std::abs(pops.Next());
        snap *= 0.992f;
        b[i] = roar(n.Next()) * 3.0f * breath + crack(n.Next()) * snap * 1.5f;
    }
    b = Folded(std::move(b), kAmbienceSeconds);
    Normalise(b, 0.55f);
    return b;
}

// An open, cold place: wind that howls through a narrow band and gusts.
Buffer AmbWind() {
    Buffer b = Wind(131, 400, 1400, 0.85f);
    b = Folded(std::move(b), kAmbienceSeconds);
    Normalise(b, 0.5f);
    return b;
}

// The lab: mains hum with its harmonics, the hiss of ventilation, a slow machine beat.
Buffer AmbLab() {
    Buffer b = Silence(kAmbienceSeconds + 0.5);
    Noise n(137);
    LowPass vent(1800);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kRate;
        const float hum = std::sin(kTwoPi * 100 * t) * 0.5f + std::sin(kTwoPi * 200 * t) * 0.25f +
                          std::sin(kTwoPi * 300 * t) * 0.12f;
        const float beat = 0.6f + 0.4f * std::sin(kTwoPi * 0.5f * t);
        b[i] = hum * 0.35f * beat + vent(n.Next()) * 0.6f;
    }
    b = Folded(std::move(b), kAmbienceSeconds);
    Normalise(b, 0.4f);
    return b;
}

// Inside the house: quiet room tone and a clock ticking once a second.
Buffer AmbHouse() {
    Buffer b = Silence(kAmbienceSeconds + 0.5);
    Noise n(139);
    LowPass room(400);
    BandPass tick(3000, 6.0f);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = float(i) / kRate;
        const float sinceTick = std::fmod(t, 1.0f);
        b[i] = room(n.Next()) * 0.8f + tick(n.Next()) * 4.0f * Decay(sinceTick, 0.006f);
    }
    b = Folded(std::move(b), kAmbienceSeconds);
    Normalise(b, 0.35f);
    return b;
}

bool Write(const std::string& folder, const char* name, const Buffer& b) {
    platform::ClipData clip;
    clip.name = name;
    clip.format = platform::SampleFormat::Int16;
    clip.channels = 1;
    clip.sampleRate = kRate;
    clip.frames = b.size();
    clip.pcm16.resize(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        clip.pcm16[i] = int16_t(std::lround(std::clamp(b[i], -1.0f, 1.0f) * 32767.0f));
    const std::string path = folder + "/" + name + ".wav";
    if (!platform::SaveWav(path, clip)) return false;
    std::printf("%-28s %6.2f s\n", path.c_str(), clip.Seconds());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <output folder>\n");
        return 2;
    }
    const std::string out = argv[1];
    bool ok = Write(out, "click", Click()) && Write(out, "type_click", TypeClick()) &&
              Write(out, "typing_loop", TypingLoop()) && Write(out, "gunshot", Gunshot()) &&
              Write(out, "punch", Punch()) && Write(out, "kick", Kick()) && Write(out, "flinch", Flinch()) &&
              Write(out, "zombie_groan", ZombieGroan()) && Write(out, "alarm", Alarm()) &&
              Write(out, "count_loop", CountLoop()) && Write(out, "menu_music", MenuMusic()) &&
              Write(out, "amb_street", AmbStreet()) && Write(out, "amb_park", AmbPark()) &&
              Write(out, "amb_fire", AmbFire()) && Write(out, "amb_wind", AmbWind()) && Write(out, "amb_lab", AmbLab()) &&
              Write(out, "amb_house", AmbHouse()) &&
              Write(out, "engine_loop", EngineLoop());
    for (int v = 0; ok && v < 4; ++v) ok = Write(out, ("footstep_" + std::to_string(v + 1)).c_str(), Footstep(v));
    return ok ? 0 : 1;
}
