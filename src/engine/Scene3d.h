#pragma once

#include "core/ListsForward.h"
#include "core/DataFolder.h"
#include "core/String.h"

#include <cstdlib>
#include <memory>
#include <vector>

class ObjectInstance;
class Mesh;
class SceneNode;
class SGI;
class BandRenderer;
class FileLookup;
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
    // data: the folder the scene's objects and their textures are loaded from; files (borrowed) finds them
    Scene3d(ObjectLinkedList<SGI>* textures, ObjectLinkedList<SGI>* textures2, ObjectLinkedList<Mesh>* meshes,
            bool softwareRendering, const DataFolder& data, FileLookup* files);
    ~Scene3d(); // nodes, buffers

    // Assembly
    void lwsLoad(const String& path);                               // parse, range, then finishAssembly
    void lwsLoad(const char* path);                                 // the same
    void setCompanionWriting(bool enabled);                         // false: loading never writes a ".ch" file
    void finishAssembly();                                          // camera, tree, parent links, bones
    ObjectInstance* getFirstCamera();                               // "(unnamed)" node, else first camera
    SceneNode* getSceneNode(const String& name);                    // first node of that name, or null
    void correctParentName();                                       // parent links to node positions
    void fixBones();                                                // createBones() on every node
    void resizeTreeSort();                                          // candidates, volume, drop pairs
    int getNumberOfLights();                                        // rebuilds lights; headlight rule
    void disableLights();                                           // getNumberOfLights with a camera
    void forceResetScene();                                         // clock and motions back to 0
    void setTransparent(String& node, String& instance, bool flag); // one instance of one node
    void setBackGroundColour(unsigned char r, unsigned char g, unsigned char b); // clear colour
    void setClearBackBufferWithColour(bool clear);                               // fill pixels every frame
    void setViewPort(int x, int y, int width, int height);                       // frame size (before the first frame)
    void setPreviewRange(float first, float last); // clock range, as the file's preview range sets it
    void setRenderer(BandRenderer* renderer);      // fills on its threads; null: one thread
    int getSceneTurnCounter();                     // clock wraps so far

    // Frame
    void run(float step);                                                // one frame of step animation frames
    void clearScreenBuffer();                                            // background (if enabled), depth 40
    void treeSortParentObject(int mode);                                 // 1: scale, 0: world matrices
    bool parentMulListInit(int mode);                                    // replay cached pairs; false: none
    void calculateParent(SceneNode* parent, SceneNode* child);           // child root world *= parent's
    void calculateParent(ObjectInstance* parent, ObjectInstance* child); // child world *= parent world

    // Read-outs
    ObjectArrayList<SceneNode>* getSceneNodes(); // owned, file order, by node name
    ObjectInstance* getCamera();                 // the camera in use, or null
    const std::vector<ObjectInstance*>& getLights() const {
        return lights;
    } // the lights in use, as the last rebuild left them
    const std::vector<SceneNode*>& getCandidates() const {
        return candidateNodes;
    } // nodes a visibility volume starts from
    const std::vector<ObjectInstance*>& getTransformPairs() const {
        return transformPairs;
    } // parent, child, ...; empty until the first pass
    const std::vector<ObjectInstance*>& getScalePairs() const {
        return scalePairs;
    }                                                             // the same pairs for the scale pass
    bool sceneFileRead() const { return fileRead; }               // the scene file (or its companion) was read
    bool sceneHeaderFound() const { return headerFound; }         // its text held the "LWSC" header
    void getAmbient(float* red, float* green, float* blue) const; // ambient light, as the file gave it
    unsigned int* getFrameBuffer();                               // null before the first frame
    float* getDepthBuffer();                                      // the same
    int getBufferWidth() const { return bufferWidth; }            // size the buffers were made with
    int getBufferHeight() const { return bufferHeight; }
    int getViewportWidth(); // 0 before setViewPort
    int getViewportHeight();
    bool hasCamera();                                                     // false: the clock never moves
    bool getClearBackBufferWithColour() const { return clearBackBuffer; } // pixels are filled every frame
    float getTime();                                                      // scene clock, frames
    float getFirstFrame() const { return firstFrame; }                    // preview range of the file
    float getLastFrame() const { return lastFrame; }
    float getNumberOfSceneFrames(); // |first| + |last|

    // The depth every frame starts from; nothing at or beyond it can show.
    static constexpr float CLEAR_DEPTH = 40.0f;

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
    void deletePairs();                                                      // both lists emptied, unbuilt
    void advanceClock(float step);                                           // time, wrap, turnCounter
    bool hangsBelowCamera(int index);                                        // node's root chain meets camera
    void fillFrame(bool canDraw);                                            // the frame's fill ends
    unsigned int backgroundColour() const;                                   // 0x00RRGGBB

    struct FreeDeleter {
        void operator()(void* block) const { free(block); }
    };

    float numberOfSceneFrames; // clock wraps at this - 1
    float firstFrame;          // preview range of the file
    float lastFrame;
    ObjectLinkedList<SGI>* textures; // borrowed registries
    ObjectLinkedList<SGI>* textures2;
    ObjectLinkedList<Mesh>* meshes;
    DataFolder data;                                              // where the scene's files are
    FileLookup* files;                                            // borrowed; finds them
    std::unique_ptr<ObjectArrayList<SceneNode>> sceneNodes;       // file order, by node name
    std::vector<ObjectInstance*> lights;                          // lights in use (roots of their nodes)
    std::vector<SceneNode*> candidateNodes;                       // nodes without an "insidebox" instance
    std::vector<SceneNode*> visibleNodes;                         // the visibility volume's selection
    SceneNode* visibilityVolume;                                  // first node named "pyramid", or null
    ObjectInstance* camera;                                       // the camera in use, or null
    bool companionWriting;                                        // loading may write the ".ch" file
    bool fileRead, headerFound;                                   // what loading found
    bool viewportSet;                                             // setViewPort was called
    float time;                                                   // scene clock, frames
    bool clearBackBuffer;                                         // fill pixels every frame
    String cameraName;                                            // node holding the preferred camera
    int viewportWidth, viewportHeight, viewportX, viewportY;      // frame size and origin
    unsigned char backgroundRed, backgroundGreen, backgroundBlue; // clear colour
    float ambientRed, ambientGreen, ambientBlue;                  // ambient light, as the file gave it
    int turnCounter;                                              // clock wraps, never reset
    bool softwareRendering;                                       // draw into own buffers
    std::unique_ptr<unsigned int[], FreeDeleter> frameBuffer;     // width x (height + 2)
    std::unique_ptr<float[], FreeDeleter> depthBuffer;            // the same
    bool transformPairsBuilt, scalePairsBuilt;                    // the pair lists are made
    std::vector<ObjectInstance*> transformPairs;                  // parent, child, ... (mode 0)
    std::vector<ObjectInstance*> scalePairs;                      // the same pairs (mode 1)
    int bufferWidth, bufferHeight;                                // size the buffers were made with
    std::vector<SceneNode*> selection;                            // this frame's nodes, reused
    std::vector<signed char> cameraChainState;                    // per node, this frame's lights
    std::vector<int> cameraChainPath;                             // nodes of the walk in progress
    std::unique_ptr<TriangleBatch> batch;                         // the frame's triangles
    BandRenderer* renderer;                                       // borrowed, or ownRenderer
    std::unique_ptr<BandRenderer> ownRenderer;                    // one thread
};
