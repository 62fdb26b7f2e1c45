// Motion: the keys of one scene item's nine channels (position x, y, z; heading, pitch, bank in degrees;
// scale x, y, z), all channels keyed at the same frames, as the older scene dialect stores them.
#pragma once

#include "Vec3.h"

#include <cmath>
#include <vector>

struct MotionKey {
    float frame;    // animation frame of the key
    float value[9]; // channel values; angles in degrees
    bool linear;    // the segment from this key to the next is straight
};

class Motion {
public:
    // one key: the item stands still
    static Motion still(Vec3 position, Vec3 headingPitchBank = Vec3(), Vec3 scale = Vec3(1, 1, 1));
    // count keys evenly spaced from frame first to frame last (count >= 2); pose(frame, values) fills
    // the nine values of each key. wholeFrames rounds each key to a whole frame, as the older dialect
    // writes them
    template <class Pose>
    static Motion sampled(float first, float last, int count, Pose pose, bool wholeFrames = false);
    // keys placed so a camera at path(frame) looks at target(frame); heading is kept continuous between keys
    template <class Path, class Target>
    static Motion lookAt(float first, float last, int count, Path path, Target target);

    void addKey(const MotionKey& key) { keyList.push_back(key); }
    const std::vector<MotionKey>& keys() const { return keyList; }
    bool channelIsConstant(int channel) const; // every key holds the same value

private:
    std::vector<MotionKey> keyList;
};

inline Motion Motion::still(Vec3 p, Vec3 a, Vec3 s) {
    Motion m;
    m.addKey({0, {p.x, p.y, p.z, a.x, a.y, a.z, s.x, s.y, s.z}, false});
    return m;
}

template <class Pose> Motion Motion::sampled(float first, float last, int count, Pose pose, bool wholeFrames) {
    Motion m;
    for (int i = 0; i < count; i++) {
        float frame = first + (last - first) * i / (count - 1);
        MotionKey key{wholeFrames ? std::round(frame) : frame, {0, 0, 0, 0, 0, 0, 1, 1, 1}, false};
        pose(key.frame, key.value);
        m.addKey(key);
    }
    return m;
}

template <class Path, class Target>
Motion Motion::lookAt(float first, float last, int count, Path path, Target target) {
    float previousHeading = 0;
    bool started = false;
    return sampled(first, last, count, [&](float frame, float* v) {
        Vec3 eye = path(frame);
        Vec3 d = target(frame) - eye;
        // heading turns +z towards +x; a positive pitch looks down
        float heading = std::atan2(d.x, d.z) * 180.0f / kPi;
        float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 180.0f / kPi;
        if (started) {
            while (heading - previousHeading > 180)
                heading -= 360;
            while (heading - previousHeading < -180)
                heading += 360;
        }
        previousHeading = heading;
        started = true;
        v[0] = eye.x;
        v[1] = eye.y;
        v[2] = eye.z;
        v[3] = heading;
        v[4] = pitch;
        v[5] = 0;
    });
}

inline bool Motion::channelIsConstant(int channel) const {
    for (const MotionKey& k : keyList)
        if (k.value[channel] != keyList.front().value[channel])
            return false;
    return true;
}
