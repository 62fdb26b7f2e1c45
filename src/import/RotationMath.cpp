// Quaternions and heading/pitch/bank angles: products, slerp, conversions, continuity between keys.
#include "import/RotationMath.h"

#include <algorithm>
#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

} // namespace

// Into the scene's left-handed convention: z mirrored. A rotation R becomes
// S R S with S = diag(1, 1, -1), which for a quaternion negates x and y.
RotationMath::Quat RotationMath::mirrored(const Quat& q) {
    return Quat{-q.x, -q.y, q.z, q.w};
}

RotationMath::Quat RotationMath::normalized(Quat q) {
    const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > 0.0))
        return Quat();
    q.x /= length;
    q.y /= length;
    q.z /= length;
    q.w /= length;
    return q;
}

RotationMath::Quat RotationMath::multiplied(const Quat& a, const Quat& b) {
    return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

RotationMath::Quat RotationMath::slerp(Quat a, Quat b, double t) {
    double dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (dot < 0.0) {
        dot = -dot;
        b = Quat{-b.x, -b.y, -b.z, -b.w};
    }
    double wa = 1.0 - t, wb = t;
    if (dot < 0.9999) {
        const double angle = std::acos(dot), sine = std::sin(angle);
        wa = std::sin((1.0 - t) * angle) / sine;
        wb = std::sin(t * angle) / sine;
    }
    return normalized(Quat{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w});
}

double RotationMath::angleBetween(const Quat& a, const Quat& b) {
    const double dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0 * std::acos(std::min(1.0, dot));
}

RotationMath::Quat RotationMath::quatOf(const std::vector<double>& v) {
    return normalized(Quat{v[0], v[1], v[2], v[3]});
}

// The player turns a point by bank (about z), then pitch (x), then heading (y):
// R = Ry(heading) Rx(pitch) Rz(bank) for column vectors.
RotationMath::Quat RotationMath::fromAngles(const Angles& a) {
    const Quat h{0, std::sin(a.heading / 2), 0, std::cos(a.heading / 2)};
    const Quat p{std::sin(a.pitch / 2), 0, 0, std::cos(a.pitch / 2)};
    const Quat b{0, 0, std::sin(a.bank / 2), std::cos(a.bank / 2)};
    return multiplied(multiplied(h, p), b);
}

// For column vectors, R = Ry(heading) Rx(pitch) Rz(bank).
RotationMath::Angles RotationMath::anglesOf(const double r[3][3]) {
    Angles a;
    a.pitch = std::asin(std::max(-1.0, std::min(1.0, -r[1][2])));
    if (std::fabs(r[1][2]) < 0.999999) {
        a.heading = std::atan2(r[0][2], r[2][2]);
        a.bank = std::atan2(r[1][0], r[1][1]);
    } else {
        a.heading = std::atan2(-r[2][0], r[0][0]); // looking straight up or down: the bank is folded into the heading
        a.bank = 0.0;
    }
    return a;
}

RotationMath::Angles RotationMath::toAngles(const Quat& q) {
    const double r[3][3] = {
        {1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y - q.w * q.z), 2 * (q.x * q.z + q.w * q.y)},
        {2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z), 2 * (q.y * q.z - q.w * q.x)},
        {2 * (q.x * q.z - q.w * q.y), 2 * (q.y * q.z + q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y)}};
    return anglesOf(r);
}

double RotationMath::nearestTurn(double angle, double near) {
    return angle + 2 * kPi * std::round((near - angle) / (2 * kPi));
}

// Of the two angle triples that give one orientation, with whole turns added,
// the one nearest the previous key: no flips between keys.
RotationMath::Angles RotationMath::continued(const Angles& a, const Angles& previous) {
    const Angles other{a.heading + kPi, kPi - a.pitch, a.bank + kPi};
    Angles best;
    double bestDistance = 1e300;
    for (const Angles& candidate : {a, other}) {
        const Angles moved{nearestTurn(candidate.heading, previous.heading),
                           nearestTurn(candidate.pitch, previous.pitch), nearestTurn(candidate.bank, previous.bank)};
        const double distance = std::fabs(moved.heading - previous.heading) + std::fabs(moved.pitch - previous.pitch) +
                                std::fabs(moved.bank - previous.bank);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = moved;
        }
    }
    return best;
}

RotationMath::Angles RotationMath::lerp(const Angles& a, const Angles& b, double t) {
    return Angles{a.heading + (b.heading - a.heading) * t, a.pitch + (b.pitch - a.pitch) * t,
                  a.bank + (b.bank - a.bank) * t};
}
