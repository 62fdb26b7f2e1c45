#pragma once

#include <cstddef>
#include <vector>

#include "import/RotationMath.h"

// KeyTrack: the keys of one path (translation, rotation or scale) of one node,
// in scene frames, as the source gives them (rotations: x, y, z, w), and the
// value between them at any frame as the source interpolates it.
struct KeyTrack {
    enum class Interpolation { linear, step, cubic };
    // A glTF cubic spline as stored: per key in-tangent, value, out-tangent.
    struct CubicSource {
        std::vector<float> times; // seconds
        std::vector<float> values;
        int width = 0;
    };

    std::vector<double> frames;
    std::vector<std::vector<double>> values;
    Interpolation mode = Interpolation::linear;
    bool fromSpline = false; // sampled at every frame from a cubic spline

    // The key that starts the segment holding the frame (frames has two keys or more).
    static size_t keyBefore(const std::vector<double>& frames, double frame);
    // Turns given as quaternions at the frames: slerp between keys, or the key before on a jump.
    static RotationMath::Quat turnBetween(const std::vector<double>& frames,
                                          const std::vector<RotationMath::Quat>& keys, bool step, double frame);
    static bool finite(const std::vector<double>& values); // no infinity, no NaN
    std::vector<double> valueAt(double frame) const;       // translation or scale; keys needed
    RotationMath::Quat turnAt(double frame) const;         // rotation; keys needed
    void sampleCubic(const CubicSource& source, double fps);
};
