// DemoScenes: the three scenes of the sample demo and the four playlists that order them.
//   intro   older dialect, 300 frames at 50 ms  (15 s): a torus knot over a neon floor, gold cubes circling
//   orrery  newer dialect, 450 frames at 33.3 ms (15 s): sun, halo, planets and a moon in a parent hierarchy
//   column  newer dialect, 375 frames at 40 ms  (15 s): a column twisted by three bones, a crystal above it,
//           the knot circling it
// Each scene lasts eight bars of the 128 bpm soundtrack, so the cuts fall on bar lines.
#pragma once

#include "Motion.h"
#include "SceneFile.h"
#include "Vec3.h"

#include <cmath>
#include <cstdio>
#include <string>

class DemoScenes {
public:
    static bool writeScenes(const std::string& dataDir);    // data/Scene/<name>.lws
    static bool writePlaylists(const std::string& dataDir); // the four playlist files
    static const char* const* sceneNames();                 // null-terminated, in playing order

private:
    static SceneFile intro();
    static SceneFile orrery();
    static SceneFile column();
    static bool writeText(const std::string& path, const std::string& text);
};

inline const char* const* DemoScenes::sceneNames() {
    static const char* const names[] = {"intro", "orrery", "column", nullptr};
    return names;
}

// A spin at a constant rate: two keys, a straight segment.
inline Motion spin(Vec3 position, float lastFrame, Vec3 turnsHeadingPitchBank, Vec3 startAngles = Vec3()) {
    Motion m;
    Vec3 end = startAngles + turnsHeadingPitchBank * 360.0f;
    m.addKey({0, {position.x, position.y, position.z, startAngles.x, startAngles.y, startAngles.z, 1, 1, 1}, true});
    m.addKey({lastFrame, {position.x, position.y, position.z, end.x, end.y, end.z, 1, 1, 1}, true});
    return m;
}

inline float smoothStep(float a, float b, float x) {
    float t = (x - a) / (b - a);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}

inline SceneFile DemoScenes::intro() {
    const float last = 300;
    const float beat = 20.0f * 60.0f / 128.0f; // frames per beat at 20 frames per second
    SceneFile s(1, 1, int(last), 20, Vec3(24, 6, 48));

    s.addObject("gridfloor", Motion::still(Vec3(0, 0, 0)));

    // the knot turns steadily and swells on every beat of the music
    int halfBeats = int(last / (beat * 0.5f)) + 1;
    s.addObject("knot", Motion::sampled(
                            0, (halfBeats - 1) * beat * 0.5f, halfBeats,
                            [&](float f, float* v) {
                                bool onBeat = std::lround(f / (beat * 0.5f)) % 2 == 0;
                                float swell = onBeat ? 1.1f : 0.97f;
                                v[1] = 3.0f + 0.35f * std::sin(f * 2 * kPi / 150.0f);
                                v[3] = f * 540.0f / last;
                                v[4] = 25.0f * std::sin(f * 2 * kPi / 200.0f);
                                v[5] = f * 180.0f / last;
                                v[6] = v[7] = v[8] = swell;
                            },
                            true));

    // eight gold cubes circle the knot, bobbing and tumbling; all are instances of one mesh
    for (int i = 0; i < 8; i++) {
        float phase = 2 * kPi * i / 8;
        s.addObject("goldcube", Motion::sampled(0, last, 31, [&](float f, float* v) {
                        float a = phase + f * 2 * kPi / last;
                        v[0] = 6.0f * std::cos(a);
                        v[1] = 1.7f + 0.6f * std::sin(f * 2 * kPi / 75.0f + phase * 2);
                        v[2] = 6.0f * std::sin(a);
                        v[3] = f * 3.0f + i * 45.0f;
                        v[4] = f * 2.0f;
                        v[5] = 20.0f * std::sin(phase);
                    }));
    }

    s.setAmbient(Vec3(1, 1, 1), 0.25f);
    s.addLight("KeyLight", Motion::still(Vec3(-8, 12, -10), Vec3(40, 45, 0)), Vec3(1, 0.94f, 0.86f), 1.0f);

    // the camera swoops down from afar, circles the knot once and climbs away
    auto eye = [&](float f) {
        float swoop = smoothStep(0, 90, f);
        float climb = smoothStep(230, 300, f);
        float a = -kPi / 2 + 2 * kPi * smoothStep(40, 280, f) * 1.1f;
        float radius = 22.0f + (9.5f - 22.0f) * swoop + 3.0f * climb;
        float height = 8.0f + (2.2f - 8.0f) * swoop + 7.0f * climb;
        return Vec3(radius * std::cos(a), height, radius * std::sin(a));
    };
    auto target = [&](float f) { return Vec3(0, 2.6f - 0.6f * smoothStep(230, 300, f), 0); };
    s.setCamera(Motion::lookAt(0, last, 61, eye, target));
    return s;
}

