// The file's nodes as the scene's items: the tree, the keys, where each is at a frame, shared and baked items.
#include "import/SceneItems.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include <assimp/scene.h>

namespace {

std::string safeName(const std::string& name) {
    std::string out;
    for (char c : name)
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
    return out.empty() ? std::string("node") : out;
}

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

// Depth first, in the file's order; the reader's own root above the file's nodes is left out.
bool SceneItems::collect(const aiScene* scene, const std::string& sceneName, std::string& error) {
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
        if (!KeyTrack::finite(p) || !KeyTrack::finite(r) || !KeyTrack::finite(sc)) {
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
    return true;
}

void SceneItems::restOf(const aiNode* node, std::vector<double>& position, std::vector<double>& rotation,
                        std::vector<double>& scale) {
    aiVector3D s, p;
    aiQuaternion r;
    node->mTransformation.Decompose(s, r, p);
    position = {p.x, p.y, p.z};
    rotation = {r.x, r.y, r.z, r.w};
    scale = {s.x, s.y, s.z};
}

// The node's transform in its parent at a frame, as the source animates it.
aiMatrix4x4 SceneItems::localAt(const Item& item, double frame) {
    std::vector<double> position, rotation, scale;
    restOf(item.node, position, rotation, scale);
    if (!item.position.frames.empty())
        position = item.position.valueAt(frame);
    if (!item.scale.frames.empty())
        scale = item.scale.valueAt(frame);
    const RotationMath::Quat turn =
        item.rotation.frames.empty() ? RotationMath::quatOf(rotation) : item.rotation.turnAt(frame);
    return aiMatrix4x4(aiVector3D(float(scale[0]), float(scale[1]), float(scale[2])),
                       aiQuaternion(float(turn.w), float(turn.x), float(turn.y), float(turn.z)),
                       aiVector3D(float(position[0]), float(position[1]), float(position[2])));
}

// The node's transform in the world at a frame, as the source animates it.
aiMatrix4x4 SceneItems::worldAt(int item, double frame) const {
    aiMatrix4x4 world;
    for (int i = item; i >= 0; i = items[size_t(i)].parent)
        world = localAt(items[size_t(i)], frame) * world;
    return world;
}

// Whether the node or a node above it has keys.
bool SceneItems::chainMoves(int item) const {
    for (int i = item; i >= 0; i = items[size_t(i)].parent) {
        const Item& at = items[size_t(i)];
        if (!at.position.frames.empty() || !at.rotation.frames.empty() || !at.scale.frames.empty())
            return true;
    }
    return false;
}

// Items that load another item's object file: a node using the same meshes as
// an earlier one loads that one's file. The player makes the items naming one
// file instances of one node, and only the first of them follows its parent
// link or carries children: a later one with children keeps a file of its own,
// one with a parent is written in the world (see markBaked). The player counts
// its objects by node, which gives the numbers the parent links name.
void SceneItems::shareFiles() {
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
// them (see ItemMotion::baked).
void SceneItems::markBaked() {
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
