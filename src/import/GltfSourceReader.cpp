// A glTF file's own JSON and buffers: interpolation modes, cubic splines, camera angles, the node tree's shape.
#include "import/GltfSourceReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "import/ImportFiles.h"
#include "import/JsonValue.h"
#include "import/MotionText.h"

bool GltfSourceReader::read(const std::string& path) {
    JsonValue json;
    // The tree is checked before anything else reads it, and buffers are read before animations
    // because cubic keys are taken from them; any failure leaves its reason in error.
    if (!readJson(path, json) || !checkNodeTree(path, json))
        return false;
    const std::vector<std::string> buffers = readBuffers(path, json);
    readCameras(json);
    return readAnimations(path, json, buffers);
}

KeyTrack::Interpolation GltfSourceReader::interpolationOf(const std::string& channel) const {
    const auto mode = interpolation.find(channel);
    // A channel the file did not list counts as linear.
    return mode != interpolation.end() ? mode->second : KeyTrack::Interpolation::linear;
}

const KeyTrack::CubicSource* GltfSourceReader::cubicSource(const std::string& channel) const {
    const auto cubic = cubicSources.find(channel);
    // Null for a channel that is not cubic or whose keys failed the checks; otherwise the pointer
    // points into the map and lasts until the map is changed.
    return cubic != cubicSources.end() ? &cubic->second : nullptr;
}

std::pair<double, double> GltfSourceReader::cameraView(size_t camera) const {
    // An index past the file's cameras gives (0, 0), which sourceView takes as no glTF view.
    return camera < views.size() ? views[camera] : std::pair<double, double>(0.0, 0.0);
}

bool GltfSourceReader::readJson(const std::string& path, JsonValue& json) {
    std::string bytes;
    if (!ImportFiles::readFile(path, bytes)) {
        error = path + ": cannot read the file";
        return false;
    }
    std::string text = bytes;
    // A binary file starts with a 12-byte header and then its first chunk: the length at byte 12,
    // the type at 16 and the data from 20; the JSON chunk must come first and fit in the file.
    if (bytes.size() >= 20 && bytes.compare(0, 4, "glTF") == 0) {
        uint32_t length = 0;
        std::memcpy(&length, bytes.data() + 12, 4);
        if (bytes.compare(16, 4, "JSON") != 0 || length > bytes.size() - 20) {
            error = path + ": the binary glTF file has no JSON part where it should be";
            return false;
        }
        text = bytes.substr(20, length);
    }
    if (!JsonValue::parse(text, json)) {
        error = path + ": the glTF text is not well-formed JSON";
        return false;
    }
    return true;
}

// Every node hangs under one parent at most and no chain of parents comes back to where it started.
bool GltfSourceReader::checkNodeTree(const std::string& path, const JsonValue& json) {
    // A file without a nodes array makes an empty tree, which passes.
    const JsonValue* nodes = json.member("nodes");
    const size_t nodeCount = nodes != nullptr ? nodes->size() : 0;
    std::vector<int> parentOf(nodeCount, -1);
    for (size_t n = 0; n < nodeCount; n++) {
        const JsonValue* children = nodes->item(n)->member("children");
        for (size_t c = 0; children != nullptr && c < children->size(); c++) {
            const double child = children->item(c)->number;
            // A child outside the node list, a node naming itself, or a child already claimed by
            // another parent stops the read, so every node has one parent at most.
            if (!(child >= 0 && child < double(nodeCount)) || parentOf[size_t(child)] != -1 || size_t(child) == n) {
                error = path + ": node " + std::to_string(n) + " names child " + MotionText::number(child) +
                        ", which does not exist or already hangs elsewhere (a cycle or a shared node)";
                return false;
            }
            parentOf[size_t(child)] = int(n);
        }
    }
    for (size_t n = 0; n < nodeCount; n++) {
        size_t steps = 0;
        // With one parent each, a walk up that takes more than nodeCount steps must go round:
        // children 0 to 1 and 1 to 0 walk 0, 1, 0, and the third step exceeds the count of 2.
        for (int at = int(n); at != -1 && steps <= nodeCount; at = parentOf[size_t(at)])
            steps++;
        if (steps > nodeCount) {
            error = path + ": the node tree has a cycle through node " + std::to_string(n);
            return false;
        }
    }
    return true;
}

