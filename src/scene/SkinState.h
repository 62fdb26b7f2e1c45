#pragma once

#include <vector>

#include "scene/Bone3dMatrix.h"

class ObjectInstance;

// SkinState: what an object with bones carries: its bones in the order they were
// prepared, and once its skin info is made one skinning matrix per bone, each
// bone's weights and the blend's accumulators, in flat arrays so that the
// per-frame blend walks arrays. Objects without bones have none.
class SkinState {
public:
    std::vector<ObjectInstance*> bones; // in preparation order
    std::vector<Bone3dMatrix> matrices; // one per bone once made; empty: no skinning
    std::vector<const float*> weights;  // each bone's weights, or null: it moves nothing
    std::vector<float> sums;            // 4 x vertexCount blend accumulators
    int vertexCount = 0;                // V the accumulators hold
    unsigned updateRounds = 0;          // updateBoneMatrix calls so far
};
