#ifndef DEMOPLAY_SCENE_OBJECTINSTANCE_H
#define DEMOPLAY_SCENE_OBJECTINSTANCE_H

#include "core/String.h"
#include "scene/Collision.h"

#include <vector>

template <class T> class ObjectLinkedList;
template <class T> class ObjectArrayList;
class Bone3dMatrix;
class CollisionObject;
class FloatArrayList;
class LightObject;
class Mesh;
class SceneNode;
class InstanceRef;
class PointListObject;
class SGI;
class Motion;
class TriangleBatch;

// ObjectInstance: one animated item of a scene node: an object (with a mesh or a
// null object), a light, a camera or a bone. It owns its motions and turns the
// current motion's channel values into matrices every frame: the local transform
// (pivot, rotation, position, scale) into worldMatrix, cross-node chains into
// chainMatrix, and the instance-to-camera (or the camera's world-to-camera)
// transform into viewMatrix. Matrices are float[4][4], row vectors, translation
// in row 3, A*B applies A first; angles are degrees.
class ObjectInstance {
public:
    enum Kind {
        KIND_OBJECT = 1, // object, with or without mesh
        KIND_LIGHT = 2,
        KIND_CAMERA = 3,
        KIND_BONE = 4
    };

    // owner is the node
    ObjectInstance(int kind, ObjectLinkedList<SGI>* textures, ObjectLinkedList<Mesh>* meshes,
                   ObjectArrayList<SceneNode>* sceneNodes, ObjectArrayList<ObjectInstance>* siblings,
                   bool hasDefaultMotion, SceneNode* owner);
    ~ObjectInstance(); // clear(); never deletes the mesh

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
    void startMotion();                     // motion into the node set
    void composeWorldMatrix();              // local matrix into worldMatrix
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

    // Chain pieces
    void startMotionForInstance();                        // motion into the chain set
    void startMotionForCamera();                          // inverse pieces into the chain set
    void composeChainMatrix();                            // chainMatrix = pivot*Z*X*Y*position
    void composeCameraChainMatrix();                      // chainMatrix = T(-p)*Y'*X'*Z'
    void calculateParentInstance(ObjectInstance* parent); // chain = chain * parent chain
    void calculateParentCamera(ObjectInstance* parent);   // chain = parent chain * chain

    // Drawing (ObjectInstanceDraw.cpp)
    void draw3dAcc(TriangleBatch& batch);                                    // a render mesh
    void draw(TriangleBatch& batch);                                         // mesh's screen triangles into batch
    int checkObjectVisible(int n, ObjectArrayList<SceneNode>* visibleNodes); // 0: no sight records
    bool prepareTextureLookup();                                             // textureLookup from the registry

    // Bones, load time (ObjectInstanceBones.cpp)
    void prepareBoneRestPose();                                              // rest transform, inverse, weights
    void createBoneSkinInfo();                                               // normalise weights, skin matrices
    void makeReserveTreeListBone();                                          // boneChain of a bone
    void addBone(ObjectInstance* bone);                                      // append to bones by name
    void preCalcBone(bool rest);                                             // rest chain or animated chain
    void preCalcBoneScene();                                                 // rest chain through sceneNodes
    void preCalcBone();                                                      // rest chain through siblings
    void initMatrixForPreCalcBones();                                        // rest pose into the node set
    void calculateBoneParent(ObjectInstance* parent, ObjectInstance* child); // child world *= parent world
    void createBoneInverseMatrixForPreCalc();                                // inverseRest, boneBase, boneTip
    void boneCalcWithBoneWeight(Mesh* mesh, String layer, FloatArrayList* x, FloatArrayList* y,
                                FloatArrayList* z); // raw weights
    void normaliseBoneWeights();                    // weights sum to 1 per vertex
    void initBones();                               // boneMatrices and flat skin arrays

    // Bones, per frame
    void reserveTreeBone();  // animated boneChain into worldMatrix
    void updateBoneMatrix(); // skinning matrices of the object
    void handleBones();      // blend rest vertices into boneX/Y/Z

    // Matrices. Only what lasts from one call to the next is kept here: a scene may
    // hold hundreds of thousands of instances, and the temporaries of the products
    // (the pivot angles' elementary rotations, the light chain's product) are locals.
    float chainZ[4][4], chainY[4][4], chainX[4][4]; // chain set: bank, heading, pitch
    float chainPivot[4][4], chainPosition[4][4];    // T(-pivot), T(position)
    float chainMatrix[4][4];                        // result of a cross-node chain
    float viewMatrix[4][4];                         // instance (or world) to camera
    float worldMatrix[4][4];                        // local, then world transform
    float pivotRotation[4][4];                      // node set: Z * X * Y of the pivot angles, built once
    float rotationZ[4][4], rotationY[4][4], rotationX[4][4];
    float pivotMatrix[4][4], positionMatrix[4][4];
    float inverseRest[4][4]; // bone: inverse rest transform

