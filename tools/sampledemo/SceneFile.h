// SceneFile: builds a LightWave scene text in either dialect the player reads: version 1 (one key list
// for all channels, frames, degrees, "\" paths) or version 3 (one envelope per channel, seconds, radians,
// "/" paths, hexadecimal item numbers). Items are written in the order the player expects: objects with
// their bones, then ambient light and lights, then the camera.
#pragma once

#include "Format.h"
#include "Motion.h"
#include "Vec3.h"

#include <cstdio>
#include <string>
#include <vector>

class SceneFile {
public:
    SceneFile(int version, int firstFrame, int lastFrame, float framesPerSecond, Vec3 backdrop);

    // an object loaded from Objects/<name>.lwo; parent: an object number from an earlier call, or -1.
    // Returns the object's number (objects and null objects are numbered together, from 0)
    int addObject(const std::string& name, const Motion& motion, int parent = -1);
    int addNull(const std::string& name, const Motion& motion, int parent = -1);
    // a bone of the most recent object (newer dialect only); parentBone: an earlier bone of that object,
    // or -1 for the object itself. restDirection is heading, pitch, bank in degrees. Returns the bone's number
    int addBone(const std::string& name, Vec3 restPosition, Vec3 restDirection, float restLength, const Motion& motion,
                int parentBone = -1);
    void setAmbient(Vec3 colour, float intensity); // colour 0..1
    void addLight(const std::string& name, const Motion& motion, Vec3 colour, float intensity);
    void setCamera(const Motion& motion);
    std::string text() const;
    bool write(const std::string& path) const; // false when the file cannot be written

private:
    struct Bone {
        std::string name;
        Vec3 restPosition, restDirection;
        float restLength;
        Motion motion;
        int parentBone;
    };
    struct Item {
        std::string name;
        bool isNull;
        Motion motion;
        int parent;
        std::vector<Bone> bones;
    };
    struct Light {
        std::string name;
        Motion motion;
        Vec3 colour;
        float intensity;
    };

    void writeMotion(std::string& out, const char* keyword, const std::string& v1Name, const Motion& m,
                     int channels) const;
    std::string parentLine(int parentObject) const;
    std::string colourWords(Vec3 c) const; // 0..255 integers (version 1) or 0..1 (version 3)

    int version;
    int firstFrame, lastFrame;
    float framesPerSecond; // only written into the header; keys are in frames
    Vec3 backdrop;         // 0..255, the colour the scene is meant to be seen on
    std::vector<Item> items;
    Vec3 ambientColour = Vec3(1, 1, 1);
    float ambientIntensity = 0.25f;
    std::vector<Light> lights;
    Motion camera;
};

inline SceneFile::SceneFile(int v, int first, int last, float fps, Vec3 back)
    : version(v), firstFrame(first), lastFrame(last), framesPerSecond(fps), backdrop(back) {}

inline int SceneFile::addObject(const std::string& name, const Motion& motion, int parent) {
    items.push_back({name, false, motion, parent, {}});
    return int(items.size()) - 1;
}

inline int SceneFile::addNull(const std::string& name, const Motion& motion, int parent) {
    items.push_back({name, true, motion, parent, {}});
    return int(items.size()) - 1;
}

inline int SceneFile::addBone(const std::string& name, Vec3 restPosition, Vec3 restDirection, float restLength,
                              const Motion& motion, int parentBone) {
    std::vector<Bone>& bones = items.back().bones;
    bones.push_back({name, restPosition, restDirection, restLength, motion, parentBone});
    return int(bones.size()) - 1;
}

inline void SceneFile::setAmbient(Vec3 colour, float intensity) {
    ambientColour = colour;
    ambientIntensity = intensity;
}

inline void SceneFile::addLight(const std::string& name, const Motion& motion, Vec3 colour, float intensity) {
    lights.push_back({name, motion, colour, intensity});
}

inline void SceneFile::setCamera(const Motion& motion) {
    camera = motion;
}

inline std::string SceneFile::colourWords(Vec3 c) const {
    if (version == 1)
        return formatNumber(std::lround(c.x * 255), 0) + " " + formatNumber(std::lround(c.y * 255), 0) + " " +
               formatNumber(std::lround(c.z * 255), 0);
    return formatNumber(c.x, 3) + " " + formatNumber(c.y, 3) + " " + formatNumber(c.z, 3);
}

inline std::string SceneFile::parentLine(int parentObject) const {
    if (version == 1)
        return "ParentObject " + items[parentObject].name +
               "\n"; // by name: the older dialect's numbers are load positions
    char id[16];
    std::snprintf(id, sizeof id, "1%07x", unsigned(parentObject));
    return std::string("ParentItem ") + id + "\n";
}

