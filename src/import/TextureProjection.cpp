// The planar, cylindrical, spherical and cubic image maps of LightWave surfaces.
#include "import/TextureProjection.h"

#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

// Share of a full turn from the frame's -x side to the direction (x, z),
// through -z, +x and +z: 0 ... 1.
double turnFromSeam(double x, double z) {
    if (x == 0.0 && z == 0.0)
        return 0.5; // on the axis: any u is right; the picture's middle
    return std::atan2(z, x) / (2.0 * kPi) + 0.5;
}

} // namespace

bool TextureProjection::wraps() const {
    return kind == CYLINDRICAL || kind == SPHERICAL;
}

int TextureProjection::mainAxis(double nx, double ny, double nz) {
    if (std::fabs(nx) >= std::fabs(ny) && std::fabs(nx) >= std::fabs(nz))
        return 0;
    return std::fabs(ny) >= std::fabs(nz) ? 1 : 2;
}

void TextureProjection::map(float px, float py, float pz, int mapAxis, float& u, float& v) const {
    const double x = double(px) - center[0], y = double(py) - center[1], z = double(pz) - center[2];
    const double scaled[3] = {x / (size[0] != 0.0f ? size[0] : 1.0f), y / (size[1] != 0.0f ? size[1] : 1.0f),
                              z / (size[2] != 0.0f ? size[2] : 1.0f)};
    if (!wraps()) {
        // planar, cubic (per polygon axis), front: u across the axis (along z
        // for the x axis, along x otherwise), v down from +y (from +z for the
        // y axis)
        u = static_cast<float>((mapAxis == 0 ? scaled[2] : scaled[0]) + 0.5);
        v = static_cast<float>((mapAxis == 1 ? -scaled[2] : -scaled[1]) + 0.5);
        return;
    }
    // the axis becomes the frame's up; angles are taken before any scaling,
    // so that a size that differs across the axis does not bend them
    const double fx = mapAxis == 0 ? -z : x;
    const double fy = mapAxis == 0 ? x : mapAxis == 1 ? y : z;
    const double fz = mapAxis == 1 ? z : -y;
    u = static_cast<float>(turnFromSeam(fx, fz) * widthWraps);
    if (kind == CYLINDRICAL) {
        const int along = mapAxis == 0 ? 0 : mapAxis == 1 ? 1 : 2;
        v = static_cast<float>(0.5 - scaled[along]);
        return;
    }
    const double latitude = std::atan2(fy, std::sqrt(fx * fx + fz * fz));
    v = static_cast<float>((0.5 - latitude / kPi) * heightWraps);
}
