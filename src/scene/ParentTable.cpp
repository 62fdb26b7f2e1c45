// ParentTable: the counts and first positions that resolve every parent link in one walk.
#include "scene/ParentTable.h"

#include "core/ObjectArrayList.h"
#include "scene/SceneNode.h"

// Node positions are 1-based slot positions, as the tree pass reads them; node
// names count only occupied slots.
ParentTable::ParentTable(ObjectArrayList<SceneNode>* nodes) {
    // occupied counts only the named slots, while items use slot positions. For example, if slots
    // 0 and 2 are named, their names get positions 1 and 2, but their items get positions 1 and 3.
    int occupied = 0;
    for (int i = 0; nodes != nullptr && i < nodes->getSize(); i++) {
        String* name = nodes->getName(i);
        if (name == nullptr)
            continue;
        addName(*name, ++occupied);
        SceneNode* node = nodes->getObject(i);
        // A node is counted through its root instance, so the root's kind and motion decide which
        // list the node lands in.
        addItem(i + 1, node != nullptr ? node->root : nullptr);
    }
}

// Instance positions are 1-based slot positions; a name is the instance's own.
ParentTable::ParentTable(ObjectArrayList<ObjectInstance>* instances) {
    for (int i = 0; instances != nullptr && i < instances->getSize(); i++) {
        ObjectInstance* instance = instances->getObject(i);
        if (instance == nullptr)
            continue;
        addName(instance->name, i + 1);
        addItem(i + 1, instance);
    }
}

void ParentTable::addItem(int position, ObjectInstance* item) {
    if (item == nullptr)
        return;
    // objectRoots takes every object, with or without a motion, so owner numbers count all
    // objects. byKind and bonesByOwner below count only items that have a motion.
    if (item->kind == ObjectInstance::KIND_OBJECT)
        objectRoots.push_back(item);
    if (item->motion == nullptr)
        return;
    // Bones are grouped by the boneOwner pointer in their boneState. find maps an owner number
    // through objectRoots to reach that group. Kinds outside the object-to-camera range are not
    // counted.
    if (item->kind == ObjectInstance::KIND_BONE)
        bonesByOwner[item->boneState->boneOwner].push_back(position);
    else if (item->kind >= ObjectInstance::KIND_OBJECT && item->kind <= ObjectInstance::KIND_CAMERA)
        byKind[item->kind].push_back(position);
}

void ParentTable::addName(const String& name, int position) {
    // emplace leaves an existing key alone, so a repeated name keeps its first position. A name
    // with a null buffer is never recorded.
    if (name.getBuffer() != nullptr)
        firstByName.emplace(std::string(name.getBuffer(), static_cast<size_t>(name.getLength())), position);
}

// Suppose the matching positions are {3, 5, 9}. Then number 2 gives 5, while number 4, or 0, gives
// -1.
int ParentTable::find(int owner, int kind, int number) const {
    if (number < 1)
        return -1;
    const std::vector<int>* counted = nullptr;
    if (kind == ObjectInstance::KIND_BONE) {
        // owner is 1-based over objectRoots, so owner 1 is the first object in list order.
        if (owner < 1 || owner > static_cast<int>(objectRoots.size()))
            return -1;
        auto found = bonesByOwner.find(objectRoots[static_cast<size_t>(owner - 1)]);
        if (found == bonesByOwner.end())
            return -1;
        counted = &found->second;
    } else if (kind >= ObjectInstance::KIND_OBJECT && kind <= ObjectInstance::KIND_CAMERA) {
        counted = &byKind[kind];
    } else {
        return -1;
    }
    return number <= static_cast<int>(counted->size()) ? (*counted)[static_cast<size_t>(number - 1)] : -1;
}

int ParentTable::position(const String& name) const {
    // 0 stands for unknown. correctParentName applies the result only when it is positive.
    if (name.getBuffer() == nullptr)
        return 0;
    auto found = firstByName.find(std::string(name.getBuffer(), static_cast<size_t>(name.getLength())));
    return found != firstByName.end() ? found->second : 0;
}
