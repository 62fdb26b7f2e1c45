#pragma once

// Small builders shared by the scene tests: motions with fixed channel values,
// one ramped channel, and the row-vector point transform.

#include "core/FloatLinkedList.h"
#include "core/IntLinkedList.h"
#include "scene/Motion.h"

namespace scenetest {

// channels (x, y, z, heading, pitch, bank, scale x, y, z), each a single key
inline Motion* stillMotion(float x, float y, float z, float h, float p, float b, float sx = 1.0f, float sy = 1.0f,
                           float sz = 1.0f) {
    const float values[9] = {x, y, z, h, p, b, sx, sy, sz};
    Motion* motion = new Motion(9);
    for (int i = 0; i < 9; i++)
        motion->empty(i, values[i]);
    return motion;
}

// a still motion whose channel `channel` runs linearly from v0 at frame 0 to v1 at frame `frames`
inline Motion* rampMotion(int channel, float v0, float v1, float frames) {
    Motion* motion = stillMotion(0, 0, 0, 0, 0, 0);
    FloatLinkedList values, times, tension, continuity, bias;
    IntLinkedList linear;
    values.addLast(v0);
    values.addLast(v1);
    times.addLast(0.0f);
    times.addLast(frames);
    for (int k = 0; k < 2; k++) {
        linear.addLast(1);
        tension.addLast(0.0f);
        continuity.addLast(0.0f);
        bias.addLast(0.0f);
    }
    motion->addChannel(channel, &values, &times, &linear, &tension, &continuity, &bias);
    motion->init();
    return motion;
}

// (p, 1) * m, the row-vector rule
inline void transform(const float m[4][4], float x, float y, float z, float out[3]) {
    for (int j = 0; j < 3; j++)
        out[j] = x * m[0][j] + y * m[1][j] + z * m[2][j] + m[3][j];
}

} // namespace scenetest
