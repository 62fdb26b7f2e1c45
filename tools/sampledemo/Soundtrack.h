// Soundtrack: the sample demo's tune, synthesised note by note into 44.1 kHz stereo PCM.
// 128 beats per minute in A minor, 24 bars (45 s, eight bars per scene) and a closing chord:
//   bars 0-7   pad and arpeggio, the kick and the bass join halfway
//   bars 8-15  full beat: kick, snare, hi-hats, bass, arpeggio, pad
//   bars 16-23 everything plus a lead melody, a snare roll into the last chord
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class Soundtrack {
public:
    static constexpr int rate = 44100; // samples per second and channel
    static constexpr double bpm = 128.0;

    std::vector<int16_t> render(); // interleaved left, right
    static bool writeWav(const std::string& path, const std::vector<int16_t>& samples);

private:
    static double beatSeconds() { return 60.0 / bpm; }
    static double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }
    static double saw(double phase) { return 2.0 * (phase - std::floor(phase)) - 1.0; }
    static double pulse(double phase, double duty) { return (phase - std::floor(phase)) < duty ? 1.0 : -1.0; }
    float noise(); // deterministic white noise in -1..1

    void pad(double start, double length, const int* chord);
    void arpeggio(double start, const int* chord, int bar);
    void bass(double start, int root, bool busy);
    void kick(double start);
    void snare(double start, float level);
    void hat(double start, float level, bool open);
    void lead(double start, double length, int midi);
    void add(std::vector<float>& bus, double start, int index, float left, float right);

    std::vector<float> dry;  // the mix, interleaved left, right
    std::vector<float> echo; // the arpeggio, sent through an echo
    uint32_t noiseState = 0x1234567u;
};

inline float Soundtrack::noise() {
    noiseState = noiseState * 1664525u + 1013904223u;
    return float(int32_t(noiseState)) / 2147483648.0f;
}

inline void Soundtrack::add(std::vector<float>& bus, double start, int index, float l, float r) {
    size_t i = (size_t(start * rate) + size_t(index)) * 2;
    if (i + 1 < bus.size()) {
        bus[i] += l;
        bus[i + 1] += r;
    }
}

inline void Soundtrack::pad(double start, double length, const int* chord) {
    int n = int((length + 0.4) * rate);
    for (int k = 0; k < 3; k++) {
        double hz = noteHz(chord[k] + 12);
        double lowL = 0, lowR = 0;
        for (int i = 0; i < n; i++) {
            double t = double(i) / rate;
            double env = std::fmin(1.0, t / 0.35) * (t < length ? 1.0 : std::exp(-(t - length) * 10.0));
            // two saws a few cents apart, one per side, softened by a one-pole low-pass
            double l = saw(hz * 1.004 * t + k * 0.31), r = saw(hz * 0.996 * t + k * 0.57);
            lowL += (l - lowL) * 0.08;
            lowR += (r - lowR) * 0.08;
            add(dry, start, i, float(lowL * env * 0.07), float(lowR * env * 0.07));
        }
    }
}

inline void Soundtrack::arpeggio(double start, const int* chord, int bar) {
    static const int steps[16] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 4, 5, 4, 2, 1};
    double sixteenth = beatSeconds() / 4;
    for (int s = 0; s < 16; s++) {
        int degree = steps[(s + bar * 3) % 16];
        int midi = chord[degree % 3] + 12 * (degree / 3) + 24;
        double hz = noteHz(midi);
        int n = int(sixteenth * 1.8 * rate);
        float pan = (s % 2) ? 0.35f : 0.65f;
        for (int i = 0; i < n; i++) {
            double t = double(i) / rate;
            double v = pulse(hz * t, 0.25) * std::exp(-t * 16.0) * 0.06;
            add(echo, start + s * sixteenth, i, float(v * (1 - pan)), float(v * pan));
        }
    }
}