    // Item state
    ObjectLinkedList<InstanceRef>* bones;      // objects: bones by name (owned)
    ObjectInstance* camera;                    // camera of the last addCamera
    bool nullObject;                           // no mesh attached
    bool pivotRotationPending;                 // pivot rotation not built yet
    float heading, pitch, bank;                // degrees, channel + base
    float positionX, positionY, positionZ;     // channel + base
    float scaleX, scaleY, scaleZ;              // including the parents' scale
    float ownScaleX, ownScaleY, ownScaleZ;     // own scale channels
    float baseX, baseY, baseZ;                 // added to the position channels
    float baseHeading, basePitch, baseBank;    // added to the angle channels
    bool hasDefaultMotion;                     // built with a "default" motion
    ObjectLinkedList<SGI>* textures;           // borrowed
    ObjectLinkedList<Motion>* motions;         // objects, bones: owned; else null
    Motion* motion;                            // current motion
    Motion* firstMotion;                       // first motion added
    String name;                               // instance name
    bool positionOnly;                         // inherit the parent's position only
    bool transparent;                          // draw with the blending mapper
    int kind;                                  // a Kind code
    Mesh* mesh;                                // shared through the registry
    bool visible;                              // drawn by the node
    ObjectArrayList<SceneNode>* sceneNodes;    // the scene's nodes (borrowed)
    ObjectArrayList<ObjectInstance>* siblings; // the node's instances (borrowed)

    // Bone state (kind 4)
    Mesh* boneMesh;                         // owner's mesh once prepared
    float restX, restY, restZ;              // rest position
    float restHeading, restPitch, restBank; // rest direction, degrees
    float restLength;                       // along the bone's own z axis
    // The bones of a bone's chain, nearest first: the bone, then each one's boneChainNext.
    struct BoneChain {
        ObjectInstance* bone;                    // null: no chain made
        ObjectInstance* operator[](int k) const; // k < boneChainLength
    };
    BoneChain boneChain;                           // the bone, then ancestor
    int boneChainLength;                           // bones of the same mesh, nearest first
    ObjectInstance* boneChainNext;                 // next bone up of that mesh, or null
    bool boneChainLoops;                           // the walk up met a loop
    float (*restChainWorld)[4];                    // new[]: rest transform as made
    int restChainLength;                           // its chain's length; 0: none
    int restChainStamp;                            // boneMesh->bonesPrepared then
    int boneChainStamp;                            // the same for next and length
    int boneMeshStamp;                             // the same when it took boneMesh
    const ObjectInstance* boneUpdateBy;            // object whose updateBoneMatrix
    unsigned boneUpdateRound;                      // last set worldMatrix, and when
    int falloffType;                               // 0: 1/d^4, 1: 1/d^8, 2+: 1/d^16
    ObjectInstance* boneOwner;                     // object whose mesh it deforms
    ObjectLinkedList<FloatArrayList>* restVertexX; // owner's vertices at preparation
    ObjectLinkedList<FloatArrayList>* restVertexY;
    ObjectLinkedList<FloatArrayList>* restVertexZ;
    ObjectLinkedList<FloatArrayList>* rawWeights;  // per vertex, unnormalised
    ObjectLinkedList<FloatArrayList>* weights;     // per vertex, normalised
    ObjectLinkedList<PointListObject>* pointLists; // per vertex, its index
    float boneBase[3];                             // rest base point, object space
    float boneTip[3];                              // rest tip point

    // Skinning state of an object with bones
    ObjectArrayList<Bone3dMatrix>* boneMatrices; // one per bone; null: no skinning
    int skinBoneCount;                           // entries of the flat arrays below
    ObjectInstance** skinBones;                  // new[]: bones in bones order
    Bone3dMatrix** skinMatrices;                 // new[]: boneMatrices, flat
    const float** skinWeights;                   // new[]: each bone's weights or null
    float* skinSums;                             // new[]: 4 x V blend accumulators
    int skinVertexCount;                         // V the accumulators hold

    ObjectLinkedList<Mesh>* meshes;  // mesh registry (borrowed)
    unsigned boneUpdateRounds;       // updateBoneMatrix calls so far
    SceneNode* owner;                // the owning node
    std::vector<SGI*> textureLookup; // registry by position, for drawing

    // Collision records (none in the player) and helpers
    ObjectArrayList<CollisionObject>* sightObjects;     // sight volumes (view test)
    ObjectArrayList<CollisionObject>* collisionTargets; // records naming this; null: none
    Collision collision;

private:
    ObjectInstance(const ObjectInstance&) = delete;
    ObjectInstance& operator=(const ObjectInstance&) = delete;

    void evaluateMotion(bool unitScale); // channels into angles, position
    void buildPivotRotation(float outZ[4][4], float outY[4][4], float outX[4][4], float out[4][4]);
    ObjectInstance* sceneParentRoot(ObjectArrayList<SceneNode>* nodes, bool* missingNode); // node root above
    int collectSceneChain(ObjectArrayList<SceneNode>* nodes);               // fills chainBuffer; -1: missing
    bool growChainBuffer(int needed);                                       // capacity for needed elements
    bool chainContains(ObjectInstance* element, int count);                 // cycle guard
    ObjectInstance* boneWalkParent(ObjectInstance* element, bool* missing); // one step of the bone walk
    bool sameMeshBone(const ObjectInstance* element) const;                 // joins this bone's chain
    int collectBoneChain(std::vector<ObjectInstance*>* out, bool* loops);   // bone chain walk
    int boneWalkSteps();                                                    // longest possible bone walk
    void keepRestChainWorld(int length);                                    // restChainWorld = worldMatrix
    bool collectUncachedChain(bool rest, std::vector<ObjectInstance*>* pending, ObjectInstance** reached,
                              bool* missing);                                // bones up to a kept chain
    void updateBoneChainWorld(const ObjectInstance* object, unsigned round); // boneChain into worldMatrix
    void resetNormalisedWeights();                                           // weights sized like rawWeights
    void deleteBoneData();                                                   // bone and skinning arrays

    ObjectInstance** chainBuffer; // new[]: reused chain storage
    int chainCapacity;            // elements chainBuffer can hold
    bool missingChainNode;        // last bone walk met a bad index
};

#endif