void GltfSourceReader::readCameras(const JsonValue& json) {
    const JsonValue* cameras = json.member("cameras");
    for (size_t c = 0; cameras != nullptr && c < cameras->size(); c++) {
        const JsonValue* perspective = cameras->item(c)->member("perspective");
        // One entry is made per camera in file order, so the index matches the camera's; a camera
        // without perspective values gets (0, 0).
        views.emplace_back(perspective != nullptr ? perspective->numberOf("yfov", 0.0) : 0.0,
                           perspective != nullptr ? perspective->numberOf("aspectRatio", 0.0) : 0.0);
    }
}

bool GltfSourceReader::readAnimations(const std::string& path, const JsonValue& json,
                                      const std::vector<std::string>& buffers) {
    const JsonValue* nodes = json.member("nodes");
    const size_t nodeCount = nodes != nullptr ? nodes->size() : 0;
    const JsonValue* animations = json.member("animations");
    for (size_t a = 0; animations != nullptr && a < animations->size(); a++) {
        const JsonValue* animation = animations->item(a);
        const JsonValue* channels = animation->member("channels");
        const JsonValue* samplers = animation->member("samplers");
        for (size_t c = 0; channels != nullptr && c < channels->size(); c++) {
            const JsonValue* channel = channels->item(c);
            const JsonValue* target = channel->member("target");
            // A channel missing its target or sampler is skipped, as is one naming a node outside
            // the list.
            const JsonValue* sampler = samplers != nullptr ? samplers->item(channel->indexOf("sampler")) : nullptr;
            if (target == nullptr || sampler == nullptr)
                continue;
            const double node = target->numberOf("node", -1);
            if (!(node >= 0 && node < double(nodeCount)))
                continue;
            std::string name = nodes->item(size_t(node))->textOf("name");
            if (name.empty())
                name = "nodes[" + std::to_string(size_t(node)) + "]"; // the reader's name for it
            const JsonValue* accessors = json.member("accessors");
            const JsonValue* input = accessors != nullptr ? accessors->item(sampler->indexOf("input")) : nullptr;
            // An input accessor with no keys fails the whole read, not just this channel.
            if (input != nullptr && input->numberOf("count", 0) < 1) {
                error = path + ": animation " + std::to_string(a) + " has a channel without keys";
                return false;
            }
            const std::string mode = sampler->textOf("interpolation");
            // Keys read as animation, node name and path, such as "0/Arm/rotation";
            // interpolationOf and cubicSource are asked with the same key.
            const std::string key = std::to_string(a) + "/" + name + "/" + target->textOf("path");
            if (mode == "CUBICSPLINE") {
                KeyTrack::CubicSource source;
                int inputWidth = 0;
                // A cubic sampler stores an in-tangent, a value and an out-tangent for each key,
                // so 4 rotation keys of width 4 need 48 floats; a source failing these checks is
                // not stored, though the mode is still recorded as cubic.
                if (readFloats(json, buffers, sampler->indexOf("input"), source.times, inputWidth) &&
                    readFloats(json, buffers, sampler->indexOf("output"), source.values, source.width) &&
                    inputWidth == 1 && source.values.size() == source.times.size() * 3 * size_t(source.width))
                    cubicSources[key] = source;
            }
            interpolation[key] = mode == "STEP"          ? KeyTrack::Interpolation::step
                                 : mode == "CUBICSPLINE" ? KeyTrack::Interpolation::cubic
                                                         : KeyTrack::Interpolation::linear;
        }
    }
    return true;
}

std::vector<std::string> GltfSourceReader::readBuffers(const std::string& path, const JsonValue& json) {
    std::vector<std::string> buffers;
    const JsonValue* bufferList = json.member("buffers");
    for (size_t b = 0; bufferList != nullptr && b < bufferList->size(); b++)
        buffers.push_back(bufferBytes(path, *bufferList->item(b), b));
    return buffers;
}

