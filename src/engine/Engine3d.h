#pragma once

#include "assets/FileLookup.h"
#include "core/DataFolder.h"
#include "core/IntLinkedList.h"
#include "core/String.h"
#include "core/StringLinkedList.h"

template <class T> class ObjectLinkedList;
class Mesh;
class SceneNode;
class SGI;
class Scene3d;
class BandRenderer;

// Engine3d: the facade through which the player reaches everything 3D. It owns
// what all scenes share (meshes, texture lists with the default texture "NULL",
// the frame-buffer handle), a registry of scenes by name and the
// list of scenes shown by run. Every operation that names a scene looks it up by
// exact name and does nothing when the name is not registered.
class Engine3d {
public:
    explicit Engine3d(const DataFolder& data); // shared lists; scenes are loaded from data
    ~Engine3d(); // scenes first, then what they borrow

    void setRenderThreads(int threads);                                 // frames filled on that many threads
    void addSceneSoftware(String name, String file);                    // load and register (once per name)
    Scene3d* getScene(String name);                                     // registered scene or null
    void setScene(String name);                                         // the only shown scene
    void showScene(String name);                                        // restart and append to the shown list
    void run(float step);                                               // every shown scene, in order
    void setViewPort(String name, int x, int y, int width, int height); // frame size of the scene
    void setBackGroundColour(String name, unsigned char r, unsigned char g, unsigned char b); // clear colour
    void setClearBackBufferWithColour(String name, bool clear);                               // fill pixels each frame
    void setTransparent(String name, String node, String instance, bool transparent);         // one instance blends
    int getSceneTurnCounter(String name); // clock wraps; -1 unknown scene

    // file as a path (read as the demo's files name files), else data/Scene/file.lws
    static String scenePath(const String& file, const DataFolder& data);
    void setCacheReading(bool preferCaches); // false: every cache read anew; before loading
    // Why the scene loaded from name's file cannot play, or null when it can: its file
    // (or the companion the loader prefers) is missing, unreadable, or has no "LWSC" header.
    static const char* sceneFileProblem(const String& name, Scene3d* scene, const DataFolder& data, FileLookup* files);
    const DataFolder& dataFolder() const;
    FileLookup* fileLookup(); // the one every load of this engine uses

    ObjectLinkedList<Mesh>* lwoList;      // owned meshes shared by all scenes
    ObjectLinkedList<SGI>* textureList;   // owned, starts with "NULL"
    ObjectLinkedList<SGI>* textureList2;  // owned, starts empty
    StringLinkedList sceneShowList;       // names run updates, in order
    ObjectLinkedList<Scene3d>* sceneList; // owned scene registry
    BandRenderer* renderer;               // owned; null: each scene on one thread

private:
    Engine3d(const Engine3d&) = delete;
    Engine3d& operator=(const Engine3d&) = delete;

    DataFolder data;  // where the scenes' files are
    FileLookup files; // finds them for every load of this engine
};
