#ifndef DEMOPLAY_ENGINE_SCENE3D_H
#define DEMOPLAY_ENGINE_SCENE3D_H

#include "assets/Loader.h"
#include "core/String.h"

#include <vector>

template <class T> class ObjectLinkedList;
template <class T> class ObjectArrayList;
class ObjectInstance;
class LightObject;
class Mesh;
class LwsLoader;
class SceneNode;
class InstanceRef;
class SceneNodeRef;
class SGI;
class BandRenderer;
class DataFolder;
class TriangleBatch;

// Scene3d: one loaded scene. Its nodes as the scene file built them, its camera
// and lights, its animation range and clock, its clear colour and viewport, and
// its own pixel and depth buffers. After loading it resolves the parent links
// between nodes to node positions and prepares the bones; every frame (run) it
// evaluates the motions, propagates scale and matrices from parents to children
// (breadth-first once, then replayed from cached pairs), places the camera and
// lights, draws every selected node and advances the clocks. A wrap of the clock
// counts one turn. The shared texture and mesh registries are borrowed.
class Scene3d {
public:
    // data: the folder the scene's objects and their textures are loaded from
    Scene3d(ObjectLinkedList<SGI>* textures, ObjectLinkedList<SGI>* textures2, ObjectLinkedList<SGI>* textures3,
            ObjectLinkedList<Mesh>* meshes, bool softwareRendering, const DataFolder& data);
    ~Scene3d(); // nodes, lists, parser, buffers

    // Assembly
    void lwsLoad(String& path);                                                  // parse, camera, range, parents, bones
    void lwsLoad(const char* path);                                              // the same
    ObjectInstance* getFirstCamera();                                            // "(unnamed)" node, else first camera
    SceneNode* getSceneNode(String& name);                                       // first node of that name, or null
    void correctParentName();                                                    // parent links to node positions
    void fixBones();                                                             // createBones() on every node
    void resizeTreeSort();                                                       // work arrays, candidates, drop pairs
    int getNumberOfLights();                                                     // rebuilds lights; headlight rule
    void disableLights();                                                        // getNumberOfLights with a camera
    void forceResetScene();                                                      // clock and motions back to 0
    void setTransparent(String& node, String& instance, bool flag);              // one instance of one node
    void setBackGroundColour(unsigned char r, unsigned char g, unsigned char b); // clear colour
    void setClearBackBufferWithColour(bool clear);                               // fill pixels every frame
    void setViewPort(int x, int y, int width, int height);                       // frame size (before the first frame)
    void setRenderer(BandRenderer* renderer); // fills on its threads; null: one thread
    int getSceneTurnCounter();                // clock wraps so far

    // Frame
    void run(float step);                                                // one frame of step animation frames
    void clearScreenBuffer();                                            // background (if enabled), depth 40
    void treeSortParentObject(int mode);                                 // 1: scale, 0: world matrices
    bool parentMulListInit(int mode);                                    // replay cached pairs; false: none
    void calculateParent(SceneNode* parent, SceneNode* child);           // child root world *= parent's
    void calculateParent(ObjectInstance* parent, ObjectInstance* child); // child world *= parent world

    // Read-outs for the driver
    unsigned int* getFrameBuffer(); // null before the first frame
    int getViewportWidth();         // 0 before setViewPort
    int getViewportHeight();
    bool hasCamera();               // false: the clock never moves
    float getTime();                // scene clock, frames
    float getNumberOfSceneFrames(); // |first| + |last|

    // The depth every frame starts from; nothing at or beyond it can show.
    static constexpr float CLEAR_DEPTH = 40.0f;

    float numberOfSceneFrames; // clock wraps at this - 1
    float firstFrame;          // preview range of the file
    float lastFrame;
    ObjectLinkedList<SGI>* textures; // borrowed registries
    ObjectLinkedList<SGI>* textures2;
    ObjectLinkedList<SGI>* textures3;
    ObjectArrayList<SceneNode>* sceneNodes;                       // owned, file order, by node name
    ObjectLinkedList<LightObject>* lights;                        // owned wrappers of lights in use
    ObjectArrayList<SceneNode>* visibleNodes;                     // slots borrow nodes, never own them
    ObjectArrayList<SceneNodeRef>* candidateNodes;                // owned wrappers
    LwsLoader* lwsLoader;                                         // owned scene parser
    ObjectInstance* camera;                                       // the camera in use, or null
    int treeNodeCount;                                            // nodes the tree walk covers
    bool viewportSet;                                             // setViewPort was called
    float time;                                                   // scene clock, frames
    bool clearBackBuffer;                                         // fill pixels every frame
    ObjectLinkedList<Mesh>* meshes;                               // borrowed mesh registry
    String cameraName;                                            // node holding the preferred camera
    int viewportWidth, viewportHeight, viewportX, viewportY;      // frame size and origin
    unsigned char backgroundRed, backgroundGreen, backgroundBlue; // clear colour
    float ambientRed, ambientGreen, ambientBlue;                  // ambient light, as the file gave it
    int turnCounter;                                              // clock wraps, never reset
    bool softwareRendering;                                       // draw into own buffers
    unsigned int* frameBuffer;                                    // malloc'd, width x (height + 2)
    float* depthBuffer;                                           // malloc'd, the same
    int candidateCount;                                           // entries of candidateNodes
    ObjectArrayList<InstanceRef>* transformPairs;                 // parent, child, ... (mode 0)
    ObjectArrayList<InstanceRef>* scalePairs;                     // the same pairs (mode 1)
    int transformPairEntries;                                     // entries in use, 2 per pair
    int scalePairEntries;
    int bufferWidth, bufferHeight; // size the buffers were made with

private:
    Scene3d(const Scene3d&) = delete;
    Scene3d& operator=(const Scene3d&) = delete;

    int nodeCount();                                                         // slots of sceneNodes
    SceneNode* nodeAt(int index);                                            // 0-based, null when empty
    ObjectInstance* rootAt(int index);                                       // root of node index, or null
    int rootParentIndex(int index);                                          // 1-based scene parent, -1: root
    bool prepareRenderTargets();                                             // buffers and the frame's batch
    int selectNodes(SceneNode*** selection);                                 // nodes handled this frame
    void applyPair(int mode, ObjectInstance* parent, ObjectInstance* child); // one scale or matrix product
    void buildPairs(int mode);                                               // breadth-first walk, applying
    void deletePairs();                                                      // wrappers only
    void emptyVisibleNodes();                                                // slots emptied, nodes kept
    void advanceClock(float step);                                           // time, wrap, turnCounter
    bool hangsBelowCamera(int index);                                        // node's root chain meets camera
    void fillFrame(bool canDraw);                                            // the frame's fill ends
    unsigned int backgroundColour() const;                                   // 0x00RRGGBB

    SceneNode** selectionScratch; // malloc'd, reused every frame
    int selectionCapacity;
    std::vector<signed char> cameraChainState; // per node, this frame's lights
    std::vector<int> cameraChainPath;          // nodes of the walk in progress
    TriangleBatch* batch;                      // owned: the frame's triangles
    BandRenderer* renderer;                    // borrowed, or ownRenderer
    BandRenderer* ownRenderer;                 // owned, one thread
};

#endif
