#pragma once

#include "core/ListsForward.h"
#include "core/String.h"
#include "scene/BoneState.h"
#include "scene/SkinState.h"

#include <memory>
#include <vector>

class FloatArrayList;
class Mesh;
class SceneNode;
class SGI;
class Motion;
class TriangleBatch;

// ObjectInstance: one animated item of a scene node: an object (with a mesh or a
// null object), a light, a camera or a bone. It owns its motions and turns the
// current motion's channel values into matrices every frame: the local transform
// (pivot, rotation, position, scale) into worldMatrix, cross-node chains into
// chainMatrix, and the instance-to-camera (or the camera's world-to-camera)
// transform into viewMatrix. Matrices are float[4][4], row vectors, translation
// in row 3, A*B applies A first; angles are degrees. What only bones or skinned
// objects need lives in their BoneState or SkinState, made for them alone.
class ObjectInstance {
public:
    enum Kind {
        KIND_OBJECT = 1, // object, with or without mesh
        KIND_LIGHT = 2,
        KIND_CAMERA = 3,
        KIND_BONE = 4
    };

    // owner is the node; a bone gets its bone state here
    ObjectInstance(int kind, ObjectArrayList<SceneNode>* sceneNodes, ObjectArrayList<ObjectInstance>* siblings,
                   bool hasDefaultMotion, SceneNode* owner);
    ~ObjectInstance(); // never deletes the mesh

    void reset(); // every field to its initial value
    void clear(); // deletes everything owned

    // Content
    void lwoLoad(Mesh* mesh);        // attach a shared mesh
    void setNullObject();            // no mesh
    void setNullObject(String name); // no mesh, and the name

    // Motions. Every motion has one owner: the motion list (objects, bones) or, for
    // lights and cameras, which have no list, the instance itself.
    Motion* addMotion3d(Motion* motion, String name); // the motion kept; null when
                                                      // the name existed (motion deleted)
    void setMotion(Motion* motion);                   // current motion, owned; lights, cameras
    Motion* getMotion3d(String name);                 // null when unknown
    void setMotion3d(String name);                    // switch and restart; unknown: nothing
    void resetAllMotion3d();                          // restart every motion
    void increaseTime(float step, float firstFrame, float numberOfSceneFrames); // advance; no motion: nothing

    // Per frame, node pass
    void startMotion();                     // motion into the local pose
    void composeWorldMatrix();              // local pose into worldMatrix
    void addCamera(ObjectInstance* camera); // viewMatrix = scaled world * camera

    // Per frame, cross-node chains (nodes: the scene's node list, parent indexes 1-based)
    void reserveTreeInstance(ObjectArrayList<SceneNode>* nodes); // chainMatrix of an object
    void reserveTreeCamera(ObjectArrayList<SceneNode>* nodes);   // camera chain into viewMatrix
    void setCameraPosition(ObjectArrayList<SceneNode>* nodes);   // = reserveTreeCamera
    void setLightPosition(ObjectInstance* camera);               // viewMatrix = world * camera
    bool setVisiblyParentCameraLight(ObjectInstance* camera, ObjectArrayList<SceneNode>* nodes); // camera on chain
    float getCalculatedPositionX(); // translation of worldMatrix
    float getCalculatedPositionY();
    float getCalculatedPositionZ();
    float getCalculatedPositionXPreCalc(); // translation of chainMatrix
    float getCalculatedPositionYPreCalc();
    float getCalculatedPositionZPreCalc();
    void calculateParentInstance(ObjectInstance* parent); // chain = chain * parent chain
    void calculateParentCamera(ObjectInstance* parent);   // chain = parent chain * chain

    // Drawing (ObjectInstanceDraw.cpp)
    void draw3dAcc(TriangleBatch& batch);                                 // a render mesh
    void draw(TriangleBatch& batch);                                      // mesh's screen triangles into batch
    int checkObjectVisible(int n, std::vector<SceneNode*>* visibleNodes); // 0: no sight records
    bool prepareTextureLookup();                                          // textureLookup from the registry

    // Bones, load time (ObjectInstanceBones.cpp)
    void prepareBoneRestPose();                                              // rest transform, inverse, weights
    void createBoneSkinInfo();                                               // normalise weights, skin matrices
    void makeReserveTreeListBone();                                          // boneChain of a bone
    void addBone(ObjectInstance* bone);                                      // append to the object's bones
    void preCalcBone(bool rest);                                             // rest chain or animated chain
    void preCalcBoneScene();                                                 // rest chain through sceneNodes
    void preCalcBone();                                                      // rest chain through siblings
    void initMatrixForPreCalcBones();                                        // rest pose into the local pose
    void calculateBoneParent(ObjectInstance* parent, ObjectInstance* child); // child world *= parent world
    void createBoneInverseMatrixForPreCalc();                                // inverseRest, boneBase, boneTip
    void boneCalcWithBoneWeight(Mesh* mesh);                                 // raw weights from the rest vertices
    void normaliseBoneWeights();                                             // weights sum to 1 per vertex
    void initBones();                                                        // skinning matrices and flat skin arrays
    bool isSkinned() const;                                                  // has skinning matrices