inline SceneFile DemoScenes::orrery() {
    const float last = 450;
    SceneFile s(3, 0, int(last), 30, Vec3(0, 0, 12));

    s.addObject("skydome", spin(Vec3(0, 0, 0), last, Vec3(0.05f, 0, 0)));
    int sun = s.addObject("sun", spin(Vec3(0, 0, 0), last, Vec3(0.5f, 0, 0)));
    // the halo, a see-through corona, hangs on the sun and turns against it
    s.addObject("halo", spin(Vec3(0, 0, 0), last, Vec3(-1.5f, 0, 0.25f)), sun);

    int armA = s.addNull("ArmA", spin(Vec3(0, 0, 0), last, Vec3(1.5f, 0, 0)));
    s.addObject("rockplanet", spin(Vec3(4.2f, 0.4f, 0), last, Vec3(3, 0, 0)), armA);

    int armB = s.addNull("ArmB", spin(Vec3(0, 0, 0), last, Vec3(0.8f, 0, 0), Vec3(120, 0, 0)));
    int giant = s.addObject("gasgiant", spin(Vec3(7.0f, -0.3f, 0), last, Vec3(2, 0, 0), Vec3(0, 0, 15)), armB);
    int moonArm = s.addNull("MoonArm", spin(Vec3(0, 0, 0), last, Vec3(-4, 0, 0)), giant);
    s.addObject("moon", spin(Vec3(1.9f, 0.35f, 0), last, Vec3(1, 0, 0)), moonArm);

    int armC = s.addNull("ArmC", spin(Vec3(0, 0, 0), last, Vec3(0.5f, 0, 0), Vec3(250, 0, 0)));
    int ice = s.addObject("iceplanet", spin(Vec3(9.5f, 0.8f, 0), last, Vec3(1.5f, 0, 0)), armC);
    // the ring is tilted on its planet and keeps the planet's spin; like the halo it is drawn see-through
    s.addObject("planetring", Motion::still(Vec3(0, 0, 0), Vec3(0, 20, 25)), ice);

    s.setAmbient(Vec3(1, 1, 1), 0.2f);
    s.addLight("SunLight", Motion::still(Vec3(0, 0, 0)), Vec3(1, 0.9f, 0.7f), 1.2f);

    // the camera circles the system, dips under its plane and rises over it, closing in towards the end
    auto eye = [&](float f) {
        float a = kPi * 0.15f + 2 * kPi * 1.2f * f / last;
        float radius = 14.0f - 3.0f * smoothStep(250, 450, f);
        float height = 4.5f * std::cos(f * 2 * kPi / 300.0f) + 1.0f;
        return Vec3(radius * std::cos(a), height, radius * std::sin(a));
    };
    auto target = [&](float f) { return Vec3(0, 0.3f * std::sin(f * 0.02f), 0); };
    s.setCamera(Motion::lookAt(0, last, 46, eye, target));
    return s;
}