std::string GltfSourceReader::fromBase64(const std::string& text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    // Each letter adds 6 bits and every full 8 are emitted, so 4 letters make 3 bytes; padding and
    // any character outside the alphabet are skipped.
    for (char c : text) {
        int value = -1;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        if (value < 0)
            continue;
        // Only the low bits still pending matter, so older bits shifted out of the 32 are never
        // needed.
        bits = (bits << 6) | uint32_t(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// A buffer's bytes: inline (base64), a file beside the model, or a binary file's own chunk.
std::string GltfSourceReader::bufferBytes(const std::string& path, const JsonValue& buffer, size_t index) {
    const std::string uri = buffer.textOf("uri");
    std::string bytes;
    // For inline data, everything after the first comma is decoded as base64.
    if (uri.compare(0, 5, "data:") == 0) {
        const size_t comma = uri.find(',');
        return comma == std::string::npos ? std::string() : fromBase64(uri.substr(comma + 1));
    }
    if (!uri.empty()) {
        const size_t slash = path.find_last_of('/');
        // A relative uri is read from beside the model; an unreadable file leaves the buffer
        // empty.
        ImportFiles::readFile((slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + uri, bytes);
        return bytes;
    }
    // Without a uri, only buffer 0 can be a binary file's own chunk.
    if (index != 0 || !ImportFiles::readFile(path, bytes) || bytes.size() < 20)
        return std::string();
    uint32_t jsonLength = 0, binLength = 0;
    std::memcpy(&jsonLength, bytes.data() + 12, 4);
    // The second chunk's 8-byte header follows the JSON data: a JSON length of 100 puts it at 120
    // and its bytes at 128, cut to what the file holds.
    const size_t bin = 20 + size_t(jsonLength);
    if (bin + 8 > bytes.size())
        return std::string();
    std::memcpy(&binLength, bytes.data() + bin, 4);
    return bytes.substr(bin + 8, std::min(size_t(binLength), bytes.size() - bin - 8));
}

// An accessor of 32-bit floats; false for other kinds or when it leaves its buffer.
bool GltfSourceReader::readFloats(const JsonValue& json, const std::vector<std::string>& buffers, size_t index,
                                  std::vector<float>& out, int& width) {
    const JsonValue* accessors = json.member("accessors");
    const JsonValue* views = json.member("bufferViews");
    const JsonValue* accessor = accessors != nullptr ? accessors->item(index) : nullptr;
    // 5126 is glTF's code for 32-bit float components; other component types are refused.
    if (accessor == nullptr || views == nullptr || accessor->numberOf("componentType", 0) != 5126)
        return false;
    const JsonValue* view = views->item(accessor->indexOf("bufferView"));
    if (view == nullptr)
        return false;
    const std::string type = accessor->textOf("type");
    // Width is the number of floats per element, from 1 for SCALAR up to 4 for VEC4; 0 refuses any
    // other type.
    width = type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : type == "VEC4" ? 4 : 0;
    const double count = accessor->numberOf("count", 0), buffer = view->numberOf("buffer", -1);
    const double start = view->numberOf("byteOffset", 0) + accessor->numberOf("byteOffset", 0);
    // A stride of 0, or one shorter than an element, means packed elements: a VEC3 then steps 12
    // bytes.
    const double stride = std::max(view->numberOf("byteStride", 0), double(width) * 4.0);
    if (width == 0 || !(count >= 1 && count < 1e8) || !(buffer >= 0 && buffer < double(buffers.size())) ||
        !(start >= 0))
        return false;
    const std::string& bytes = buffers[size_t(buffer)];
    // The last element must end inside the buffer and no more than byteLength past start: 3 packed
    // VEC4 elements end at start + 48.
    if (start + (count - 1) * stride + width * 4.0 > double(bytes.size()) ||
        start + (count - 1) * stride + width * 4.0 > start + view->numberOf("byteLength", 0) + 0.5)
        return false;
    out.resize(size_t(count) * size_t(width));
    for (size_t i = 0; i < size_t(count); i++)
        std::memcpy(&out[i * size_t(width)], bytes.data() + size_t(start) + i * size_t(stride), size_t(width) * 4);
    return true;
}
