// The scene texts of demoplay-make-stress and bench_engine_scale: scenes whose size grows with N, in
// the newer dialect, each item with a one-channel motion, a camera last. Every function returns the
// whole text of data/Scene/<name>.lws.
#pragma once

#include <cstdio>
#include <string>

namespace stress {

const int kLastFrame = 4;    // frames of animation: a short bench run
const int kMostBones = 4096; // a bone item number has three hexadecimal digits

inline std::string meshName(int i) {
    return "m" + std::to_string(i);
}

inline std::string hexItem(char kind, unsigned number) {
    char id[16];
    std::snprintf(id, sizeof id, "%c%07x", kind, number);
    return id;
}

// A motion of one channel (position y, one key): the other channels keep their defaults.
inline std::string motion(const char* keyword, float y) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "%s\nNumChannels 1\nChannel 1\n{ Envelope\n 1\n Key %g 0 0 0 0 0 0 0 0\n"
                  " Behaviors 1 1\n}\n",
                  keyword, y);
    return text;
}

// One triangle; with bones, every vertex carries weight-map value 1.
inline std::string triangleMesh(bool withBones) {
    std::string text = "VertexList NumberOfPolygons: 1 NumberOfVertices: 3\n"
                       "Points Point1: 0 Point2: 1 Point3: 2\n"
                       "Vertex X: 0 Y: 0 Z: 0\nVertex X: 1 Y: 0 Z: 0\nVertex X: 0 Y: 1 Z: 0\n"
                       "TextureSize 0\n"
                       "Polygon U1: 0 V1: 0 U2: 0 V2: 0 U3: 0 V3: 0 Colour: 16777215 Texture: -1\n";
    if (withBones)
        text += "BoneSize 3\n0 : 1\n1 : 1\n2 : 1\n";
    return text;
}

inline std::string camera(const std::string& parentLine) {
    return "AddCamera\nCameraName Camera\nShowCamera 1 7\n" + motion("CameraMotion", 0.0f) + parentLine +
           "ZoomFactor 2\nFrameSize 640 480\n";
}

inline std::string header() {
    return "LWSC\n3\n\nFirstFrame 0\nLastFrame " + std::to_string(kLastFrame) +
           "\nFrameStep 1\nPreviewFirstFrame 0\nPreviewLastFrame " + std::to_string(kLastFrame) +
           "\nPreviewFrameStep 1\nFramesPerSecond 30\n\n";
}

// N object lines, the i-th loading Objects/m<i>.lwo (meshName(i))
inline std::string objectsScene(int n) {
    std::string text = header();
    for (int i = 0; i < n; i++)
        text += "LoadObjectLayer 1 Objects/" + meshName(i) + ".lwo\n" + motion("ObjectMotion", 0.0f);
    return text + camera("");
}

// one object loading Objects/skin.lwo (triangleMesh(true)), its N bones in one chain
inline std::string bonesScene(int n) {
    std::string text =
        header() + "LoadObjectLayer 1 Objects/skin.lwo\n" + motion("ObjectMotion", 0.0f) + "BoneFalloffType 0\n";
    for (int i = 0; i < n; i++) {
        text += "AddBone\nBoneName b" + std::to_string(i) +
                "\nBoneRestPosition 0 0.001 0\nBoneRestDirection 0 0 0\nBoneRestLength 0.001\n" +
                motion("BoneMotion", 0.001f);
        // the first bone hangs below the object, every other one below the bone before it
        char parent[16];
        if (i == 0)
            std::snprintf(parent, sizeof parent, "10000000");
        else
            std::snprintf(parent, sizeof parent, "4%03x0000", unsigned(i - 1));
        text += std::string("ParentItem ") + parent + "\n";
    }
    return text + camera("");
}

inline std::string lightsScene(int n) {
    std::string text = header() + "AmbientColor 1 1 1\nAmbientIntensity 0.25\n";
    for (int i = 0; i < n; i++) {
        text += "AddLight\nLightName l" + std::to_string(i) + "\nShowLight 1 7\n" + motion("LightMotion", 0.0f);
        if (i > 0)
            text += "ParentItem " + hexItem('2', unsigned(i - 1)) + "\n";
        text += "LightColor 1 1 1\nLightIntensity 1\nLightType 0\n";
    }
    return text + camera("");
}

inline std::string nullsScene(int n) {
    std::string text = header();
    for (int i = 0; i < n; i++) {
        text += "AddNullObject n" + std::to_string(i) + "\n" + motion("ObjectMotion", 0.0f);
        if (i > 0)
            text += "ParentItem " + hexItem('1', unsigned(i - 1)) + "\n";
    }
    return text + camera(n > 0 ? "ParentItem " + hexItem('1', unsigned(n - 1)) + "\n" : "");
}

inline std::string instancesScene(int n) {
    std::string text = header();
    for (int i = 0; i < n; i++)
        text += "AddNullObject NullObject\n";
    return text + camera("");
}

} // namespace stress
