// Items' motions as scene text: numbers, channel envelopes, stepped keys, item numbers.
#include "import/MotionText.h"

#include <cmath>
#include <cstdio>

namespace {

const double kStepWidth = 0.001; // frames between the two keys of a jump

} // namespace

std::string MotionText::number(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.9g", std::fabs(value) < 1e-12 ? 0.0 : value);
    return buffer;
}

std::string MotionText::itemNumber(int index) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "1%07x", static_cast<unsigned>(index));
    return buffer;
}

std::string MotionText::channels(const Envelope* envelopes, int count, double fps) {
    std::string text = "NumChannels " + std::to_string(count) + "\n";
    for (int c = 0; c < count; c++)
        text += envelopeText(c, held(envelopes[c]), fps);
    return text;
}

std::string MotionText::constantMotion(int channels, const double values[9], double fps) {
    std::string text = "NumChannels " + std::to_string(channels) + "\n";
    for (int c = 0; c < channels; c++)
        text += envelopeText(c, Envelope{Key{0.0, values[c]}}, fps);
    return text;
}

MotionText::Envelope MotionText::vectorEnvelope(const std::vector<double>& frames,
                                                const std::vector<std::vector<double>>& values, int axis, double sign,
                                                bool step) {
    Envelope keys;
    for (size_t k = 0; k < frames.size(); k++)
        keys.push_back(Key{frames[k], sign * values[k][size_t(axis)]});
    return step ? stepped(keys) : keys;
}

// A jump keeps the earlier value up to a hair before the next key.
MotionText::Envelope MotionText::stepped(const Envelope& keys) {
    Envelope out;
    for (size_t k = 0; k < keys.size(); k++) {
        out.push_back(keys[k]);
        if (k + 1 < keys.size() && keys[k + 1].frame - keys[k].frame > 2 * kStepWidth)
            out.push_back(Key{keys[k + 1].frame - kStepWidth, keys[k].value});
    }
    return out;
}

// One channel in the newer dialect, times as the modeller writes them (seconds).
std::string MotionText::envelopeText(int channel, const Envelope& keys, double fps) {
    std::string text = "Channel " + std::to_string(channel) + "\n{ Envelope\n  " + std::to_string(keys.size()) + "\n";
    for (const Key& key : keys)
        text += "  Key " + number(key.value) + " " + number(key.frame / fps) + " 3 0 0 0 0 0 0\n";
    return text + "  Behaviors 1 1\n}\n";
}

// A channel whose keys all hold one value needs only one key.
MotionText::Envelope MotionText::held(const Envelope& keys) {
    for (const Key& key : keys)
        if (key.value != keys.front().value)
            return keys;
    return Envelope(keys.begin(), keys.begin() + (keys.empty() ? 0 : 1));
}
