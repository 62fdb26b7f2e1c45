#pragma once

// ClipTriangle: one clip slot, a camera-space triangle with its per-corner attributes.
// Corner k (0, 1, 2) is index k of all five channels.
class ClipTriangle {
public:
    ClipTriangle(); // all channels 0.0, used = clipped = 0
    ~ClipTriangle();

    void copy(const ClipTriangle* source); // copies the five channels; used and clipped stay as they are

    float x[3];  // camera-space x of the corners
    float y[3];  // camera-space y
    float z[3];  // camera-space depth
    float u[3];  // texture u in 0 ... 1 units
    float v[3];  // texture v in 0 ... 1 units
    int used;    // 1 while the slot holds a live triangle
    int clipped; // 1 when the current clip pass created or changed the slot
};
