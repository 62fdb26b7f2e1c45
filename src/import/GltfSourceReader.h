#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "import/KeyTrack.h"

class JsonValue;

// GltfSourceReader: what a glTF file (text or binary) says in its own JSON and
// buffers that the model reader we link loses or trips over: each channel's
// interpolation mode, the cubic splines with their tangents, each camera's
// vertical angle and aspect, and whether the node tree is a tree at all (a
// cycle would make that reader recurse without end). Channels are named
// "animation index/node name/path", with the reader's own names for unnamed nodes.
class GltfSourceReader {
public:
    bool read(const std::string& path);                                         // false: error says why
    KeyTrack::Interpolation interpolationOf(const std::string& channel) const;  // linear when not named
    const KeyTrack::CubicSource* cubicSource(const std::string& channel) const; // nullptr when none
    std::pair<double, double> cameraView(size_t camera) const; // vertical angle (radians), aspect; 0: none

    std::string error;

private:
    bool readJson(const std::string& path, JsonValue& json);
    bool checkNodeTree(const std::string& path, const JsonValue& json);
    void readCameras(const JsonValue& json);
    bool readAnimations(const std::string& path, const JsonValue& json, const std::vector<std::string>& buffers);
    static std::vector<std::string> readBuffers(const std::string& path, const JsonValue& json);
    static std::string fromBase64(const std::string& text);
    static std::string bufferBytes(const std::string& path, const JsonValue& buffer, size_t index);
    static bool readFloats(const JsonValue& json, const std::vector<std::string>& buffers, size_t index,
                           std::vector<float>& out, int& width);

    std::map<std::string, KeyTrack::Interpolation> interpolation; // as the file says
    std::map<std::string, KeyTrack::CubicSource> cubicSources;
    std::vector<std::pair<double, double>> views; // per camera: vertical angle (radians), aspect (0: none)
};
