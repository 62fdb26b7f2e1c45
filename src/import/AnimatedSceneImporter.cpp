// Animated glTF, FBX and Collada files made into scenes: items, hierarchy, motion, camera.
#include "import/AnimatedSceneImporter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include <assimp/GltfMaterial.h>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "import/AssimpMessages.h"
#include "import/AssimpModelReader.h"
#include "import/ImportFiles.h"
#include "import/ImportedMesh.h"
#include "import/JsonValue.h"
#include "import/SceneImporter.h"
#include "import/SceneMotions.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kPlayerHalfView = std::atan(0.5); // the player shows |x/z|, |y/z| <= 0.5
const double kMostTurnError = 0.5 * kPi / 180.0;
const double kStepWidth = 0.001; // frames between the two keys of a jump
const int kBlack[3] = {0, 0, 0};

struct Quat {
    double x = 0, y = 0, z = 0, w = 1;
};

struct Angles {
    double heading = 0, pitch = 0, bank = 0;
};

std::string lowerExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return std::string();
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::string number(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.9g", std::fabs(value) < 1e-12 ? 0.0 : value);
    return buffer;
}

std::string safeName(const std::string& name) {
    std::string out;
    for (char c : name)
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
    return out.empty() ? std::string("node") : out;
}

// A source time in frames: within 1e-4 of a whole frame it is that frame (the
// file keeps seconds as 32-bit floats: frame 20 at 30 fps reads 0.66666669 s).
double tidyFrame(double frame) {
    const double whole = std::round(frame);
    return std::fabs(frame - whole) < 1e-4 ? whole : frame;
}

// Into the scene's left-handed convention: z mirrored. A rotation R becomes
// S R S with S = diag(1, 1, -1), which for a quaternion negates x and y.
Quat mirrored(const Quat& q) {
    return Quat{-q.x, -q.y, q.z, q.w};
}

Quat normalized(Quat q) {
    const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > 0.0))
        return Quat();
    q.x /= length;
    q.y /= length;
    q.z /= length;
    q.w /= length;
    return q;
}