inline SceneFile DemoScenes::column() {
    const float last = 375;
    SceneFile s(3, 0, int(last), 30, Vec3(10, 36, 44));

    s.addObject("marblefloor", Motion::still(Vec3(0, 0, 0)));
    s.addObject("pedestal", Motion::still(Vec3(0, 0, 0)));
    s.addObject("twistcolumn", Motion::still(Vec3(0, 0.6f, 0)));

    // Three bones stacked up the column, each 2 units long. Each bone's motion starts from its rest pose
    // (the first points up: pitch -90) and adds a twist about its own axis (bank) and a slow sway (pitch, heading).
    const int keys = 32;
    auto bone = [&](float twist, float sway, float phase, float basePitch, float z) {
        return Motion::sampled(0, last, keys, [=](float f, float* v) {
            float t = f * 2 * kPi / last;
            v[2] = z;
            v[3] = sway * 0.6f * std::sin(t * 2 + phase + 1.0f);
            v[4] = basePitch + sway * std::sin(t * 3 + phase);
            v[5] = twist * std::sin(t * 2 + phase) * smoothStep(0, 40, f);
        });
    };
    int lower = s.addBone("TwistLower", Vec3(0, 0, 0), Vec3(0, -90, 0), 2.0f, bone(20, 4, 0, -90, 0));
    int middle = s.addBone("TwistMiddle", Vec3(0, 0, 2), Vec3(0, 0, 0), 2.0f, bone(55, 9, 0.8f, 0, 2), lower);
    s.addBone("TwistUpper", Vec3(0, 0, 2), Vec3(0, 0, 0), 2.0f, bone(70, 12, 1.6f, 0, 2), middle);

    // the crystal lattice tumbles over the column's head
    s.addObject("crystal", Motion::sampled(0, last, 26, [&](float f, float* v) {
                    v[1] = 9.4f + 0.4f * std::sin(f * 2 * kPi / 125.0f);
                    v[3] = f * 0.9f;
                    v[4] = f * 0.6f;
                    v[5] = 30.0f * std::sin(f * 2 * kPi / 375.0f);
                }));

    // the intro's knot, shrunk, circles the column (the mesh is loaded once for both scenes)
    s.addObject("knot", Motion::sampled(0, last, 38, [&](float f, float* v) {
                    float a = f * 2 * kPi * 1.5f / last;
                    v[0] = 3.6f * std::cos(a);
                    v[1] = 3.5f + 1.5f * std::sin(a * 2);
                    v[2] = 3.6f * std::sin(a);
                    v[3] = f * 4.0f;
                    v[4] = f * 2.5f;
                    v[6] = v[7] = v[8] = 0.45f;
                }));

    s.setAmbient(Vec3(1, 1, 1), 0.3f);
    s.addLight("KeyLight", Motion::still(Vec3(6, 14, -6), Vec3(-45, 50, 0)), Vec3(1, 1, 1), 1.0f);

    // the camera spirals up around the column and ends looking down on the crystal
    auto eye = [&](float f) {
        float a = -kPi * 0.6f + 2 * kPi * 1.1f * smoothStep(0, 375, f);
        float radius = 10.5f - 2.0f * std::sin(f * kPi / last);
        float height = 1.5f + 12.0f * smoothStep(30, 360, f);
        return Vec3(radius * std::cos(a), height, radius * std::sin(a));
    };
    auto target = [&](float f) { return Vec3(0, 3.2f + 6.0f * smoothStep(120, 340, f), 0); };
    s.setCamera(Motion::lookAt(0, last, 51, eye, target));
    return s;
}

inline bool DemoScenes::writeText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "make-sampledemo: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "make-sampledemo: cannot write %s\n", path.c_str());
    return ok;
}

inline bool DemoScenes::writeScenes(const std::string& dataDir) {
    return writeText(dataDir + "/Scene/intro.lws", intro().text()) &&
           writeText(dataDir + "/Scene/orrery.lws", orrery().text()) &&
           writeText(dataDir + "/Scene/column.lws", column().text());
}

inline bool DemoScenes::writePlaylists(const std::string& dataDir) {
    // Every record ends with a line break: the player drops a last record that has no separator after it.
    return writeText(dataDir + "/scene.txt", "intro\norrery\ncolumn\n") &&
           writeText(dataDir + "/scenetimesync.txt", "intro 50\norrery 33.3\ncolumn 40\n") &&
           writeText(dataDir + "/scenetransparent.txt", "orrery halo\norrery planetring\n") &&
           writeText(dataDir + "/scenebackground.txt", "intro 24 6 48\norrery 0 0 12\ncolumn 10 36 44\n");
}
