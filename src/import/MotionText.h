#pragma once

#include <string>
#include <vector>

// MotionText: the text of items' motions in the scene file's newer dialect:
// numbers as the scene file writes them, envelopes of keys per channel (times
// in seconds), jumps held up to a hair before the next key, and the item
// numbers parent links name.
class MotionText {
public:
    struct Key {
        double frame;
        double value;
    };
    using Envelope = std::vector<Key>;

    static std::string number(double value);  // %.9g; a hair from zero is 0
    static std::string itemNumber(int index); // the object's number as ParentItem names it
    // "NumChannels n" and the channels, each held to one key when its value never changes.
    static std::string channels(const Envelope* envelopes, int count, double fps);
    static std::string constantMotion(int channels, const double values[9], double fps);
    // One axis of vector keys (translation or scale) times the sign.
    static Envelope vectorEnvelope(const std::vector<double>& frames, const std::vector<std::vector<double>>& values,
                                   int axis, double sign, bool step);
    static Envelope stepped(const Envelope& keys);

private:
    static std::string envelopeText(int channel, const Envelope& keys, double fps);
    static Envelope held(const Envelope& keys);
};