Quat multiplied(const Quat& a, const Quat& b) {
    return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat slerp(Quat a, Quat b, double t) {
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

double angleBetween(const Quat& a, const Quat& b) {
    const double dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0 * std::acos(std::min(1.0, dot));
}

// The player turns a point by bank (about z), then pitch (x), then heading (y):
// R = Ry(heading) Rx(pitch) Rz(bank) for column vectors.
Quat fromAngles(const Angles& a) {
    const Quat h{0, std::sin(a.heading / 2), 0, std::cos(a.heading / 2)};
    const Quat p{std::sin(a.pitch / 2), 0, 0, std::cos(a.pitch / 2)};
    const Quat b{0, 0, std::sin(a.bank / 2), std::cos(a.bank / 2)};
    return multiplied(multiplied(h, p), b);
}

// For column vectors, R = Ry(heading) Rx(pitch) Rz(bank).
Angles anglesOf(const double r[3][3]) {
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

Angles toAngles(const Quat& q) {
    const double r[3][3] = {
        {1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y - q.w * q.z), 2 * (q.x * q.z + q.w * q.y)},
        {2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z), 2 * (q.y * q.z - q.w * q.x)},
        {2 * (q.x * q.z - q.w * q.y), 2 * (q.y * q.z + q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y)}};
    return anglesOf(r);
}

double nearestTurn(double angle, double near) {
    return angle + 2 * kPi * std::round((near - angle) / (2 * kPi));
}

// Of the two angle triples that give one orientation, with whole turns added,
// the one nearest the previous key: no flips between keys.
Angles continued(const Angles& a, const Angles& previous) {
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

Angles lerp(const Angles& a, const Angles& b, double t) {
    return Angles{a.heading + (b.heading - a.heading) * t, a.pitch + (b.pitch - a.pitch) * t,
                  a.bank + (b.bank - a.bank) * t};
}

Quat quatOf(const std::vector<double>& v) {
    return normalized(Quat{v[0], v[1], v[2], v[3]});
}

bool finite(const std::vector<double>& values) {
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

struct EnvelopeKey {
    double frame;
    double value;
};
using Envelope = std::vector<EnvelopeKey>;

// One channel in the newer dialect, times as the modeller writes them (seconds).
std::string envelopeText(int channel, const Envelope& keys, double fps) {
    std::string text = "Channel " + std::to_string(channel) + "\n{ Envelope\n  " + std::to_string(keys.size()) + "\n";
    for (const EnvelopeKey& key : keys)
        text += "  Key " + number(key.value) + " " + number(key.frame / fps) + " 3 0 0 0 0 0 0\n";
    return text + "  Behaviors 1 1\n}\n";
}

// A channel whose keys all hold one value needs only one key.
Envelope held(const Envelope& keys) {
    for (const EnvelopeKey& key : keys)
        if (key.value != keys.front().value)
            return keys;
    return Envelope(keys.begin(), keys.begin() + (keys.empty() ? 0 : 1));
}

// The key that starts the segment holding the frame (frames has two keys or more).
size_t keyBefore(const std::vector<double>& frames, double frame) {
    const size_t after = size_t(std::upper_bound(frames.begin(), frames.end(), frame) - frames.begin());
    return std::min(after > 0 ? after - 1 : 0, frames.size() - 2);
}

// The source's rotation at a frame: slerp between keys, or the key before on a jump.
Quat rotationAt(const std::vector<double>& frames, const std::vector<Quat>& keys, bool step, double frame) {
    if (frame <= frames.front())
        return keys.front();
    if (frame >= frames.back())
        return keys.back();
    const size_t k = keyBefore(frames, frame);
    if (step)
        return keys[k];
    const double span = frames[k + 1] - frames[k];
    return span > 0.0 ? slerp(keys[k], keys[k + 1], (frame - frames[k]) / span) : keys[k + 1];
}

// A jump keeps the earlier value up to a hair before the next key.
Envelope stepped(const Envelope& keys) {
    Envelope out;
    for (size_t k = 0; k < keys.size(); k++) {
        out.push_back(keys[k]);
        if (k + 1 < keys.size() && keys[k + 1].frame - keys[k].frame > 2 * kStepWidth)
            out.push_back(EnvelopeKey{keys[k + 1].frame - kStepWidth, keys[k].value});
    }
    return out;
}

std::string itemNumber(int index) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "1%07x", static_cast<unsigned>(index));
    return buffer;
}

bool readSourceJson(const std::string& path, JsonValue& json, std::string& error) {
    std::string bytes;
    if (!ImportFiles::readFile(path, bytes)) {
        error = path + ": cannot read the file";
        return false;
    }
    std::string text = bytes;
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

std::string fromBase64(const std::string& text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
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
std::string bufferBytes(const std::string& path, const JsonValue& buffer, size_t index) {
    const std::string uri = buffer.textOf("uri");
    std::string bytes;
    if (uri.compare(0, 5, "data:") == 0) {
        const size_t comma = uri.find(',');
        return comma == std::string::npos ? std::string() : fromBase64(uri.substr(comma + 1));
    }
    if (!uri.empty()) {
        const size_t slash = path.find_last_of('/');
        ImportFiles::readFile((slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + uri, bytes);
        return bytes;
    }
    if (index != 0 || !ImportFiles::readFile(path, bytes) || bytes.size() < 20)
        return std::string();
    uint32_t jsonLength = 0, binLength = 0;
    std::memcpy(&jsonLength, bytes.data() + 12, 4);
    const size_t bin = 20 + size_t(jsonLength);
    if (bin + 8 > bytes.size())
        return std::string();
    std::memcpy(&binLength, bytes.data() + bin, 4);
    return bytes.substr(bin + 8, std::min(size_t(binLength), bytes.size() - bin - 8));
}

// An accessor of 32-bit floats; false for other kinds or when it leaves its buffer.
bool readFloats(const JsonValue& json, const std::vector<std::string>& buffers, size_t index, std::vector<float>& out,
                int& width) {
    const JsonValue* accessors = json.member("accessors");
    const JsonValue* views = json.member("bufferViews");
    const JsonValue* accessor = accessors != nullptr ? accessors->item(index) : nullptr;
    if (accessor == nullptr || views == nullptr || accessor->numberOf("componentType", 0) != 5126)
        return false;
    const JsonValue* view = views->item(size_t(accessor->numberOf("bufferView", -1)));
    if (view == nullptr)
        return false;
    const std::string type = accessor->textOf("type");
    width = type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : type == "VEC4" ? 4 : 0;
    const double count = accessor->numberOf("count", 0), buffer = view->numberOf("buffer", -1);
    const double start = view->numberOf("byteOffset", 0) + accessor->numberOf("byteOffset", 0);
    const double stride = std::max(view->numberOf("byteStride", 0), double(width) * 4.0);
    if (width == 0 || !(count >= 1 && count < 1e8) || !(buffer >= 0 && buffer < double(buffers.size())) ||
        !(start >= 0))
        return false;
    const std::string& bytes = buffers[size_t(buffer)];
    if (start + (count - 1) * stride + width * 4.0 > double(bytes.size()) ||
        start + (count - 1) * stride + width * 4.0 > start + view->numberOf("byteLength", 0) + 0.5)
        return false;
    out.resize(size_t(count) * size_t(width));
    for (size_t i = 0; i < size_t(count); i++)
        std::memcpy(&out[i * size_t(width)], bytes.data() + size_t(start) + i * size_t(stride), size_t(width) * 4);
    return true;
}

} // namespace

AnimatedSceneImporter::AnimatedSceneImporter(const std::string& dataFolder, SceneImporter::ReachMeasure measure)
    : data(dataFolder), measureReach(std::move(measure)) {}

bool AnimatedSceneImporter::handles(const std::string& path) {
    const std::string extension = lowerExtension(path);
    return extension == "gltf" || extension == "glb" || extension == "fbx" || extension == "dae";
}

// glTF files are read here first: the reader we link loses the interpolation
// modes, and a node tree with a cycle would make it recurse without end.
bool AnimatedSceneImporter::checkSourceText(const std::string& path) {
    const std::string extension = lowerExtension(path);
    gltf = extension == "gltf" || extension == "glb";
    if (!gltf)
        return true;
    JsonValue json;
    if (!readSourceJson(path, json, error))
        return false;
    const JsonValue* nodes = json.member("nodes");
    const size_t nodeCount = nodes != nullptr ? nodes->size() : 0;
    std::vector<int> parentOf(nodeCount, -1);
    for (size_t n = 0; n < nodeCount; n++) {
        const JsonValue* children = nodes->item(n)->member("children");
        for (size_t c = 0; children != nullptr && c < children->size(); c++) {
            const double child = children->item(c)->number;
            if (!(child >= 0 && child < double(nodeCount)) || parentOf[size_t(child)] != -1 || size_t(child) == n) {
                error = path + ": node " + std::to_string(n) + " names child " + number(child) +
                        ", which does not exist or already hangs elsewhere (a cycle or a shared node)";
                return false;
            }
            parentOf[size_t(child)] = int(n);
        }
    }
    for (size_t n = 0; n < nodeCount; n++) {
        size_t steps = 0;
        for (int at = int(n); at != -1 && steps <= nodeCount; at = parentOf[size_t(at)])
            steps++;
        if (steps > nodeCount) {
            error = path + ": the node tree has a cycle through node " + std::to_string(n);
            return false;
        }
    }
    std::vector<std::string> buffers;
    const JsonValue* bufferList = json.member("buffers");
    for (size_t b = 0; bufferList != nullptr && b < bufferList->size(); b++)
        buffers.push_back(bufferBytes(path, *bufferList->item(b), b));
    const JsonValue* cameras = json.member("cameras");
    for (size_t c = 0; cameras != nullptr && c < cameras->size(); c++) {
        const JsonValue* perspective = cameras->item(c)->member("perspective");
        gltfViews.emplace_back(perspective != nullptr ? perspective->numberOf("yfov", 0.0) : 0.0,
                               perspective != nullptr ? perspective->numberOf("aspectRatio", 0.0) : 0.0);
    }
    const JsonValue* animations = json.member("animations");
    for (size_t a = 0; animations != nullptr && a < animations->size(); a++) {
        const JsonValue* animation = animations->item(a);
        const JsonValue* channels = animation->member("channels");
        const JsonValue* samplers = animation->member("samplers");
        for (size_t c = 0; channels != nullptr && c < channels->size(); c++) {
            const JsonValue* channel = channels->item(c);
            const JsonValue* target = channel->member("target");
            const JsonValue* sampler =
                samplers != nullptr ? samplers->item(size_t(channel->numberOf("sampler", -1))) : nullptr;
            if (target == nullptr || sampler == nullptr)
                continue;
            const double node = target->numberOf("node", -1);
            if (!(node >= 0 && node < double(nodeCount)))
                continue;
            std::string name = nodes->item(size_t(node))->textOf("name");
            if (name.empty())
                name = "nodes[" + std::to_string(size_t(node)) + "]"; // the reader's name for it
            const JsonValue* accessors = json.member("accessors");
            const JsonValue* input =
                accessors != nullptr ? accessors->item(size_t(sampler->numberOf("input", -1))) : nullptr;
            if (input != nullptr && input->numberOf("count", 0) < 1) {
                error = path + ": animation " + std::to_string(a) + " has a channel without keys";
                return false;
            }
            const std::string mode = sampler->textOf("interpolation");
            const std::string key = std::to_string(a) + "/" + name + "/" + target->textOf("path");
            if (mode == "CUBICSPLINE") {
                CubicSource source;
                int inputWidth = 0;
                if (readFloats(json, buffers, size_t(sampler->numberOf("input", -1)), source.times, inputWidth) &&
                    readFloats(json, buffers, size_t(sampler->numberOf("output", -1)), source.values, source.width) &&
                    inputWidth == 1 && source.values.size() == source.times.size() * 3 * size_t(source.width))
                    cubicSources[key] = source;
            }
            interpolation[key] = mode == "STEP"          ? Interpolation::step
                                 : mode == "CUBICSPLINE" ? Interpolation::cubic
                                                         : Interpolation::linear;
        }
    }
    return true;
}

namespace {

bool isIdentity(const aiMatrix4x4& m) {
    return m.IsIdentity();
}

bool drivesNode(const aiScene* scene, const aiNode* node) {
    for (unsigned a = 0; a < scene->mNumAnimations; a++)
        for (unsigned c = 0; c < scene->mAnimations[a]->mNumChannels; c++)
            if (scene->mAnimations[a]->mChannels[c]->mNodeName == node->mName)
                return true;
    for (unsigned c = 0; c < scene->mNumCameras; c++)
        if (scene->mCameras[c]->mName == node->mName)
            return true;
    return false;
}

void restOf(const aiNode* node, std::vector<double>& position, std::vector<double>& rotation,
            std::vector<double>& scale) {
    aiVector3D s, p;
    aiQuaternion r;
    node->mTransformation.Decompose(s, r, p);
    position = {p.x, p.y, p.z};
    rotation = {r.x, r.y, r.z, r.w};
    scale = {s.x, s.y, s.z};
}

// The bounds of the meshes' vertices in their node's coordinates (zero without
// vertices), and their spread along each axis (root mean square; 1 without).
void meshBounds(const aiScene* scene, const std::vector<unsigned>& meshes, double low[3], double high[3],
                double spread[3]) {
    double squares[3] = {0, 0, 0};
    unsigned count = 0;
    for (unsigned m : meshes)
        for (unsigned v = 0; v < scene->mMeshes[m]->mNumVertices; v++) {
            const aiVector3D& p = scene->mMeshes[m]->mVertices[v];
            const double at[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; k++) {
                low[k] = count > 0 ? std::min(low[k], at[k]) : at[k];
                high[k] = count > 0 ? std::max(high[k], at[k]) : at[k];
                squares[k] += at[k] * at[k];
            }
            count++;
        }
    for (int k = 0; k < 3; k++)
        spread[k] = count > 0 ? std::sqrt(squares[k] / count) : 1.0;
}

} // namespace

bool AnimatedSceneImporter::collectItems(const aiScene* scene) {
    std::set<std::string> used;
    struct Pending {
        const aiNode* node;
        int parent;
    };
    std::vector<Pending> stack;
    const aiNode* root = scene->mRootNode;
    // the reader's own root above the file's nodes is not an item of the author's
    if (root->mNumMeshes == 0 && isIdentity(root->mTransformation) && !drivesNode(scene, root)) {
        for (unsigned c = root->mNumChildren; c > 0; c--)
            stack.push_back(Pending{root->mChildren[c - 1], -1});
    } else {
        stack.push_back(Pending{root, -1});
    }
    while (!stack.empty()) {
        const Pending at = stack.back();
        stack.pop_back();
        Item item;
        item.node = at.node;
        item.parent = at.parent;
        item.hasMesh = at.node->mNumMeshes > 0;
        item.meshes.assign(at.node->mMeshes, at.node->mMeshes + at.node->mNumMeshes);
        meshBounds(scene, item.meshes, item.low, item.high, item.spread);
        std::string base = safeName(at.node->mName.C_Str());
        if (item.hasMesh)
            base = sceneName + "_" + base;
        item.name = base;
        for (int n = 2; used.count(item.name) != 0; n++)
            item.name = base + "_" + std::to_string(n);
        used.insert(item.name);
        std::vector<double> p, r, sc;
        restOf(at.node, p, r, sc);
        if (!finite(p) || !finite(r) || !finite(sc)) {
            error = "node " + std::string(at.node->mName.C_Str()) + " has a transform that is not a number";
            return false;
        }
        const int index = static_cast<int>(items.size());
        items.push_back(item);
        for (unsigned c = at.node->mNumChildren; c > 0; c--)
            stack.push_back(Pending{at.node->mChildren[c - 1], index});
        if (items.size() > 100000) {
            error = "more than 100000 nodes: the node tree is not a tree";
            return false;
        }
    }
    objectCount = static_cast<int>(items.size());
    return true;
}

bool AnimatedSceneImporter::chooseMotions(const aiScene* scene, const Options& options) {
    if (!options.animation.empty()) {
        for (unsigned a = 0; a < scene->mNumAnimations; a++)
            if (options.animation == scene->mAnimations[a]->mName.C_Str())
                usedAnimation = static_cast<int>(a);
        if (usedAnimation < 0) {
            error = "no animation named " + options.animation + "; the file holds:";
            for (unsigned a = 0; a < scene->mNumAnimations; a++)
                error += std::string(a == 0 ? " " : ", ") + scene->mAnimations[a]->mName.C_Str();
            if (scene->mNumAnimations == 0)
                error += " none";
            return false;
        }
    }
    std::vector<int> drivenBy(items.size(), -1);
    std::set<std::pair<int, int>> clashes;
    for (unsigned a = 0; a < scene->mNumAnimations; a++) {
        if (usedAnimation >= 0 && int(a) != usedAnimation)
            continue;
        const aiAnimation* animation = scene->mAnimations[a];
        const double ticks = animation->mTicksPerSecond > 0.0 ? animation->mTicksPerSecond : 25.0;
        const std::string animationName =
            animation->mName.length > 0 ? animation->mName.C_Str() : "animation " + std::to_string(a);
        for (unsigned c = 0; c < animation->mNumChannels; c++) {
            const aiNodeAnim* channel = animation->mChannels[c];
            size_t i = 0;
            while (i < items.size() && items[i].node->mName != channel->mNodeName)
                i++;
            if (i == items.size())
                continue;
            if (drivenBy[i] >= 0 && drivenBy[i] != int(a)) {
                clashes.insert({drivenBy[i], int(a)});
                continue;
            }
            drivenBy[i] = int(a);
            const std::string node = channel->mNodeName.C_Str();
            if (channel->mNumPositionKeys + channel->mNumRotationKeys + channel->mNumScalingKeys == 0) {
                error = animationName + ": the channel of " + node + " has no keys";
                return false;
            }
            struct Path {
                const char* name;
                Track* track;
                unsigned count;
            } paths[] = {{"translation", &items[i].position, channel->mNumPositionKeys},
                         {"rotation", &items[i].rotation, channel->mNumRotationKeys},
                         {"scale", &items[i].scale, channel->mNumScalingKeys}};
            for (Path& path : paths) {
                const auto mode = interpolation.find(std::to_string(a) + "/" + node + "/" + path.name);
                path.track->mode = mode != interpolation.end() ? mode->second : Interpolation::linear;
                for (unsigned k = 0; k < path.count; k++) {
                    double time = 0.0;
                    std::vector<double> value;
                    if (path.track == &items[i].rotation) {
                        const aiQuatKey& key = channel->mRotationKeys[k];
                        time = key.mTime;
                        value = {key.mValue.x, key.mValue.y, key.mValue.z, key.mValue.w};
                    } else {
                        const aiVectorKey& key =
                            (path.track == &items[i].position ? channel->mPositionKeys : channel->mScalingKeys)[k];
                        time = key.mTime;
                        value = {key.mValue.x, key.mValue.y, key.mValue.z};
                    }
                    const double frame = tidyFrame(time / ticks * fps);
                    if (!std::isfinite(frame) || !finite(value)) {
                        error = animationName + ": key " + std::to_string(k) + " of " + node + "'s " + path.name +
                                " is not a number";
                        return false;
                    }
                    if (!path.track->frames.empty() && frame < path.track->frames.back()) {
                        error = animationName + ": the keys of " + node + "'s " + path.name +
                                " go back in time at key " + std::to_string(k);
                        return false;
                    }
                    if (frame > 1e6) {
                        error = animationName + ": key " + std::to_string(k) + " of " + node + "'s " + path.name +
                                " lies more than a million frames in";
                        return false;
                    }
                    path.track->frames.push_back(frame);
                    path.track->values.push_back(value);
                    frameCount = std::max(frameCount, static_cast<int>(std::ceil(frame)));
                }
                const auto cubic = cubicSources.find(std::to_string(a) + "/" + node + "/" + path.name);
                if (path.track->mode == Interpolation::cubic && cubic != cubicSources.end() &&
                    cubic->second.times.size() == path.track->frames.size())
                    sampleCubic(cubic->second, *path.track);
            }
        }
    }
    for (const auto& clash : clashes)
        report.push_back("  " + std::string(scene->mAnimations[clash.second]->mName.C_Str()) + " drives objects that " +
                         scene->mAnimations[clash.first]->mName.C_Str() + " drives already: the first one wins there");
    return true;
}

bool AnimatedSceneImporter::writeMeshes(const aiScene* scene, const std::string& path, const Options& options) {
    for (size_t i = 0; i < items.size(); i++) {
        const Item& item = items[i];
        if (!item.hasMesh || item.fileOwner != int(i))
            continue;
        ImportedMesh mesh;
        const std::vector<unsigned>& meshes = item.meshes;
        AssimpModelReader::takeMeshes(scene, meshes, gltf, mesh);
        mesh.mirrorZ();
        ModelConverter converter(data);
        converter.quiet = true;
        converter.sizeWarning = false;
        if (mesh.triangleCount() == 0) {
            report.push_back("  " + item.name + ": no polygons to draw, kept as a null object");
            continue;
        }
        ModelConverter::Options model = options.model;
        model.scale = static_cast<float>(scale);
        if (scale != 1.0)
            mesh.scale(model.scale);
        model.scale = 1.0f;
        for (unsigned m : meshes) {
            aiString mode;
            const aiMaterial* material = scene->mMaterials[scene->mMeshes[m]->mMaterialIndex];
            if (material->Get(AI_MATKEY_GLTF_ALPHAMODE, mode) == AI_SUCCESS && std::string(mode.C_Str()) == "BLEND") {
                transparent.push_back(item.name);
                break;
            }
        }
        if (!converter.convertMesh(path, item.name, mesh, model)) {
            error = converter.error;
            return false;
        }
        missing.insert(missing.end(), converter.missingPictures.begin(), converter.missingPictures.end());
    }
    return true;
}

namespace {

Envelope vectorEnvelope(const std::vector<double>& frames, const std::vector<std::vector<double>>& values, int axis,
                        double sign, bool step) {
    Envelope keys;
    for (size_t k = 0; k < frames.size(); k++)
        keys.push_back(EnvelopeKey{frames[k], sign * values[k][size_t(axis)]});
    return step ? stepped(keys) : keys;
}

} // namespace

// The item's nine channels: position, heading/pitch/bank in radians, scale.
// Paths the animation leaves alone keep the node's rest value. A rotation whose
// straight heading/pitch/bank segments turn more than half a degree away from
// the source's slerp at some frame is written at every frame instead.
std::string AnimatedSceneImporter::motionText(Item& item) const {
    std::vector<double> restPosition, restRotation, restScale;
    restOf(item.node, restPosition, restRotation, restScale);
    Envelope channels[9];
    const Track* vectors[2] = {&item.position, &item.scale};
    const std::vector<double>* rests[2] = {&restPosition, &restScale};
    for (int v = 0; v < 2; v++)
        for (int axis = 0; axis < 3; axis++) {
            const double sign = v == 0 ? (axis == 2 ? -scale : scale) : 1.0;
            Envelope& keys = channels[v == 0 ? axis : 6 + axis];
            if (vectors[v]->frames.empty())
                keys.push_back(EnvelopeKey{0.0, sign * (*rests[v])[size_t(axis)]});
            else
                keys = vectorEnvelope(vectors[v]->frames, vectors[v]->values, axis, sign,
                                      vectors[v]->mode == Interpolation::step);
        }

    std::vector<double> frames = item.rotation.frames;
    std::vector<Quat> turns;
    for (const std::vector<double>& value : item.rotation.values)
        turns.push_back(mirrored(quatOf(value)));
    if (frames.empty()) {
        frames.push_back(0.0);
        turns.push_back(mirrored(quatOf(restRotation)));
    }
    const bool step = item.rotation.mode == Interpolation::step;
    std::vector<Angles> angles;
    Angles previous;
    for (const Quat& q : turns) {
        previous = continued(toAngles(q), previous);
        angles.push_back(previous);
    }
    if (!step)
        for (size_t k = 0; k + 1 < frames.size() && !item.resampled; k++)
            for (double f = std::floor(frames[k]) + 0.5; f < frames[k + 1]; f += 0.5) {
                if (f <= frames[k])
                    continue;
                const double t = (f - frames[k]) / (frames[k + 1] - frames[k]);
                if (angleBetween(fromAngles(lerp(angles[k], angles[k + 1], t)), slerp(turns[k], turns[k + 1], t)) >
                    kMostTurnError) {
                    item.resampled = true;
                    break;
                }
            }
    if (item.resampled) {
        std::vector<double> everyFrame;
        std::vector<Angles> sampled;
        previous = Angles();
        for (double f = frames.front(); f < frames.back(); f = std::floor(f) + 1.0)
            everyFrame.push_back(f);
        everyFrame.push_back(frames.back());
        for (double f : everyFrame) {
            previous = continued(toAngles(rotationAt(frames, turns, false, f)), previous);
            sampled.push_back(previous);
        }
        frames = everyFrame;
        angles = sampled;
    }
    for (int c = 0; c < 3; c++) {
        Envelope keys;
        for (size_t k = 0; k < frames.size(); k++)
            keys.push_back(EnvelopeKey{frames[k], c == 0   ? angles[k].heading
                                                  : c == 1 ? angles[k].pitch
                                                           : angles[k].bank});
        channels[3 + c] = step ? stepped(keys) : keys;
    }
    std::string text = "NumChannels 9\n";
    for (int c = 0; c < 9; c++)
        text += envelopeText(c, held(channels[c]), fps);
    return text;
}

namespace {

std::string constantMotion(int channels, const double values[9], double fps) {
    std::string text = "NumChannels " + std::to_string(channels) + "\n";
    for (int c = 0; c < channels; c++)
        text += envelopeText(c, Envelope{EnvelopeKey{0.0, values[c]}}, fps);
    return text;
}

double degrees(double radians) {
    return radians * 180.0 / kPi;
}

// The source's world matrix of a node at rest (column vectors).
aiMatrix4x4 worldAtRest(const aiNode* node) {
    if (node == nullptr)
        return aiMatrix4x4();
    aiMatrix4x4 world = node->mTransformation;
    for (const aiNode* up = node->mParent; up != nullptr; up = up->mParent)
        world = up->mTransformation * world;
    return world;
}

} // namespace

// The file's camera hangs under its node's item with its own placement there;
// without one, a camera looks at the scene's bounds from the front, near
// enough for them to fill the view: the bounds of every frame of the
// animation, so that no object leaves the picture (corners of each mesh's own
// bounds carried into the world).
std::string AnimatedSceneImporter::cameraText(const aiScene* scene) {
    double values[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    std::string motion;
    if (cameraIndex >= 0) {
        motion = cameraMotion(scene->mCameras[cameraIndex]);
    } else {
        double low[3] = {1e30, 1e30, 1e30}, high[3] = {-1e30, -1e30, -1e30};
        for (size_t i = 0; i < items.size(); i++) {
            const Item& item = items[i];
            if (!item.hasMesh)
                continue;
            const int last = chainMoves(int(i)) ? frameCount : 0;
            for (int frame = 0; frame <= last; frame++) {
                const aiMatrix4x4 world = worldAt(int(i), frame);
                for (int corner = 0; corner < 8; corner++) {
                    const aiVector3D p = world * aiVector3D(float(corner & 1 ? item.high[0] : item.low[0]),
                                                            float(corner & 2 ? item.high[1] : item.low[1]),
                                                            float(corner & 4 ? item.high[2] : item.low[2]));
                    const double at[3] = {p.x, p.y, -p.z};
                    for (int k = 0; k < 3; k++) {
                        low[k] = std::min(low[k], at[k]);
                        high[k] = std::max(high[k], at[k]);
                    }
                }
            }
        }
        if (low[0] > high[0])
            for (int k = 0; k < 3; k++)
                low[k] = high[k] = 0.0;
        double radius = 0.0;
        for (int k = 0; k < 3; k++)
            radius += (high[k] - low[k]) * (high[k] - low[k]) / 4.0;
        radius = std::max(std::sqrt(radius), 0.5);
        const double away = 1.15 * radius / std::sin(kPlayerHalfView);
        values[0] = (low[0] + high[0]) / 2.0;
        values[1] = (low[1] + high[1]) / 2.0;
        values[2] = (low[2] + high[2]) / 2.0 - away;
        for (int k = 0; k < 3; k++)
            values[k] *= scale;
    }
    if (motion.empty())
        motion = constantMotion(6, values, fps);
    return "AddCamera 30000000\nCameraName Camera\nShowCamera 1 -1 0.1 0.8 0.1\nCameraMotion\n" + motion;
}

namespace {

std::vector<double> vectorAt(const std::vector<double>& frames, const std::vector<std::vector<double>>& values,
                             bool step, double frame) {
    if (frame <= frames.front())
        return values.front();
    if (frame >= frames.back())
        return values.back();
    const size_t k = keyBefore(frames, frame);
    const double span = frames[k + 1] - frames[k];
    if (step || !(span > 0.0))
        return step ? values[k] : values[k + 1];
    const double t = (frame - frames[k]) / span;
    std::vector<double> out(values[k].size());
    for (size_t i = 0; i < out.size(); i++)
        out[i] = values[k][i] + (values[k + 1][i] - values[k][i]) * t;
    return out;
}

} // namespace

// The node's transform in its parent at a frame, as the source animates it.
aiMatrix4x4 AnimatedSceneImporter::localAt(const Item& item, double frame) const {
    std::vector<double> position, rotation, scale;
    restOf(item.node, position, rotation, scale);
    if (!item.position.frames.empty())
        position =
            vectorAt(item.position.frames, item.position.values, item.position.mode == Interpolation::step, frame);
    if (!item.scale.frames.empty())
        scale = vectorAt(item.scale.frames, item.scale.values, item.scale.mode == Interpolation::step, frame);
    Quat turn = quatOf(rotation);
    const std::vector<double>& frames = item.rotation.frames;
    if (!frames.empty()) {
        const std::vector<std::vector<double>>& keys = item.rotation.values;
        if (frame <= frames.front()) {
            turn = quatOf(keys.front());
        } else if (frame >= frames.back()) {
            turn = quatOf(keys.back());
        } else {
            const size_t k = keyBefore(frames, frame);
            const double span = frames[k + 1] - frames[k];
            turn = item.rotation.mode == Interpolation::step ? quatOf(keys[k])
                   : span > 0.0 ? slerp(quatOf(keys[k]), quatOf(keys[k + 1]), (frame - frames[k]) / span)
                                : quatOf(keys[k + 1]);
        }
    }
    return aiMatrix4x4(aiVector3D(float(scale[0]), float(scale[1]), float(scale[2])),
                       aiQuaternion(float(turn.w), float(turn.x), float(turn.y), float(turn.z)),
                       aiVector3D(float(position[0]), float(position[1]), float(position[2])));
}

// The node's transform in the world at a frame, as the source animates it.
aiMatrix4x4 AnimatedSceneImporter::worldAt(int item, double frame) const {
    aiMatrix4x4 world;
    for (int i = item; i >= 0; i = items[size_t(i)].parent)
        world = localAt(items[size_t(i)], frame) * world;
    return world;
}

// Whether the node or a node above it has keys.
bool AnimatedSceneImporter::chainMoves(int item) const {
    for (int i = item; i >= 0; i = items[size_t(i)].parent) {
        const Item& at = items[size_t(i)];
        if (!at.position.frames.empty() || !at.rotation.frames.empty() || !at.scale.frames.empty())
            return true;
    }
    return false;
}

namespace {

// The rotation nearest a 3x3 matrix (the orthogonal factor of its polar
// decomposition, by Newton's iteration X = (X + X^-T) / 2); columns made
// orthonormal one after the other when the matrix is flat or mirrors.
void nearestRotation(const double m[3][3], double r[3][3]) {
    double x[3][3];
    std::memcpy(x, m, sizeof x);
    for (int step = 0; step < 30; step++) {
        const double det = x[0][0] * (x[1][1] * x[2][2] - x[1][2] * x[2][1]) -
                           x[0][1] * (x[1][0] * x[2][2] - x[1][2] * x[2][0]) +
                           x[0][2] * (x[1][0] * x[2][1] - x[1][1] * x[2][0]);
        if (!(det > 1e-12))
            break;
        double next[3][3];
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                // (X^-T)[i][j] = cofactor(i, j) / det
                const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
                const double cofactor = x[i1][j1] * x[i2][j2] - x[i1][j2] * x[i2][j1];
                next[i][j] = 0.5 * (x[i][j] + cofactor / det);
            }
        std::memcpy(x, next, sizeof x);
    }
    aiVector3D axes[3];
    for (int c = 0; c < 3; c++)
        axes[c] = aiVector3D(float(x[0][c]), float(x[1][c]), float(x[2][c]));
    axes[0].Normalize();
    axes[1] = axes[1] - axes[0] * (axes[1] * axes[0]);
    axes[1].Normalize();
    if (!(axes[0].SquareLength() > 0.5f) || !(axes[1].SquareLength() > 0.5f)) {
        axes[0] = aiVector3D(1, 0, 0);
        axes[1] = aiVector3D(0, 1, 0);
    }
    axes[2] = axes[0] ^ axes[1];
    for (int c = 0; c < 3; c++) {
        r[0][c] = axes[c].x;
        r[1][c] = axes[c].y;
        r[2][c] = axes[c].z;
    }
}

// The turn R and the scales D along the turned axes for which R D carries the
// mesh's vertices nearest to where M carries them, in least squares: with W
// the mesh's spread along its axes, ||(M - R D) W|| is made small by turns
// (R: the rotation nearest M W^2 D) and scales (D: the diagonal of R^T M) in
// alternation. Exact when M has no shear.
void fitTurnAndScale(const double m[3][3], const double spread[3], double r[3][3], double d[3]) {
    const double widest = std::max({spread[0], spread[1], spread[2], 1e-12});
    double weight[3];
    for (int k = 0; k < 3; k++)
        weight[k] = std::max(spread[k] * spread[k], 1e-6 * widest * widest);
    for (int k = 0; k < 3; k++)
        d[k] = 1.0;
    for (int round = 0; round < 12; round++) {
        double target[3][3];
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                target[i][j] = m[i][j] * weight[j] * d[j];
        nearestRotation(target, r);
        for (int c = 0; c < 3; c++) {
            d[c] = 0.0;
            for (int k = 0; k < 3; k++)
                d[c] += r[k][c] * m[k][c];
        }
    }
}

} // namespace

// Items that load another item's object file: a node using the same meshes as
// an earlier one loads that one's file. The player makes the items naming one
// file instances of one node, and only the first of them follows its parent
// link or carries children: a later one with children keeps a file of its own,
// one with a parent is written in the world (see markBaked). The player counts
// its objects by node, which gives the numbers the parent links name.
void AnimatedSceneImporter::shareFiles() {
    std::vector<bool> hasChildren(items.size(), false);
    for (const Item& item : items)
        if (item.parent >= 0)
            hasChildren[size_t(item.parent)] = true;
    std::map<std::vector<unsigned>, int> firstWith;
    int number = 0;
    for (size_t i = 0; i < items.size(); i++) {
        Item& item = items[i];
        item.fileOwner = int(i);
        if (item.hasMesh && !hasChildren[i]) {
            const auto first = firstWith.find(item.meshes);
            if (first != firstWith.end())
                item.fileOwner = first->second;
        }
        if (item.hasMesh && item.fileOwner == int(i))
            firstWith.emplace(item.meshes, int(i));
        item.number = item.fileOwner == int(i) ? number++ : items[size_t(item.fileOwner)].number;
        item.baked = item.fileOwner != int(i) && item.parent >= 0;
    }
}

// The player scales an item's vertices by its own and its parents' scales along
// the item's own axes; where a parent's scale differs between axes and the item
// turns within it, the source shears it instead. Such an item is written in the
// world: at every frame, the turn nearest its sheared axes and the scale along
// them (see bakedMotion).
void AnimatedSceneImporter::markBaked() {
    auto uneven = [](const std::vector<double>& s) {
        const double low = std::min({s[0], s[1], s[2]}), high = std::max({s[0], s[1], s[2]});
        return high - low > 1e-3 * std::max(std::fabs(high), 1e-9);
    };
    for (Item& item : items) {
        std::vector<double> p, r, s;
        restOf(item.node, p, r, s);
        const bool turns = !item.rotation.frames.empty() || std::fabs(std::fabs(r[3]) - 1.0) > 1e-6;
        bool underUneven = false;
        for (int up = item.parent; up >= 0 && turns && !underUneven; up = items[size_t(up)].parent) {
            restOf(items[size_t(up)].node, p, r, s);
            underUneven = uneven(s);
            for (const std::vector<double>& key : items[size_t(up)].scale.values)
                underUneven = underUneven || uneven(key);
        }
        item.sheared = underUneven;
        item.baked = item.baked || underUneven;
    }
}

// An item written without its parent: its place in the world at every frame its
// chain moves (once otherwise), as a turn and scales along the turned axes
// that carry its vertices nearest to where the file puts them.
std::string AnimatedSceneImporter::bakedMotion(int item) const {
    Envelope channels[9];
    Angles previous;
    const int last = chainMoves(item) ? frameCount : 0;
    for (int frame = 0; frame <= last; frame++) {
        const aiMatrix4x4 world = worldAt(item, frame);
        const double m[3][3] = {
            {world.a1, world.a2, world.a3}, {world.b1, world.b2, world.b3}, {world.c1, world.c2, world.c3}};
        double r[3][3], stretch[3];
        fitTurnAndScale(m, items[size_t(item)].spread, r, stretch);
        // mirrored: S R S
        double mirroredTurn[3][3];
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                mirroredTurn[i][j] = (i == 2) != (j == 2) ? -r[i][j] : r[i][j];
        previous = continued(anglesOf(mirroredTurn), previous);
        const double values[9] = {scale * world.a4, scale * world.b4, -scale * world.c4,
                                  previous.heading, previous.pitch,   previous.bank,
                                  stretch[0],       stretch[1],       stretch[2]};
        for (int c = 0; c < 9; c++)
            channels[c].push_back(EnvelopeKey{double(frame), values[c]});
    }
    std::string text = "NumChannels 9\n";
    for (int c = 0; c < 9; c++)
        text += envelopeText(c, held(channels[c]), fps);
    return text;
}

// How far along the camera's view axis the centre of interest lies: the point
// of the axis nearest the centres of the meshes' bounds at that frame (the
// mean of their depths). 0 without meshes.
double AnimatedSceneImporter::interestDepth(const aiMatrix4x4& camera, double frame) const {
    aiVector3D forward(-camera.a3, -camera.b3, -camera.c3);
    forward.Normalize();
    const aiVector3D place(camera.a4, camera.b4, camera.c4);
    double sum = 0.0;
    int count = 0;
    for (size_t i = 0; i < items.size(); i++) {
        const Item& item = items[i];
        if (!item.hasMesh)
            continue;
        const aiVector3D centre(float((item.low[0] + item.high[0]) / 2.0), float((item.low[1] + item.high[1]) / 2.0),
                                float((item.low[2] + item.high[2]) / 2.0));
        sum += double((worldAt(int(i), frame) * centre - place) * forward);
        count++;
    }
    return count > 0 ? sum / count : 0.0;
}

// The player's camera chain does not compose parents as the source does, so
// the camera's place in the world is worked out here: at every frame when it
// or a node above it moves, once otherwise.
std::string AnimatedSceneImporter::cameraMotion(const aiCamera* camera) const {
    int at = -1;
    for (size_t i = 0; i < items.size(); i++)
        if (items[i].node->mName == camera->mName)
            at = static_cast<int>(i);
    bool moves = at >= 0 && chainMoves(at);
    for (size_t i = 0; i < items.size() && matchedHalfView > 0.0 && !moves; i++)
        moves = chainMoves(int(i)); // the centre of interest moves
    // a glTF camera looks down -z of its node from its origin (the reader also
    // copies the node's translation into the camera, which would count it twice)
    aiVector3D forward = gltf ? aiVector3D(0, 0, -1) : camera->mLookAt, up = gltf ? aiVector3D(0, 1, 0) : camera->mUp;
    const aiVector3D place = gltf ? aiVector3D(0, 0, 0) : camera->mPosition;
    forward.Normalize();
    up = up - forward * (up * forward);
    up.Normalize();
    if (!(up.SquareLength() > 0.5f))
        up = aiVector3D(0, 1, 0);
    const aiVector3D right = forward ^ up;
    aiMatrix4x4 own;
    own.a1 = right.x, own.b1 = right.y, own.c1 = right.z;
    own.a2 = up.x, own.b2 = up.y, own.c2 = up.z;
    own.a3 = -forward.x, own.b3 = -forward.y, own.c3 = -forward.z;
    own.a4 = place.x, own.b4 = place.y, own.c4 = place.z;

    Envelope channels[6];
    Angles previous;
    const int last = moves ? frameCount : 0;
    for (int frame = 0; frame <= last; frame++) {
        aiMatrix4x4 world = own;
        for (int i = at; i >= 0; i = items[size_t(i)].parent)
            world = localAt(items[size_t(i)], frame) * world;
        if (at < 0)
            world = worldAtRest(nullptr) * own;
        if (matchedHalfView > 0.0) {
            // back or forth along the view axis: the centre of interest keeps the size the file's view gives it
            const double depth = interestDepth(world, frame);
            if (depth > 1e-6) {
                aiVector3D forward(-world.a3, -world.b3, -world.c3);
                forward.Normalize();
                const aiVector3D shift = forward * float(depth - depth * std::tan(matchedHalfView) / 0.5);
                world.a4 += shift.x;
                world.b4 += shift.y;
                world.c4 += shift.z;
            }
        }
        aiVector3D axes[3] = {aiVector3D(world.a1, world.b1, world.c1), aiVector3D(world.a2, world.b2, world.c2),
                              aiVector3D(world.a3, world.b3, world.c3)};
        for (aiVector3D& axis : axes)
            axis.Normalize();
        // mirrored: S R S
        const double r[3][3] = {{axes[0].x, axes[1].x, -axes[2].x},
                                {axes[0].y, axes[1].y, -axes[2].y},
                                {-axes[0].z, -axes[1].z, axes[2].z}};
        previous = continued(anglesOf(r), previous);
        const double values[6] = {scale * world.a4, scale * world.b4, -scale * world.c4,
                                  previous.heading, previous.pitch,   previous.bank};
        for (int c = 0; c < 6; c++)
            channels[c].push_back(EnvelopeKey{double(frame), values[c]});
    }
    std::string text = "NumChannels 6\n";
    for (int c = 0; c < 6; c++)
        text += envelopeText(c, held(channels[c]), fps);
    return text;
}

std::string AnimatedSceneImporter::sceneText(const aiScene* scene) {
    const int last = std::max(frameCount, 1);
    std::string text = "LWSC\n3\n\nFirstFrame 0\nLastFrame " + std::to_string(last) +
                       "\nFrameStep 1\nPreviewFirstFrame 0\nPreviewLastFrame " + std::to_string(last) +
                       "\nPreviewFrameStep 1\nCurrentFrame 0\nFramesPerSecond " + number(fps) + "\n\n";
    for (size_t i = 0; i < items.size(); i++) {
        Item& item = items[i];
        text += item.hasMesh ? "LoadObjectLayer 1 " + items[size_t(item.fileOwner)].name + ".lwo\n"
                             : "AddNullObject " + item.name + "\n";
        text += "ObjectMotion\n" + (item.baked ? bakedMotion(int(i)) : motionText(item));
        if (item.parent >= 0 && !item.baked)
            text += "ParentItem " + itemNumber(items[size_t(item.parent)].number) + "\n";
        text += "\n";
    }
    return text + cameraText(scene);
}

void AnimatedSceneImporter::reportLosses(const aiScene* scene) {
    for (unsigned a = 0; a < scene->mNumAnimations; a++) {
        const aiAnimation* animation = scene->mAnimations[a];
        const double ticks = animation->mTicksPerSecond > 0.0 ? animation->mTicksPerSecond : 25.0;
        report.push_back(
            "  animation " + std::string(animation->mName.C_Str()) + ": " +
            number(std::round(animation->mDuration / ticks * 1000.0) / 1000.0) + " s, " +
            std::to_string(animation->mNumChannels) + " objects driven" +
            (usedAnimation >= 0 && int(a) != usedAnimation ? " (not played: --animation picks another)" : ""));
    }
    int resampled = 0, splines = 0;
    for (const Item& item : items) {
        resampled += item.resampled ? 1 : 0;
        splines +=
            (item.position.fromSpline ? 1 : 0) + (item.rotation.fromSpline ? 1 : 0) + (item.scale.fromSpline ? 1 : 0);
    }
    if (splines > 0)
        report.push_back("  " + std::to_string(splines) + " cubic splines written as straight keys at every frame");
    if (resampled > 0)
        report.push_back("  " + std::to_string(resampled) +
                         " rotations written at every frame: straight segments between their keys would turn "
                         "otherwise");
    int skinned = 0, morphing = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; m++) {
        skinned += scene->mMeshes[m]->HasBones() ? 1 : 0;
        morphing += scene->mMeshes[m]->mNumAnimMeshes > 0 ? 1 : 0;
    }
    if (!transparent.empty())
        report.push_back("  " + std::to_string(transparent.size()) + " objects drawn blended (alpha mode BLEND)");
    int sheared = 0, shared = 0;
    for (size_t i = 0; i < items.size(); i++) {
        sheared += items[i].sheared ? 1 : 0;
        shared += items[i].fileOwner != int(i) ? 1 : 0;
    }
    if (shared > 0)
        report.push_back("  " + std::to_string(shared) +
                         " objects load the object file of another that uses the "
                         "same meshes");
    if (sheared > 0)
        report.push_back("  " + std::to_string(sheared) +
                         " objects turn under a parent's uneven scale, which shears them: written in the world at "
                         "every frame as the nearest turn and a scale along their own axes");
    if (skinned > 0)
        report.push_back("  " + std::to_string(skinned) + " skinned meshes are shown in their bind pose");
    if (morphing > 0)
        report.push_back("  " + std::to_string(morphing) + " meshes with morph targets are shown without them");
    if (scene->mNumLights > 0)
        report.push_back("  " + std::to_string(scene->mNumLights) +
                         " lights left out: the player draws every surface unlit");
    if (scene->mNumCameras > 1)
        report.push_back("  " + std::to_string(scene->mNumCameras - 1) + " cameras besides the one used left out");
}

AnimatedSceneImporter::Result AnimatedSceneImporter::importScene(const std::string& path, const Options& options) {
    error.clear();
    scale = options.sceneScale > 0.0f && std::isfinite(options.sceneScale) ? options.sceneScale : 1.0;
    if (!checkSourceText(path))
        return Result::failed;
    Assimp::Importer importer;
    const aiScene* scene =
        importer.ReadFile(path, aiProcess_Triangulate | aiProcess_FlipUVs | aiProcess_JoinIdenticalVertices);
    if (scene == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0 || scene->mRootNode == nullptr) {
        error = AssimpMessages::forAuthors(importer.GetErrorString(), path);
        if (error.empty())
            error = path + ": assimp could not read the file";
        return Result::failed;
    }
    if (scene->mNumAnimations == 0 && scene->mNumCameras == 0)
        return Result::staticModel;
    fps = options.fps > 0.0 && std::isfinite(options.fps) ? options.fps : fileRate(scene);
    sceneName = SceneImporter::sceneNameOf(path);
    if (!collectItems(scene) || !chooseMotions(scene, options))
        return Result::failed;
    if (!options.camera.empty()) {
        for (unsigned c = 0; c < scene->mNumCameras; c++)
            if (options.camera == scene->mCameras[c]->mName.C_Str())
                cameraIndex = static_cast<int>(c);
        if (cameraIndex < 0) {
            error = "no camera named " + options.camera;
            return Result::failed;
        }
    } else if (scene->mNumCameras > 0) {
        cameraIndex = 0;
        for (unsigned c = scene->mNumCameras; c > 0; c--)
            for (const Item& item : items)
                if (item.node->mName == scene->mCameras[c - 1]->mName && !item.position.frames.empty())
                    cameraIndex = static_cast<int>(c - 1);
    }
    if (frameCount == 0)
        frameCount = static_cast<int>(std::lround(fps)); // a still scene plays for a second
    shareFiles();
    markBaked();
    matchedHalfView = 0.0;
    if (options.matchFov && cameraIndex >= 0 && !checkMatchedView(scene))
        return Result::failed;
    if (!writeScene(scene, path, options))
        return Result::failed;
    keepInReach(scene, path, options);
    if (!error.empty())
        return Result::failed;

    std::string cameraWord = "placed in front of the scene";
    if (cameraIndex >= 0)
        cameraWord = scene->mCameras[cameraIndex]->mName.C_Str();
    std::string animationWord = "none";
    if (usedAnimation >= 0)
        animationWord = scene->mAnimations[usedAnimation]->mName.C_Str();
    else if (scene->mNumAnimations == 1)
        animationWord = scene->mAnimations[0]->mName.C_Str();
    else if (scene->mNumAnimations > 1)
        animationWord = "all " + std::to_string(scene->mNumAnimations) + " together";
    report.insert(report.begin(), "scene " + sceneName + ": " + std::to_string(objectCount) + " objects, camera " +
                                      cameraWord + ", animation " + animationWord + ", " + std::to_string(frameCount) +
                                      " frames at " + number(fps) + " fps");
    if (cameraIndex >= 0)
        fieldOfView(scene);
    else if (options.matchFov)
        report.push_back("  --match-fov: the file has no camera; the one placed in front of the scene is the "
                         "player's own");
    reportLosses(scene);
    return Result::scene;
}

// The used camera's full angles across and top to bottom; false when either is
// not between 0 and 180 degrees. glTF gives the vertical angle (read from the
// file's text: the reader turns it into a horizontal one), the others the
// horizontal one and the aspect. The reader's FBX and Collada cameras hold the
// whole horizontal angle, where its camera record says half: a 53.13 degree
// Collada yfov at aspect 1 arrives as 53.13 degrees.
bool AnimatedSceneImporter::sourceView(const aiScene* scene, double& across, double& down) const {
    const aiCamera* camera = scene->mCameras[cameraIndex];
    across = camera->mHorizontalFOV;
    double aspect = camera->mAspect > 0.0f ? camera->mAspect : 0.0;
    down = aspect > 0.0 ? 2.0 * std::atan(std::tan(across / 2.0) / aspect) : across;
    if (size_t(cameraIndex) < gltfViews.size() && gltfViews[size_t(cameraIndex)].first != 0.0) {
        down = gltfViews[size_t(cameraIndex)].first;
        aspect = gltfViews[size_t(cameraIndex)].second > 0.0 ? gltfViews[size_t(cameraIndex)].second : 1.0;
        across = 2.0 * std::atan(std::tan(down / 2.0) * aspect);
    }
    return across > 0.0 && across < kPi && down > 0.0 && down < kPi;
}

// --match-fov: the source's vertical half angle, which the camera's distance
// to the centre of interest is scaled by (tan(half angle) / 0.5). A view that
// is no angle at all, or a half turn or more, cannot be matched.
bool AnimatedSceneImporter::checkMatchedView(const aiScene* scene) {
    double across = 0.0, down = 0.0;
    if (!sourceView(scene, across, down) || !(std::tan(down / 2.0) < 1e6)) { // near a half turn: a million times away
        error = std::string("camera ") + scene->mCameras[cameraIndex]->mName.C_Str() + " sees " +
                number(degrees(down)) + "° top to bottom: --match-fov needs an angle above 0° and below 180°";
        return false;
    }
    matchedHalfView = down / 2.0;
    return true;
}

// The player's view is fixed; a camera that sees another angle is named with both.
void AnimatedSceneImporter::fieldOfView(const aiScene* scene) {
    double across = 0.0, down = 0.0;
    if (!sourceView(scene, across, down))
        return;
    const double player = degrees(2.0 * kPlayerHalfView);
    if (std::fabs(degrees(across) - player) < 0.5 && std::fabs(degrees(down) - player) < 0.5)
        return;
    char line[200];
    std::snprintf(line, sizeof line, "  camera %.1f° × %.1f°, the player shows %.1f° × %.1f°: the picture will be %s",
                  degrees(across), degrees(down), player, player, degrees(across) < player ? "wider" : "narrower");
    report.push_back(line);
    if (matchedHalfView > 0.0) {
        std::snprintf(line, sizeof line,
                      "  --match-fov: the camera moves along its view axis at every frame so that what it looks at "
                      "keeps its height on screen (%.1f° top to bottom)",
                      degrees(down));
        report.push_back(line);
    }
}

// A cubic spline (values with in and out tangents, as glTF keeps them) becomes
// straight segments between its values at every frame; rotations are
// normalized after the spline, as the format says.
void AnimatedSceneImporter::sampleCubic(const CubicSource& source, Track& track) const {
    const size_t width = size_t(source.width), keys = source.times.size();
    std::vector<double> frames;
    std::vector<std::vector<double>> values;
    auto part = [&](size_t key, int which, size_t c) {
        return double(source.values[(key * 3 + size_t(which)) * width + c]);
    };
    for (size_t k = 0; k + 1 < keys; k++) {
        const double from = track.frames[k], to = track.frames[k + 1], span = (to - from) / fps; // seconds
        for (double f = from; f < to; f = std::floor(f) + 1.0) {
            const double t = to > from ? (f - from) / (to - from) : 0.0;
            const double t2 = t * t, t3 = t2 * t;
            std::vector<double> value(width);
            for (size_t c = 0; c < width; c++)
                value[c] = (2 * t3 - 3 * t2 + 1) * part(k, 1, c) + (t3 - 2 * t2 + t) * span * part(k, 2, c) +
                           (-2 * t3 + 3 * t2) * part(k + 1, 1, c) + (t3 - t2) * span * part(k + 1, 0, c);
            frames.push_back(f);
            values.push_back(value);
        }
    }
    frames.push_back(track.frames.back());
    std::vector<double> last(width);
    for (size_t c = 0; c < width; c++)
        last[c] = part(keys - 1, 1, c);
    values.push_back(last);
    track.frames = frames;
    track.values = values;
    track.mode = Interpolation::linear;
    track.fromSpline = true;
}

// FBX files keep their frame rate: a code, or a rate of their own (code 14).
double AnimatedSceneImporter::fileRate(const aiScene* scene) {
    static const double rates[] = {30,    120, 100, 60,   50,     48, 30, 30, 29.97,
                                   29.97, 25,  24,  1000, 23.976, 0,  96, 72, 59.94};
    if (scene->mMetaData == nullptr)
        return 30.0;
    float custom = 0.0f;
    int code = -1;
    if (!scene->mMetaData->Get("FrameRate", code))
        return 30.0;
    if (code == 14 && scene->mMetaData->Get("CustomFrameRate", custom) && custom > 0.0f && custom <= 1000.0f)
        return custom;
    return code >= 0 && code < int(sizeof rates / sizeof rates[0]) && rates[code] > 0.0 ? rates[code] : 30.0;
}

// The meshes, the scene file and the playlist records.
bool AnimatedSceneImporter::writeScene(const aiScene* scene, const std::string& path, const Options& options) {
    transparent.clear();
    missing.clear();
    if (!writeMeshes(scene, path, options))
        return false;

    std::vector<std::string> lines;
    const std::string text = sceneText(scene);
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    SceneMotions motions(3, fps);
    std::string written;
    for (const std::string& line : motions.rewrite(lines))
        written += line + "\n";
    const std::string scenePath = data + "/Scene/" + sceneName + ".lws";
    if (!ImportFiles::makeFolders(data + "/Scene") || !ImportFiles::writeFile(scenePath, written)) {
        error = "cannot write " + scenePath;
        return false;
    }
    ImportFiles::removeFile(data + "/Scene/" + sceneName + ".ch"); // the player prefers its scrambled copy
    if (!SceneImporter::addToPlaylists(data, sceneName, 1000.0 / fps, kBlack, transparent)) {
        error = "cannot write the playlists in " + data;
        return false;
    }

    return true;
}

// Objects 40 units or more in front of the camera are not drawn: --fit scales
// the scene down until the farthest comes no nearer the limit than 38 units.
void AnimatedSceneImporter::keepInReach(const aiScene* scene, const std::string& path, const Options& options) {
    const double kFitDepth = 38.0, kDrawingDistance = 40.0;
    std::vector<std::string> meshNames;
    for (size_t i = 0; i < items.size(); i++)
        if (items[i].hasMesh && items[i].fileOwner == int(i))
            meshNames.push_back(items[i].name);
    float farthest = 0.0f;
    if (!measureReach || meshNames.empty() || !measureReach(data, sceneName, meshNames, farthest))
        return;
    if (options.fit && farthest > kFitDepth) {
        scale *= kFitDepth / farthest;
        char line[160];
        std::snprintf(line, sizeof line,
                      "  fit: scene scaled by %.6g (objects came up to %.1f units in front of the camera)", scale,
                      double(farthest));
        report.push_back(line);
        if (!writeScene(scene, path, options) && error.empty())
            error = "cannot write the scaled scene";
    } else if (farthest >= kDrawingDistance) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "  objects come up to %.1f units in front of the camera; the player draws nothing 40 units or "
                      "more away: try --fit",
                      double(farthest));
        report.push_back(line);
    }
}
