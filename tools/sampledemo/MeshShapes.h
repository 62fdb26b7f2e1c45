// MeshShapes: the procedural shapes of the sample demo, each added to a Mesh with one texture.
// Coordinates follow the scene files: y up, z away from a camera with heading 0.
#pragma once

#include "Mesh.h"
#include "Vec3.h"

#include <cmath>
#include <vector>

class MeshShapes {
public:
    // axis-aligned box; every face gets the whole texture
    static void box(Mesh& m, Vec3 centre, Vec3 half, int texture);
    // a floor of nx by nz square tiles at height y, centred on the origin; every tile gets the whole texture
    static void tiledFloor(Mesh& m, int nx, int nz, float tile, float y, int texture);
    // latitude/longitude sphere; the texture wraps once around (u) and once from pole to pole (v)
    static void sphere(Mesh& m, Vec3 centre, float radius, int slices, int stacks, int texture);
    // ring around the y axis in the xz plane: major radius R, tube radius r; u around the ring, v around the tube
    static void torus(Mesh& m, float R, float r, int segments, int sides, int uRepeat, int texture, float ySquash = 1);
    // (p, q) torus knot tube: the texture repeats uRepeat times along the knot and once around the tube
    static void torusKnot(Mesh& m, int p, int q, float size, float tube, int segments, int sides, int uRepeat,
                          int texture);
    // upright prism from y = 0 to height with the given cross-section (counter-clockwise xz points);
    // u runs once around, v from the top (0) to the bottom (1); capped at both ends
    static void prism(Mesh& m, const std::vector<Vec3>& section, float height, int rings, int texture);
    // n x n x n cubes of half size half, spaced step apart, centred on the origin
    static void lattice(Mesh& m, int n, float step, float half, int texture);
    // star-shaped cross-section: points tips of radius outer alternating with notches of radius inner
    static std::vector<Vec3> starSection(int points, float outer, float inner);
    static std::vector<Vec3> circleSection(int sides, float radius);
};

inline void MeshShapes::box(Mesh& m, Vec3 c, Vec3 h, int texture) {
    // each face: its outward axis and two in-plane axes, so the corners can be walked around the face
    static const int faces[6][3][3] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const auto& f : faces) {
        Vec3 n(f[0][0] * h.x, f[0][1] * h.y, f[0][2] * h.z);
        Vec3 a(f[1][0] * h.x, f[1][1] * h.y, f[1][2] * h.z);
        Vec3 b(f[2][0] * h.x, f[2][1] * h.y, f[2][2] * h.z);
        int v0 = m.addVertex(c + n - a - b);
        int v1 = m.addVertex(c + n + a - b);
        int v2 = m.addVertex(c + n + a + b);
        int v3 = m.addVertex(c + n - a + b);
        m.addQuad(v0, v1, v2, v3, {0, 1}, {1, 1}, {1, 0}, {0, 0}, texture);
    }
}

inline void MeshShapes::tiledFloor(Mesh& m, int nx, int nz, float tile, float y, int texture) {
    int first = m.vertexCount();
    float x0 = -0.5f * nx * tile, z0 = -0.5f * nz * tile;
    for (int j = 0; j <= nz; j++)
        for (int i = 0; i <= nx; i++)
            m.addVertex(Vec3(x0 + i * tile, y, z0 + j * tile));
    auto index = [&](int i, int j) { return first + j * (nx + 1) + i; };
    for (int j = 0; j < nz; j++)
        for (int i = 0; i < nx; i++)
            m.addQuad(index(i, j), index(i + 1, j), index(i + 1, j + 1), index(i, j + 1), {0, 1}, {1, 1}, {1, 0},
                      {0, 0}, texture);
}

inline void MeshShapes::sphere(Mesh& m, Vec3 c, float radius, int slices, int stacks, int texture) {
    int first = m.vertexCount();
    // rings between the poles share vertices; the poles get one vertex each
    for (int j = 1; j < stacks; j++) {
        float theta = kPi * j / stacks;
        for (int i = 0; i < slices; i++) {
            float phi = 2 * kPi * i / slices;
            m.addVertex(c + Vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)) *
                                radius);
        }
    }
    int top = m.addVertex(c + Vec3(0, radius, 0));
    int bottom = m.addVertex(c + Vec3(0, -radius, 0));
    auto ring = [&](int j, int i) { return first + (j - 1) * slices + (i % slices); };
    for (int i = 0; i < slices; i++) {
        float u0 = float(i) / slices, u1 = float(i + 1) / slices, um = 0.5f * (u0 + u1);
        float vTop = 1.0f / stacks, vBottom = float(stacks - 1) / stacks;
        m.addTriangle(top, ring(1, i + 1), ring(1, i), {um, 0}, {u1, vTop}, {u0, vTop}, texture);
        for (int j = 1; j < stacks - 1; j++) {
            float v0 = float(j) / stacks, v1 = float(j + 1) / stacks;
            m.addQuad(ring(j, i), ring(j, i + 1), ring(j + 1, i + 1), ring(j + 1, i), {u0, v0}, {u1, v0}, {u1, v1},
                      {u0, v1}, texture);
        }
        m.addTriangle(bottom, ring(stacks - 1, i), ring(stacks - 1, i + 1), {um, 1}, {u0, vBottom}, {u1, vBottom},
                      texture);
    }
}

