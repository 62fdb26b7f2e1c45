#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "import/KeyTrack.h"

struct aiScene;
struct aiNode;
template <typename T> class aiMatrix4x4t;
typedef aiMatrix4x4t<float> aiMatrix4x4;

// SceneItems: the nodes of a glTF, FBX or Collada file as the scene's items,
// parents before their children, with their keys, where each is at any frame
// as the source animates it, which items share an object file, and which must
// be written at their place in the world because the player cannot follow
// their parent there.
class SceneItems {
public:
    struct Item {
        const aiNode* node = nullptr;
        std::string name; // the scene's node name: the null's name or the mesh's
        int parent = -1;  // item index
        bool hasMesh = false;
        KeyTrack position, rotation, scale;
        bool resampled = false;                         // rotation written at every frame
        std::vector<unsigned> meshes;                   // the source's mesh indices
        double low[3] = {0, 0, 0}, high[3] = {0, 0, 0}; // the meshes' bounds in the node's coordinates
        double spread[3] = {1, 1, 1};                   // their vertices' root mean square along each axis
        int fileOwner = -1;   // the item whose object file this one loads (itself unless it shares one)
        int number = 0;       // the player's count of it among the scene's objects
        bool baked = false;   // written as its place in the world at every frame, without a parent
        bool sheared = false; // baked because a parent's uneven scale shears it
    };

    // The file's nodes below the reader's own root; mesh items are named after the scene. False: error says why.
    bool collect(const aiScene* scene, const std::string& sceneName, std::string& error);
    void shareFiles();
    void markBaked();

    size_t size() const { return items.size(); }
    Item& operator[](size_t index) { return items[index]; }
    const Item& operator[](size_t index) const { return items[index]; }
    std::vector<Item>::iterator begin() { return items.begin(); }
    std::vector<Item>::iterator end() { return items.end(); }
    std::vector<Item>::const_iterator begin() const { return items.begin(); }
    std::vector<Item>::const_iterator end() const { return items.end(); }

    static aiMatrix4x4 localAt(const Item& item, double frame);
    aiMatrix4x4 worldAt(int item, double frame) const;
    bool chainMoves(int item) const;
    static void restOf(const aiNode* node, std::vector<double>& position, std::vector<double>& rotation,
                       std::vector<double>& scale);

private:
    std::vector<Item> items;
};
