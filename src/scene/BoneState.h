#pragma once

#include <vector>

class Mesh;
class ObjectInstance;

// BoneChain: the bones of a bone's chain, nearest first: the bone, then each
// one's next bone up (BoneState::boneChainNext).
struct BoneChain {
    ObjectInstance* bone = nullptr;          // null: no chain made
    ObjectInstance* operator[](int k) const; // k < boneChainLength
};

// BoneState: what a bone carries beyond any other instance: the rest pose the
// scene file gives it, the object whose mesh it deforms, its chain of bones of
// that mesh, its rest transform and the weight it has on every vertex. Only
// bones have one; a scene may hold hundreds of thousands of other instances.
class BoneState {
public:
    Mesh* boneMesh = nullptr;                                    // owner's mesh once prepared
    float restX = 0.0f, restY = 0.0f, restZ = 0.0f;              // rest position
    float restHeading = 0.0f, restPitch = 0.0f, restBank = 0.0f; // rest direction, degrees
    float restLength = 0.0f;                                     // along the bone's own z axis
    int falloffType = 0;                                         // 0: 1/d^4, 1: 1/d^8, 2+: 1/d^16
    ObjectInstance* boneOwner = nullptr;                         // object whose mesh it deforms

    BoneChain boneChain;                     // the bone, then ancestor
    int boneChainLength = 0;                 // bones of the same mesh, nearest first
    ObjectInstance* boneChainNext = nullptr; // next bone up of that mesh, or null
    bool boneChainLoops = false;             // the walk up met a loop
    bool missingChainNode = false;           // the last walk met an index naming nothing

    bool restChainKept = false;                   // restChainWorld holds the rest transform as made
    float restChainWorld[4][4];                   // valid while restChainKept
    int restChainLength = 0;                      // its chain's length
    int restChainStamp = 0;                       // boneMesh->bonesPrepared then
    int boneChainStamp = 0;                       // the same for next and length
    int boneMeshStamp = 0;                        // the same when it took boneMesh
    const ObjectInstance* boneUpdateBy = nullptr; // object whose updateBoneMatrix
    unsigned boneUpdateRound = 0;                 // last set worldMatrix, and when

    bool prepared = false;                                    // rest pose prepared (once)
    std::vector<float> restVertexX, restVertexY, restVertexZ; // owner's vertices at preparation
    bool weighted = false;                                    // the mesh had a weight map: the two arrays below exist
    std::vector<float> rawWeights;                            // per vertex, unnormalised
    std::vector<float> weights;                               // per vertex, normalised over the object's bones
    float boneBase[3] = {0.0f, 0.0f, 0.0f};                   // rest base point, object space
    float boneTip[3] = {0.0f, 0.0f, 0.0f};                    // rest tip point
    float inverseRest[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f},
                               {0.0f, 1.0f, 0.0f, 0.0f},
                               {0.0f, 0.0f, 1.0f, 0.0f},
                               {0.0f, 0.0f, 0.0f, 1.0f}}; // inverse rest transform
};
