#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "import/ModelConverter.h"

// SceneImporter: makes a LightWave scene playable. The scene is copied to
// DATA/Scene/NAME.lws with its object lines pointing at the imported meshes,
// every object it loads is converted (found beside the scene, in its content
// folder or in Objects/ there, ignoring letter case), and the scene is added
// to the playlists: scene.txt, a time-sync record from its frames per second
// and a background record from its backdrop colour. Optionally the whole scene
// is scaled so that every object stays within the player's drawing distance.
// Its motions and preview range are written so that it plays as the modeller
// shows it (SceneMotions).
// Running it again replaces its own records instead of adding more.
// How far in front of the camera the objects come is measured by the caller's
// ReachMeasure (the program plays the scene through the engine, which this
// library does not link).
class SceneImporter {
public:
    // The largest camera-space depth of the scene's objects over its frames
    // (dataFolder, scene name, its mesh names, out: farthest); false when
    // nothing could be measured.
    using ReachMeasure = std::function<bool(const std::string&, const std::string&,
                                            const std::vector<std::string>&, float&)>;

    struct Options {
        ModelConverter::Options model; // flat colours
        bool fit = false;              // scale the scene into reach
        float sceneScale = 0.0f;       // > 0: this factor
    };

    SceneImporter(const std::string& dataFolder, ReachMeasure measureReach);

    bool importScene(const std::string& scenePath, const Options& options); // false with error set
    static std::string sceneNameOf(const std::string& scenePath);           // base name, blanks as '_'
    // The scene in DATA/scene.txt (once), its time-sync and background records
    // (replacing earlier ones of that scene), a transparency record for each
    // object drawn blended; missing playlist files are made.
    static bool addToPlaylists(const std::string& data, const std::string& sceneName, double msPerFrame,
                               const int rgb[3], const std::vector<std::string>& transparent = {});
    // Lines of a scene text with positions, pivots and bone rest positions and
    // lengths multiplied by factor; newer: the envelope dialect (version 3 up),
    // else the older one (version 2 is written in it).
    static std::vector<std::string> scaled(const std::vector<std::string>& lines, float factor, bool newer);

    std::string error;
    std::vector<std::string> missing; // objects and pictures not found
    float appliedScale = 1.0f;        // the factor the scene was written with
    float farthest = 0.0f;            // objects' depth in front of the camera

private:
    struct ObjectLine {
        size_t line;           // index in the scene's lines
        std::string keyword;   // LoadObject or LoadObjectLayer
        std::string layerWord; // as written
        std::string itemId;    // versions 4 and later
        int layer;             // 0: every layer
        std::string named;     // the path as the scene gives it
        std::string meshName;  // what the player will load
    };

    bool readScene(const std::string& scenePath);
    void findObjects(const std::string& scenePath);
    bool convertObjects(const Options& options, float scale, bool quiet);
    bool writeScene(float scale);
    bool updatePlaylists();
    std::string valueOf(const std::string& keyword) const; // words after the keyword's first line
    double framesPerSecond() const;                        // the scene's, 30 when it gives none

    std::string data;
    ReachMeasure measureReach;
    std::string sceneName;
    std::vector<std::string> lines;
    int version = 0;
    std::vector<ObjectLine> objects;
    std::map<std::string, std::string> sourceOfMesh; // mesh name -> model file
    std::map<std::string, int> layerOfMesh;
};
