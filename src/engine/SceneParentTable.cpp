/*
 * Gathers, in one walk over the node list, what parent lookups need: the object roots in node
 * order, the slot positions of moving roots by kind and of moving bones by their owner root, and
 * each name's first position. find and position then answer from these tables alone, so the nodes
 * must not change while the table is used.
 */
#include "engine/SceneParentTable.h"

#include "core/ObjectArrayList.h"
#include "scene/Object3d.h"

// Positions are 1-based slot positions, as the tree pass reads them; names count
// only occupied slots.
SceneParentTable::SceneParentTable(ObjectArrayList<Object3d>* nodes) {
    // Counts named slots only, while find's lists store i + 1 over all slots: with slots empty,
    // "a", "b", the name "b" has position 2 but slot position 3.
    int occupied = 0;
    for (int i = 0; nodes != nullptr && i < nodes->getSize(); i++) {
        String* name = nodes->getName(i);
        if (name == nullptr)
            continue;
        occupied++;
        if (name->getBuffer() != nullptr)
            firstByName.emplace(std::string(name->getBuffer(), static_cast<size_t>(name->getLength())), occupied);
        Object3d* node = nodes->getObject(i);
        EngineObject3d* root = node != nullptr ? node->root : nullptr;
        if (root == nullptr)
            continue;
        // Every object root is listed, moving or not, so owner numbers in find count all object
        // roots in node order.
        if (root->kind == EngineObject3d::KIND_OBJECT)
            objectRoots.push_back(root);
        if (root->motion == nullptr)
            continue;
        if (root->kind == EngineObject3d::KIND_BONE)
            bonesByOwner[root->boneOwner].push_back(i + 1);
        else if (root->kind >= EngineObject3d::KIND_OBJECT && root->kind <= EngineObject3d::KIND_CAMERA)
            byKind[root->kind].push_back(i + 1);
    }
}

int SceneParentTable::find(int owner, int kind, int number) const {
    if (number < 1)
        return -1;
    const std::vector<int>* counted = nullptr;
    if (kind == EngineObject3d::KIND_BONE) {
        // owner is a 1-based index into objectRoots, and the bones are looked up under that root's
        // pointer.
        if (owner < 1 || owner > static_cast<int>(objectRoots.size()))
            return -1;
        auto found = bonesByOwner.find(objectRoots[static_cast<size_t>(owner - 1)]);
        if (found == bonesByOwner.end())
            return -1;
        counted = &found->second;
    } else if (kind >= EngineObject3d::KIND_OBJECT && kind <= EngineObject3d::KIND_CAMERA) {
        counted = &byKind[kind];
    } else {
        return -1;
    }
    // number is 1-based: with a list {3, 7}, number 2 gives slot position 7, and number 3 gives
    // -1.
    return number <= static_cast<int>(counted->size()) ? (*counted)[static_cast<size_t>(number - 1)] : -1;
}

int SceneParentTable::position(const String& name) const {
    if (name.getBuffer() == nullptr)
        return 0;
    auto found = firstByName.find(std::string(name.getBuffer(), static_cast<size_t>(name.getLength())));
    return found != firstByName.end() ? found->second : 0;
}
