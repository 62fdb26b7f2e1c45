#pragma once

#include "core/ListsForward.h"
#include "core/String.h"

class DataFolder;
class FileLookup;
class ObjectInstance;
class Mesh;
class SGI;
class TriangleBatch;

// SceneNode: a scene node, a named group of instances (the instances of one object
// file with its bones, or one light, or one camera). It owns its instances,
// resolves the parent links between them, multiplies their matrices down the
// parent tree each frame (breadth-first, replayed from cached pair lists), hands
// them the camera, draws them and advances their clocks. Parent indexes are
// 1-based positions in the instance list, -1 for none.
class SceneNode {
public:
    SceneNode(ObjectLinkedList<SGI>* textures, ObjectLinkedList<SGI>* textures2, ObjectLinkedList<Mesh>* meshes,
              ObjectArrayList<SceneNode>* sceneNodes);
    ~SceneNode(); // deletes the instances

    // Building (scene parser)
    // kind 1; a mesh not in the registry yet is loaded from path (found by files), its textures named against data
    ObjectInstance* addLwoObject(const String& path, bool nullObject, SceneNode* owner, const DataFolder& data,
                                 FileLookup* files);
    ObjectInstance* addLightObject(const String& name, ObjectInstance* instance);  // takes it
    ObjectInstance* addBoneObject(const String& name, ObjectInstance* instance);   // takes it
    ObjectInstance* addCameraObject(const String& name, ObjectInstance* instance); // takes it
    void setRoot(ObjectInstance* instance);                                        // the first instance by default
    ObjectInstance* findInstance(const String& name);                              // null when unknown
    void setTransparent(String name, bool flag);                                   // one instance by name
    void resizeTree();                                                             // drops work arrays, pair lists
    void correctParentName();                                                      // node-level parents, bone rest
    void createBones();                                                            // skin info, bone chains
    void setMotion3d(String name);                                                 // every instance switches
    void forceResetTimeForMotion(float t); // restart every motion; node clock = t

    // Per frame (scene frame order)
    void startMotion();                                                         // motions, then scale pass
    void composeLocalMatrices();                                                // local matrices
    void treeSortParentObject(int mode);                                        // 1: scale, 0: matrices
    void addCamera(ObjectInstance* camera);                                     // view matrices
    void draw3dAcc(TriangleBatch& batch);                                       // visible instances
    void increaseTime(float step, float firstFrame, float numberOfSceneFrames); // clocks, wrapping
    void reserveTree();                                                         // objects' world via chains

    // Parent products: child world matrix C against parent world matrix P
    void calculateParent(ObjectInstance* parent, ObjectInstance* child);                 // C = C * P
    void calculateParentWithPositionOnly(ObjectInstance* parent, ObjectInstance* child); // position only
    void calculateParentCamera(ObjectInstance* parent, ObjectInstance* child);           // C = C * inverse(P)

    float time;                                 // node clock, frames
    ObjectInstance* root;                       // first instance
    ObjectLinkedList<SGI>* textures;            // borrowed
    ObjectLinkedList<SGI>* textures2;           // borrowed
    ObjectArrayList<ObjectInstance>* instances; // owned, insertion order
    ObjectArrayList<SceneNode>* sceneNodes;     // the scene's nodes (borrowed)
    ObjectLinkedList<Mesh>* meshes;             // mesh registry (borrowed)
    ObjectInstance** transformPairs;            // new[]: parent, child, ... (mode 0)
    int transformPairEntries;                   // -1: not built; else 2 per pair
    ObjectInstance** scalePairs;                // the same for the scale pass
    int scalePairEntries;
    bool cameraParentSeen;       // a child follows a camera
    bool positionOnlyParentSeen; // a child inherits position only

private:
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    ObjectInstance* appendInstance(ObjectInstance* instance, String name);   // list, root, tree
    int instanceCount();                                                     // slots of the instance list
    ObjectInstance* instanceAt(int index);                                   // 0-based, null when empty
    void applyPair(int mode, ObjectInstance* parent, ObjectInstance* child); // one scale or matrix product
    void replayPairs(int mode);                                              // cached pairs in order
    void buildPairs(int mode);                                               // breadth-first, applying
    void deletePairs();
};