    // Bones, per frame
    void reserveTreeBone();  // animated boneChain into worldMatrix
    void updateBoneMatrix(); // skinning matrices of the object
    void handleBones();      // blend rest vertices into boneX/Y/Z

    // Matrices. Only what lasts from one pass to the next is kept here: a scene may
    // hold hundreds of thousands of instances, and the pieces of the products (the
    // elementary rotations, pivot and position, the chain pieces) are locals.
    float chainMatrix[4][4]; // result of a cross-node chain
    float viewMatrix[4][4];  // instance (or world) to camera
    float worldMatrix[4][4]; // local, then world transform

    // Item state
    bool nullObject;                                   // no mesh attached
    bool pivotRotationPending;                         // pivot rotation not built yet
    bool positionOnly;                                 // inherit the parent's position only
    bool transparent;                                  // draw with the blending mapper
    bool visible;                                      // drawn by the node
    int kind;                                          // a Kind code
    float scaleX, scaleY, scaleZ;                      // including the parents' scale
    float ownScaleX, ownScaleY, ownScaleZ;             // own scale channels
    std::unique_ptr<ObjectLinkedList<Motion>> motions; // objects, bones: made by the first motion
    Motion* motion;                                    // current motion
    String name;                                       // instance name
    Mesh* mesh;                                        // shared through the registry
    ObjectArrayList<SceneNode>* sceneNodes;            // the scene's nodes (borrowed)
    ObjectArrayList<ObjectInstance>* siblings;         // the node's instances (borrowed)
    SceneNode* owner;                                  // the owning node
    std::unique_ptr<std::vector<SGI*>> textureLookup;  // registry by position, made by the first draw

    std::unique_ptr<BoneState> boneState; // bones only
    std::unique_ptr<SkinState> skin;      // objects with bones only

private:
    ObjectInstance(const ObjectInstance&) = delete;
    ObjectInstance& operator=(const ObjectInstance&) = delete;

    // The local transform's inputs, as the last motion evaluation (or a bone's rest
    // pose) gave them: composeWorldMatrix builds the pieces from it.
    struct LocalPose {
        bool rotated = false;                            // false: no rotation set yet
        float heading = 0.0f, pitch = 0.0f, bank = 0.0f; // degrees
        float pivot[3] = {0.0f, 0.0f, 0.0f};             // T(-pivot), as scaled
        float position[3] = {0.0f, 0.0f, 0.0f};          // T(position), as scaled
    };
    // The pieces of a chain element: elementary rotations, pivot and position.
    struct ChainPieces;

    bool keepsMotionList() const; // objects and bones
    struct MotionValues {
        float heading, pitch, bank; // degrees
        float x, y, z;              // position
    };
    MotionValues evaluateMotion(bool withScale); // channel values; withScale: also the scale
    void setPose(float h, float p, float b, float pivotX, float pivotY, float pivotZ, float x, float y, float z);
    void buildPivotRotation();                // pivotRotation from the motion's pivot angles
    void composeChainElement(bool forCamera); // motion into chainMatrix
    ObjectInstance* sceneParentRoot(ObjectArrayList<SceneNode>* nodes, bool* missingNode); // node root above
    int collectSceneChain(ObjectArrayList<SceneNode>* nodes);               // fills chainBuffer; -1: missing
    void growChainBuffer(int needed);                                       // capacity for needed elements
    bool chainContains(ObjectInstance* element, int count);                 // cycle guard
    ObjectInstance* boneWalkParent(ObjectInstance* element, bool* missing); // one step of the bone walk
    bool sameMeshBone(const ObjectInstance* element) const;                 // joins this bone's chain
    int collectBoneChain(std::vector<ObjectInstance*>* out, bool* loops);   // bone chain walk
    int boneWalkSteps();                                                    // longest possible bone walk
    void keepRestChainWorld(int length);                                    // restChainWorld = worldMatrix
    bool collectUncachedChain(bool rest, std::vector<ObjectInstance*>* pending, ObjectInstance** reached,
                              bool* missing);                                // bones up to a kept chain
    void updateBoneChainWorld(const ObjectInstance* object, unsigned round); // boneChain into worldMatrix

    LocalPose pose;                                 // inputs of the local transform
    std::unique_ptr<float[][4]> pivotRotation;      // Z * X * Y of the pivot angles; null: identity
    std::unique_ptr<Motion> ownMotion;              // lights, cameras: their one motion
    std::unique_ptr<ObjectInstance*[]> chainBuffer; // reused chain storage
    int chainCapacity;                              // elements chainBuffer can hold
};
