// ClipTriangle: loading a camera-space triangle and its corner attributes into a clip slot.
#include "render/ClipTriangle.h"

ClipTriangle::ClipTriangle()
    : x{0.0f, 0.0f, 0.0f}, y{0.0f, 0.0f, 0.0f}, z{0.0f, 0.0f, 0.0f}, u{0.0f, 0.0f, 0.0f}, v{0.0f, 0.0f, 0.0f}, used(0),
      clipped(0) {}

ClipTriangle::~ClipTriangle() {}

void ClipTriangle::copy(const ClipTriangle* source) {
    for (int k = 0; k < 3; ++k) {
        x[k] = source->x[k];
        y[k] = source->y[k];
        z[k] = source->z[k];
        u[k] = source->u[k];
        v[k] = source->v[k];
    }
}
