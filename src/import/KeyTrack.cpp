// One animated path of a node: its keys, its value between them, cubic splines sampled at every frame.
#include "import/KeyTrack.h"

#include <algorithm>
#include <cmath>

// upper_bound finds the first key after the frame, one step back is the last key at or before it,
// and the clamp keeps k + 1 a valid key. With frames {0, 10, 20}, frame 5 gives 1 - 1 = 0, and
// frame 20 gives 3 - 1 = 2, clamped to 1.
size_t KeyTrack::keyBefore(const std::vector<double>& frames, double frame) {
    const size_t after = size_t(std::upper_bound(frames.begin(), frames.end(), frame) - frames.begin());
    return std::min(after > 0 ? after - 1 : 0, frames.size() - 2);
}

RotationMath::Quat KeyTrack::turnBetween(const std::vector<double>& frames, const std::vector<RotationMath::Quat>& keys,
                                         bool step, double frame) {
    if (frame <= frames.front())
        return keys.front();
    if (frame >= frames.back())
        return keys.back();
    const size_t k = keyBefore(frames, frame);
    if (step)
        return keys[k];
    // Two keys on the same frame give a zero span; the later key is taken instead of dividing by
    // zero.
    const double span = frames[k + 1] - frames[k];
    return span > 0.0 ? RotationMath::slerp(keys[k], keys[k + 1], (frame - frames[k]) / span) : keys[k + 1];
}

// An empty list counts as finite.
bool KeyTrack::finite(const std::vector<double>& values) {
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

std::vector<double> KeyTrack::valueAt(double frame) const {
    const bool step = mode == Interpolation::step;
    if (frame <= frames.front())
        return values.front();
    if (frame >= frames.back())
        return values.back();
    const size_t k = keyBefore(frames, frame);
    const double span = frames[k + 1] - frames[k];
    // Only step is treated apart; every other mode, cubic included, is blended in a straight line
    // between the two keys. A zero span takes the later key.
    if (step || !(span > 0.0))
        return step ? values[k] : values[k + 1];
    // With frames {0, 10} and values {0} and {20}, frame 2.5 gives t = 0.25 and the value 5.
    const double t = (frame - frames[k]) / span;
    std::vector<double> out(values[k].size());
    for (size_t i = 0; i < out.size(); i++)
        out[i] = values[k][i] + (values[k + 1][i] - values[k][i]) * t;
    return out;
}

RotationMath::Quat KeyTrack::turnAt(double frame) const {
    if (frame <= frames.front())
        return RotationMath::quatOf(values.front());
    if (frame >= frames.back())
        return RotationMath::quatOf(values.back());
    const size_t k = keyBefore(frames, frame);
    const double span = frames[k + 1] - frames[k];
    // Keys are turned into quaternions at each call. Step keeps the key before; otherwise it
    // slerps as turnBetween does.
    return mode == Interpolation::step ? RotationMath::quatOf(values[k])
           : span > 0.0 ? RotationMath::slerp(RotationMath::quatOf(values[k]), RotationMath::quatOf(values[k + 1]),
                                              (frame - frames[k]) / span)
                        : RotationMath::quatOf(values[k + 1]);
}

// A cubic spline (values with in and out tangents, as glTF keeps them) becomes
// straight segments between its values at every frame; rotations are
// normalized after the spline, as the format says.
void KeyTrack::sampleCubic(const CubicSource& source, double fps) {
    // frames must already hold one scene frame per source time. Each segment's length is turned
    // back into seconds by fps so that it can scale the tangents.
    const size_t width = size_t(source.width), keys = source.times.size();
    std::vector<double> sampledFrames;
    std::vector<std::vector<double>> sampledValues;
    // Each key stores in-tangent (0), value (1) and out-tangent (2), with width numbers each. For
    // width 3, key 2's value, component 1, is at (2 * 3 + 1) * 3 + 1 = 22.
    auto part = [&](size_t key, int which, size_t c) {
        return double(source.values[(key * 3 + size_t(which)) * width + c]);
    };
    for (size_t k = 0; k + 1 < keys; k++) {
        const double from = frames[k], to = frames[k + 1], span = (to - from) / fps; // seconds
        // Samples fall on the segment's start, then on each whole frame before its end: from 2.5
        // to 5 gives 2.5, 3 and 4. The end itself is the next segment's start.
        for (double f = from; f < to; f = std::floor(f) + 1.0) {
            const double t = to > from ? (f - from) / (to - from) : 0.0;
            const double t2 = t * t, t3 = t2 * t;
            std::vector<double> value(width);
            // Hermite basis: the key's value and out-tangent at t = 0 blend into the next key's
            // value and in-tangent at t = 1.
            for (size_t c = 0; c < width; c++)
                value[c] = (2 * t3 - 3 * t2 + 1) * part(k, 1, c) + (t3 - 2 * t2 + t) * span * part(k, 2, c) +
                           (-2 * t3 + 3 * t2) * part(k + 1, 1, c) + (t3 - t2) * span * part(k + 1, 0, c);
            sampledFrames.push_back(f);
            sampledValues.push_back(value);
        }
    }
    // The last key is added once, after the loop, at its own frame and with its own value.
    sampledFrames.push_back(frames.back());
    std::vector<double> last(width);
    for (size_t c = 0; c < width; c++)
        last[c] = part(keys - 1, 1, c);
    sampledValues.push_back(last);
    frames = sampledFrames;
    values = sampledValues;
    // The samples replace the keys, and valueAt and turnAt then blend between them linearly.
    mode = Interpolation::linear;
    fromSpline = true;
}
