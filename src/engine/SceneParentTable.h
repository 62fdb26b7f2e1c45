#ifndef DEMOPLAY_ENGINE_SCENEPARENTTABLE_H
#define DEMOPLAY_ENGINE_SCENEPARENTTABLE_H

#include <string>
#include <unordered_map>
#include <vector>

#include "core/String.h"
#include "scene/EngineObject3d.h"

template <class T> class ObjectArrayList;
class Object3d;

// SceneParentTable: what the scene's parent resolution counts (nodes by kind,
// bones by owner, first node of each name), gathered in one walk over the nodes
// so that resolving every parent link stays linear in the node count. Valid as
// long as the nodes, their roots and the roots' motions stay as they were.
class SceneParentTable {
public:
    explicit SceneParentTable(ObjectArrayList<Object3d>* nodes);                 // one walk over the nodes

    int find(int owner, int kind, int number) const;                             // as Scene3d::findParentObject
    int position(const String& name) const;                                      // 1-based among occupied slots; 0

private:
    std::vector<EngineObject3d*> objectRoots;                                    // roots of kind 1, in node order
    std::vector<int> byKind[EngineObject3d::KIND_CAMERA + 1];                    // positions of roots with motion
    std::unordered_map<const EngineObject3d*, std::vector<int>> bonesByOwner;    // bone positions by owner
    std::unordered_map<std::string, int> firstByName;                            // first position of each name
};

#endif
