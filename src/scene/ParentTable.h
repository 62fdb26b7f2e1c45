#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/String.h"
#include "scene/ObjectInstance.h"

template <class T> class ObjectArrayList;
class SceneNode;

// ParentTable: what parent resolution counts (items by kind, bones by owner,
// first position of each name), gathered in one walk so that resolving every
// parent link stays linear in the item count. Two lists are resolved this way:
// a scene's nodes (through each node's root) and one node's instances. Valid as
// long as the list, its items and their motions stay as they were.
class ParentTable {
public:
    explicit ParentTable(ObjectArrayList<SceneNode>* nodes);          // roots; names of occupied slots
    explicit ParentTable(ObjectArrayList<ObjectInstance>* instances); // instances; their own names

    // The 1-based position of the number-th item (with a motion) of the given kind;
    // for bones, only those owned by the owner-th object of the list count. -1: none.
    int find(int owner, int kind, int number) const;
    int position(const String& name) const; // first position of the name; 0

private:
    void addItem(int position, ObjectInstance* item); // item may be null
    void addName(const String& name, int position);   // the first position stays

    std::vector<ObjectInstance*> objectRoots;                                 // items of kind 1, in list order
    std::vector<int> byKind[ObjectInstance::KIND_CAMERA + 1];                 // positions of items with motion
    std::unordered_map<const ObjectInstance*, std::vector<int>> bonesByOwner; // bone positions by owner
    std::unordered_map<std::string, int> firstByName;                         // first position of each name
};