inline void MeshShapes::torus(Mesh& m, float R, float r, int segments, int sides, int uRepeat, int texture,
                              float ySquash) {
    int first = m.vertexCount();
    for (int i = 0; i < segments; i++) {
        float a = 2 * kPi * i / segments;
        Vec3 centre(R * std::cos(a), 0, R * std::sin(a));
        Vec3 out(std::cos(a), 0, std::sin(a));
        for (int k = 0; k < sides; k++) {
            float b = 2 * kPi * k / sides;
            Vec3 p = centre + out * (r * std::cos(b)) + Vec3(0, r * std::sin(b) * ySquash, 0);
            m.addVertex(p);
        }
    }
    int perRepeat = segments / uRepeat;
    auto index = [&](int i, int k) { return first + (i % segments) * sides + (k % sides); };
    for (int i = 0; i < segments; i++) {
        float u0 = float(i % perRepeat) / perRepeat, u1 = float(i % perRepeat + 1) / perRepeat;
        for (int k = 0; k < sides; k++) {
            float v0 = float(k) / sides, v1 = float(k + 1) / sides;
            m.addQuad(index(i, k), index(i + 1, k), index(i + 1, k + 1), index(i, k + 1), {u0, v0}, {u1, v0}, {u1, v1},
                      {u0, v1}, texture);
        }
    }
}

inline void MeshShapes::torusKnot(Mesh& m, int p, int q, float size, float tube, int segments, int sides, int uRepeat,
                                  int texture) {
    auto curve = [&](float t) {
        float r = size * (2.0f + std::cos(q * t)) / 3.0f;
        return Vec3(r * std::cos(p * t), size * std::sin(q * t) / 3.0f, r * std::sin(p * t));
    };
    int first = m.vertexCount();
    float dt = 2 * kPi / segments;
    for (int i = 0; i < segments; i++) {
        float t = i * dt;
        Vec3 c = curve(t);
        Vec3 tangent = (curve(t + 0.01f) - curve(t - 0.01f)).normalized();
        Vec3 bend = curve(t + 0.01f) + curve(t - 0.01f) - c * 2.0f; // points to the inside of the curve
        Vec3 binormal = tangent.cross(bend).normalized();
        Vec3 normal = binormal.cross(tangent);
        for (int k = 0; k < sides; k++) {
            float b = 2 * kPi * k / sides;
            m.addVertex(c + normal * (tube * std::cos(b)) + binormal * (tube * std::sin(b)));
        }
    }
    int perRepeat = segments / uRepeat;
    auto index = [&](int i, int k) { return first + (i % segments) * sides + (k % sides); };
    for (int i = 0; i < segments; i++) {
        float u0 = float(i % perRepeat) / perRepeat, u1 = float(i % perRepeat + 1) / perRepeat;
        for (int k = 0; k < sides; k++) {
            float v0 = float(k) / sides, v1 = float(k + 1) / sides;
            m.addQuad(index(i, k), index(i + 1, k), index(i + 1, k + 1), index(i, k + 1), {u0, v0}, {u1, v0}, {u1, v1},
                      {u0, v1}, texture);
        }
    }
}

inline void MeshShapes::prism(Mesh& m, const std::vector<Vec3>& section, float height, int rings, int texture) {
    int n = int(section.size());
    int first = m.vertexCount();
    for (int j = 0; j <= rings; j++) {
        float y = height * (1.0f - float(j) / rings);
        for (const Vec3& s : section)
            m.addVertex(Vec3(s.x, y, s.z));
    }
    auto index = [&](int j, int i) { return first + j * n + (i % n); };
    for (int j = 0; j < rings; j++) {
        float v0 = float(j) / rings, v1 = float(j + 1) / rings;
        for (int i = 0; i < n; i++) {
            float u0 = float(i) / n, u1 = float(i + 1) / n;
            m.addQuad(index(j, i), index(j, i + 1), index(j + 1, i + 1), index(j + 1, i), {u0, v0}, {u1, v0}, {u1, v1},
                      {u0, v1}, texture);
        }
    }
    // Cap centres sit a hair off the axis: a vertex exactly on a bone's segment would get no weight from it.
    int top = m.addVertex(Vec3(0.01f, height, 0));
    int bottom = m.addVertex(Vec3(0.01f, 0, 0));
    for (int i = 0; i < n; i++) {
        float u0 = float(i) / n, u1 = float(i + 1) / n;
        m.addTriangle(top, index(0, i + 1), index(0, i), {0.5f * (u0 + u1), 0}, {u1, 0}, {u0, 0}, texture);
        m.addTriangle(bottom, index(rings, i), index(rings, i + 1), {0.5f * (u0 + u1), 1}, {u0, 1}, {u1, 1}, texture);
    }
}

inline void MeshShapes::lattice(Mesh& m, int n, float step, float half, int texture) {
    float offset = 0.5f * (n - 1) * step;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            for (int k = 0; k < n; k++)
                box(m, Vec3(i * step - offset, j * step - offset, k * step - offset), Vec3(half, half, half), texture);
}

inline std::vector<Vec3> MeshShapes::starSection(int points, float outer, float inner) {
    std::vector<Vec3> s;
    for (int i = 0; i < 2 * points; i++) {
        float a = kPi * i / points;
        float r = (i % 2) ? inner : outer;
        s.push_back(Vec3(r * std::cos(a), 0, r * std::sin(a)));
    }
    return s;
}

inline std::vector<Vec3> MeshShapes::circleSection(int sides, float radius) {
    std::vector<Vec3> s;
    for (int i = 0; i < sides; i++) {
        float a = 2 * kPi * i / sides;
        s.push_back(Vec3(radius * std::cos(a), 0, radius * std::sin(a)));
    }
    return s;
}