inline void Soundtrack::bass(double start, int root, bool busy) {
    double eighth = beatSeconds() / 2;
    for (int e = 0; e < 8; e++) {
        int midi = root + ((busy && e % 4 == 2) ? 12 : 0);
        double hz = noteHz(midi);
        int n = int(eighth * 0.95 * rate);
        double low = 0;
        for (int i = 0; i < n; i++) {
            double t = double(i) / rate;
            double env = std::exp(-t * 5.0) * std::fmin(1.0, (n - i) / 200.0);
            double cutoff = 0.04 + 0.25 * std::exp(-t * 20.0); // a short pluck of brightness
            low += (saw(hz * t) - low) * cutoff;
            float v = float(low * env * 0.28);
            add(dry, start + e * eighth, i, v, v);
        }
    }
}

inline void Soundtrack::kick(double start) {
    int n = int(0.35 * rate);
    double phase = 0;
    for (int i = 0; i < n; i++) {
        double t = double(i) / rate;
        phase += (48.0 + 110.0 * std::exp(-t * 28.0)) / rate; // the pitch falls fast: the thump
        float v = float(std::sin(2 * M_PI * phase) * std::exp(-t * 7.5) * 0.7);
        add(dry, start, i, v, v);
    }
}

inline void Soundtrack::snare(double start, float level) {
    int n = int(0.22 * rate);
    float previous = 0;
    for (int i = 0; i < n; i++) {
        double t = double(i) / rate;
        float white = noise();
        float bright = white - previous; // a first difference: the hiss without the rumble
        previous = white;
        double body = std::sin(2 * M_PI * 185.0 * t) * std::exp(-t * 30.0);
        float v = float((bright * 0.35 * std::exp(-t * 16.0) + body * 0.3) * level);
        add(dry, start, i, v * 0.9f, v);
    }
}

inline void Soundtrack::hat(double start, float level, bool open) {
    int n = int((open ? 0.25 : 0.06) * rate);
    float previous = 0;
    for (int i = 0; i < n; i++) {
        double t = double(i) / rate;
        float white = noise();
        float bright = white - previous;
        previous = white;
        float v = float(bright * std::exp(-t * (open ? 14.0 : 70.0)) * level);
        add(dry, start, i, v * 1.1f, v * 0.8f);
    }
}

inline void Soundtrack::lead(double start, double length, int midi) {
    double hz = noteHz(midi);
    int n = int((length + 0.15) * rate);
    double low = 0, phase = 0;
    for (int i = 0; i < n; i++) {
        double t = double(i) / rate;
        double vibrato = 1.0 + 0.006 * std::sin(2 * M_PI * 5.5 * t) * std::fmin(1.0, t / 0.3);
        phase += hz * vibrato / rate;
        double env =
            std::fmin(1.0, t / 0.02) * (t < length ? 1.0 - 0.3 * t / length : 0.7 * std::exp(-(t - length) * 25.0));
        double wave = 0.6 * saw(phase) + 0.4 * pulse(phase, 0.5);
        low += (wave - low) * 0.18;
        add(dry, start, i, float(low * env * 0.09), float(low * env * 0.09));
    }
}

