#pragma once

#include <vector>

// RotationMath: the turns of the scene's items, as quaternions (how the source
// files keep them) and as heading, pitch and bank (how the player takes them):
// products, slerp, the angle between two turns, the z mirror into the scene's
// convention, and angles kept without jumps between keys.
class RotationMath {
public:
    struct Quat {
        double x = 0, y = 0, z = 0, w = 1;
    };
    struct Angles {
        double heading = 0, pitch = 0, bank = 0;
    };

    static Quat mirrored(const Quat& q);
    static Quat normalized(Quat q);
    static Quat multiplied(const Quat& a, const Quat& b);
    static Quat slerp(Quat a, Quat b, double t);
    static double angleBetween(const Quat& a, const Quat& b);
    static Quat quatOf(const std::vector<double>& v); // x, y, z, w; normalized
    static Quat fromAngles(const Angles& a);
    static Angles anglesOf(const double r[3][3]);
    static Angles toAngles(const Quat& q);
    static Angles continued(const Angles& a, const Angles& previous);
    static Angles lerp(const Angles& a, const Angles& b, double t);

private:
    static double nearestTurn(double angle, double near);
};
