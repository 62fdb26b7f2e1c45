// Drawing hook of EngineObject3d. The mesh drawing (transform into camera space,
// clipping, texture mapping) lives in this file alone, so that the renderer side
// can replace it without touching the scene graph. Until then an instance draws
// nothing.

#include "scene/EngineObject3d.h"

#include "core/ObjectArrayList.h"
#include "scene/CollisionObject.h"

// Hook: the mesh of this instance into the frame buffer (bones first: updateBoneMatrix(),
// handleBones(); then calculateRotation or calculateRotationBones, clip, map).
void EngineObject3d::draw() {
}

// View test against the sight records: with none, 0 tells the scene to draw every node;
// without a record list, n (the candidates stay as they are).
int EngineObject3d::checkObjectVisible(int n, ObjectArrayList<Object3d>* nodes,
                                       ObjectArrayList<Object3d>* visibleNodes) {
    (void)nodes;
    (void)visibleNodes;
    if (sightObjects == nullptr)
        return n;
    return 0;
}