inline std::vector<int16_t> Soundtrack::render() {
    const double bar = 4 * beatSeconds();
    const double total = 24 * bar + 2.5;
    size_t frames = size_t(total * rate);
    dry.assign(frames * 2, 0);
    echo.assign(frames * 2, 0);

    // one chord per bar, an eight-bar progression: Am F C G Am F Dm E (MIDI notes of the triads, octave 3)
    static const int chords[8][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62},
                                     {57, 60, 64}, {53, 57, 60}, {50, 53, 57}, {52, 56, 59}};
    static const int roots[8] = {33, 29, 36, 31, 33, 29, 26, 28};
    // the lead melody of the last section: (bar, beat, length in beats, MIDI note)
    static const float melody[][4] = {
        {0, 0, 1, 76},    {0, 1, 1, 81},       {0, 2, 0.5f, 79}, {0, 2.5f, 0.5f, 76}, {0, 3, 1, 72},
        {1, 0, 1.5f, 77}, {1, 1.5f, 0.5f, 76}, {1, 2, 1, 72},    {1, 3, 1, 69},       {2, 0, 1, 79},
        {2, 1, 1, 76},    {2, 2, 1, 72},       {2, 3, 1, 76},    {3, 0, 2, 74},       {3, 2, 1, 71},
        {3, 3, 1, 74},    {4, 0, 1, 76},       {4, 1, 1, 81},    {4, 2, 0.5f, 83},    {4, 2.5f, 0.5f, 84},
        {4, 3, 1, 83},    {5, 0, 3, 81},       {5, 3, 1, 79},    {6, 0, 1, 77},       {6, 1, 1, 81},
        {6, 2, 1, 86},    {6, 3, 1, 84},       {7, 0, 2, 83},    {7, 2, 2, 80},
    };

    for (int b = 0; b < 24; b++) {
        double t0 = b * bar;
        int section = b / 8, inSection = b % 8;
        const int* chord = chords[inSection];
        pad(t0, bar, chord);
        arpeggio(t0, chord, b);
        if (section > 0 || inSection >= 4)
            bass(t0, roots[inSection], section > 0);
        for (int beat = 0; beat < 4; beat++) {
            double tb = t0 + beat * beatSeconds();
            bool kickHere = section > 0 ? true : (inSection >= 2 && beat % 2 == 0);
            if (kickHere)
                kick(tb);
            if (section > 0 && beat % 2 == 1)
                snare(tb, 1.0f);
            if (section > 0 || inSection >= 4)
                hat(tb + beatSeconds() / 2, 0.12f, section == 2);
            if (section > 0)
                for (int q = 0; q < 4; q += 2)
                    hat(tb + q * beatSeconds() / 4, 0.06f, false);
        }
        if (b == 23) // a snare roll into the last chord
            for (int s = 8; s < 16; s++)
                snare(t0 + s * beatSeconds() / 4, 0.4f + 0.06f * s);
    }
    for (const auto& note : melody)
        lead(16 * bar + note[0] * bar + note[1] * beatSeconds(), note[2] * beatSeconds() * 0.92, int(note[3]));
    // the closing chord: A minor, held and fading, on one last kick
    const int ending[3] = {57, 60, 64};
    pad(24 * bar, 1.2, ending);
    kick(24 * bar);
    hat(24 * bar, 0.2f, true);

    // the arpeggio's echo: three sixteenths later, each repeat softer, the sides swapped for width
    size_t delay = size_t(3 * beatSeconds() / 4 * rate) * 2;
    for (size_t i = delay; i < echo.size(); i += 2) {
        echo[i] += 0.38f * echo[i - delay + 1];
        echo[i + 1] += 0.38f * echo[i - delay];
    }

    // mix, then a gentle saturation and a fade over the last two seconds
    std::vector<double> mixed(frames * 2);
    double peak = 0;
    for (size_t i = 0; i < mixed.size(); i++) {
        double v = std::tanh((dry[i] + echo[i]) * 1.2);
        double t = double(i / 2) / rate;
        if (t > total - 2.0)
            v *= (total - t) / 2.0;
        mixed[i] = v;
        peak = std::fmax(peak, std::fabs(v));
    }
    double gain = peak > 0 ? 0.89 / peak : 1.0; // about 1 dB below full scale
    std::vector<int16_t> pcm(mixed.size());
    for (size_t i = 0; i < mixed.size(); i++)
        pcm[i] = int16_t(std::lround(mixed[i] * gain * 32767.0));
    return pcm;
}

inline bool Soundtrack::writeWav(const std::string& path, const std::vector<int16_t>& samples) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    auto u32 = [&](uint32_t v) {
        unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1); // integer PCM
    u16(2); // stereo
    u32(rate);
    u32(rate * 4); // bytes per second
    u16(4);        // bytes per frame
    u16(16);       // bits per sample
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (int16_t s : samples)
        u16(uint16_t(s));
    return std::fclose(f) == 0;
}