inline void SceneFile::writeMotion(std::string& out, const char* keyword, const std::string& v1Name, const Motion& m,
                                   int channels) const {
    const std::vector<MotionKey>& keys = m.keys();
    if (version == 1) {
        out += std::string(keyword) + " " + v1Name + "\n  " + std::to_string(channels) + "\n  " +
               std::to_string(keys.size()) + "\n";
        for (const MotionKey& k : keys) {
            out += " ";
            for (int c = 0; c < 9; c++)
                out += " " + formatNumber(k.value[c], 5);
            // the older dialect writes whole frames
            out += "\n  " + formatNumber(std::round(k.frame), 0) + (k.linear ? " 1" : " 0") + " 0 0 0\n";
        }
        out += "EndBehavior 1\n";
        return;
    }
    out += std::string(keyword) + "\nNumChannels " + std::to_string(channels) + "\n";
    for (int c = 0; c < channels; c++) {
        bool angle = c >= 3 && c <= 5;
        bool constant = m.channelIsConstant(c);
        size_t count = constant ? 1 : keys.size();
        out += "Channel " + std::to_string(c) + "\n{ Envelope\n  " + std::to_string(count) + "\n";
        for (size_t i = 0; i < count; i++) {
            const MotionKey& k = keys[i];
            float value = angle ? k.value[c] * kPi / 180.0f : k.value[c];
            out += "  Key " + formatNumber(value, 6) + " " + formatNumber(k.frame / 30.0, 6) +
                   (k.linear ? " 3" : " 0") + " 0 0 0 0 0 0\n";
        }
        out += "  Behaviors 1 1\n}\n";
    }
}

inline std::string SceneFile::text() const {
    std::string out = "LWSC\n" + std::to_string(version) + "\n\n";
    out += "FirstFrame " + std::to_string(firstFrame) + "\nLastFrame " + std::to_string(lastFrame) +
           "\nFrameStep 1\nPreviewFirstFrame " + std::to_string(firstFrame) + "\nPreviewLastFrame " +
           std::to_string(lastFrame) + "\nPreviewFrameStep 1\n";
    if (version != 1)
        out += "CurrentFrame " + std::to_string(firstFrame) + "\n";
    out += "FramesPerSecond " + formatNumber(framesPerSecond, 6) + "\n\n";

    for (const Item& item : items) {
        if (item.isNull)
            out += "AddNullObject " + item.name + "\n";
        else if (version == 1)
            out += "LoadObject Objects\\" + item.name + ".lwo\n";
        else
            out += "LoadObjectLayer 1 Objects/" + item.name + ".lwo\n";
        out += "ShowObject 6 7\n";
        writeMotion(out, "ObjectMotion", "(unnamed)", item.motion, 9);
        if (item.parent >= 0)
            out += parentLine(item.parent);
        out += "ShadowOptions 7\n\n";
        if (!item.bones.empty())
            out += "BoneFalloffType 0\n";
        int objectNumber = int(&item - &items[0]);
        for (const Bone& bone : item.bones) {
            out += "AddBone\nBoneName " + bone.name + "\nShowBone 1 3\nBoneActive 1\n";
            out += "BoneRestPosition " + formatNumber(bone.restPosition.x) + " " + formatNumber(bone.restPosition.y) +
                   " " + formatNumber(bone.restPosition.z) + "\n";
            out += "BoneRestDirection " + formatNumber(bone.restDirection.x) + " " +
                   formatNumber(bone.restDirection.y) + " " + formatNumber(bone.restDirection.z) + "\n";
            out += "BoneRestLength " + formatNumber(bone.restLength) + "\nBoneStrength 1\nScaleBoneStrength 1\n";
            writeMotion(out, "BoneMotion", "(unnamed)", bone.motion, 9);
            char id[16];
            if (bone.parentBone < 0)
                std::snprintf(id, sizeof id, "1%07x", unsigned(objectNumber));
            else
                std::snprintf(id, sizeof id, "4%03x%04x", unsigned(bone.parentBone), unsigned(objectNumber));
            out += std::string("ParentItem ") + id + "\n\n";
        }
    }

    out += "AmbientColor " + colourWords(ambientColour) + "\n";
    out += (version == 1 ? "AmbIntensity " : "AmbientIntensity ") + formatNumber(ambientIntensity) + "\n\n";
    for (const Light& light : lights) {
        // the light header: name keyword, name, visibility with two values, then the motion keyword
        out += "AddLight\nLightName " + light.name + "\nShowLight 1 7\n";
        // In the older dialect the light's node takes the motion's name: a light motion called (unnamed)
        // would share the camera's node name, so it carries the light's name instead.
        writeMotion(out, "LightMotion", light.name, light.motion, 9);
        out += "LightColor " + colourWords(light.colour) + "\n";
        out += (version == 1 ? "LgtIntensity " : "LightIntensity ") + formatNumber(light.intensity) + "\n";
        out += "LightType 0\nShadowType 1\n\n";
    }

    if (version != 1)
        out += "AddCamera\nCameraName Camera\n";
    out += "ShowCamera 1 7\n";
    // cameras carry no scale channels in the newer dialect
    writeMotion(out, "CameraMotion", "(unnamed)", camera, version == 1 ? 9 : 6);
    // a zoom factor of 2 is the player's fixed view: 53.13 degrees across
    out += "ZoomFactor 2\nFrameSize 640 480\n\n";
    out += "SolidBackdrop 1\nBackdropColor " + formatNumber(backdrop.x, 0) + " " + formatNumber(backdrop.y, 0) + " " +
           formatNumber(backdrop.z, 0) + "\n";
    return out;
}

inline bool SceneFile::write(const std::string& path) const {
    std::string t = text();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(t.data(), 1, t.size(), f) == t.size();
    return std::fclose(f) == 0 && ok;
}
