// Sequencer: the engine-facing half of the driver. It holds the playlist
// tables and the engine, applies the playlist records, registers every scene
// before the window opens, starts the current scene before a frame, turns
// elapsed milliseconds into animation time and moves on after a completed turn.
#pragma once

#include <string>
#include <vector>

#include "core/ProblemReport.h"
#include "core/String.h"

class DataFolder;
class FileLookup;

class Engine3d;
class Scene3d;
class StringLinkedList;
class IntLinkedList;
struct FloatElement;
template <class T> class ObjectLinkedList;

class Sequencer {
public:
    static constexpr float DEFAULT_TIME_SYNC = 50.0f; // milliseconds per animation frame

    Sequencer();
    ~Sequencer(); // teardown()

    void createTables();                         // empty playlist tables
    void setFrameSize(int width, int height);    // scenes render at this size (default 640 x 480)
    void setRenderThreads(int threads);          // threads filling each frame (default 1), before createEngine
    void setCacheReading(bool preferCaches);     // false: the engine reads every source anew; before createEngine
    void createEngine(const DataFolder& data);   // the engine, loading scenes from data
    void readSceneLists(const DataFolder& data); // "data/scene.txt", then "data/scenetimesync.txt"
    void registerScenes();                       // every listed scene loaded; unreadable ones leave the playlist
    // After loading: false, with one message naming the file, when the scene's
    // file is missing, unreadable or has no "LWSC" header.
    static bool checkSceneFile(const String& name, Scene3d* scene, const DataFolder& data, FileLookup* files);
    void playOnly(const String& name, bool loop);   // before readSceneLists: the playlist keeps only that
                                                    // scene; loop: it never ends (its clock wraps)
    bool onlySceneListed() const;                   // false when playOnly named a scene the playlist lacks
    std::string listedSceneNames() const;           // every name scene.txt listed, space-separated
    void readSceneSettings(const DataFolder& data); // "data/scenetransparent.txt", then "data/scenebackground.txt"

    void addScene(const String& name);                              // one record of scene.txt
    void setTimeSync(const String& name, const String& value);      // one record of scenetimesync.txt
    void setTransparent(const String& scene, const String& object); // one record of scenetransparent.txt
    void setBackground(const String& scene, const String& r, const String& g, const String& b); // scenebackground.txt

    bool startCurrentScene();   // starts the scene at sceneIndex if new; true when it did
    void runEngine(float step); // Engine3d::run
    bool moveOn();              // after a frame: true when the demo has ended

    Scene3d* getCurrentScene() const;           // the scene at sceneIndex, or null
    const unsigned int* getFrameBuffer() const; // its frame buffer, or null
    String getCurrentSceneName() const;         // name at sceneIndex (no text outside the list)
    int getSceneIndex() const;                  // current playlist position
    int getSceneCount() const;                  // playlist length
    double getDemoMilliseconds() const;
    ProblemReport&
    problemReport(); // what the author should hear about the demo's files         // one turn of every scene with a camera, at its time sync
    float getTimeSync(int position) const; // ms per animation frame at a position; the next step
                                           // is the elapsed ms divided by it (default outside)
    void teardown();                       // engine and tables deleted; safe to repeat

private:
    Sequencer(const Sequencer&) = delete;
    Sequencer& operator=(const Sequencer&) = delete;

    Engine3d* engine3d;                                // owned
    StringLinkedList* sceneNameList;                   // playlist order, duplicates allowed
    IntLinkedList* sceneIndexList;                     // 0 = not started, 1 = started, per position
    ObjectLinkedList<FloatElement>* sceneTimeSyncList; // time-sync value per position, under the scene name
    int sceneIndex;                                    // current position; only grows
    String onlyScene;                                  // playOnly: the one scene to play, else empty
    bool loopOnlyScene;                                // playOnly with loop: moveOn never ends the demo
    std::vector<std::string> allSceneNames;            // scene.txt as read, before any filtering
    int frameWidth, frameHeight;                       // viewport given to every scene
    int renderThreads;
    bool preferCaches;      // the engine's cache reading
    ProblemReport problems; // the playlists' and the engine's loaders' problems, printed as they come
};
