#pragma once

#include <string>
#include <vector>

#include "import/GltfSourceReader.h"
#include "import/ModelConverter.h"
#include "import/SceneImporter.h"
#include "import/SceneItems.h"

struct aiScene;
struct aiNodeAnim;

// AnimatedSceneImporter: a glTF, FBX or Collada file with motion or a camera
// becomes a scene the player plays: DATA/Scene/NAME.lws in the newer dialect,
// one item per node (null objects for nodes without geometry, parent links for
// the tree), each node's geometry written through the model path in the
// node's own coordinates, its rest transform or its animation as keys, the
// file's camera (or one looking at the scene's bounds from the front), and the
// playlist records. These formats are right-handed: positions and rotations
// are mirrored along z into the scene's left-handed convention, as the models
// are. Rotations arrive as quaternions and are written as heading, pitch and
// bank without jumps between keys; where straight segments between the source
// keys would turn differently from the source, the rotation is written at
// every frame instead. Nodes using the same meshes share one object file; a
// node that a parent's uneven scale shears, and a later sharer under a
// parent, are written at their place in the world at every frame. With
// matchFov the camera moves along its view axis so that what it looks at
// keeps the height the file's vertical field of view gives it.
//
// This class runs an import: it reads the file (assimp, and GltfSourceReader
// for what assimp loses of a glTF file), chooses the animation and the camera,
// writes the meshes, the scene and the playlist records, and reports. The
// nodes and their keys are SceneItems (KeyTrack per path); ItemMotion and
// CameraPlacement turn them into motion text (MotionText, RotationMath), and
// ShearFit fits the items a parent shears.
class AnimatedSceneImporter {
public:
    struct Options {
        ModelConverter::Options model;
        double fps = 0.0;        // scene frames a second; 0: the file's own (FBX) or 30
        float sceneScale = 1.0f; // every position and mesh
        bool fit = false;        // scaled down so that every object stays within the drawing distance
        std::string animation;   // "": every animation, the first one driving a node wins
        std::string camera;      // "": the first camera
        bool matchFov = false;   // the camera moved along its axis to keep the file's vertical view
    };
    enum class Result { scene, staticModel, failed };

    // measureReach: how far in front of the camera the written scene's objects come (may be empty).
    AnimatedSceneImporter(const std::string& dataFolder, SceneImporter::ReachMeasure measureReach);

    static bool handles(const std::string& path); // glTF, FBX, Collada by extension
    // scene: written and reported; staticModel: the file holds neither motion
    // nor a camera, nothing was written; failed: error says why.
    Result importScene(const std::string& path, const Options& options);

    std::string error;
    std::vector<std::string> report;  // lines for the author
    std::vector<std::string> missing; // pictures not found
    std::string sceneName;
    int objectCount = 0;
    int frameCount = 0;

private:
    bool checkSourceText(const std::string& path);
    bool findAnimation(const aiScene* scene, const std::string& name);
    bool chooseMotions(const aiScene* scene, const Options& options);
    bool readChannel(const aiNodeAnim& channel, unsigned animation, double ticks, const std::string& animationName,
                     SceneItems::Item& item);
    bool writeMeshes(const aiScene* scene, const std::string& path, const Options& options);
    bool chooseCamera(const aiScene* scene, const std::string& name);
    std::string sceneText(const aiScene* scene);
    std::string summaryLine(const aiScene* scene) const;
    bool writeScene(const aiScene* scene, const std::string& path, const Options& options);
    void keepInReach(const aiScene* scene, const std::string& path, const Options& options);
    bool sourceView(const aiScene* scene, double& across, double& down) const;
    bool checkMatchedView(const aiScene* scene);
    void fieldOfView(const aiScene* scene);
    static double fileRate(const aiScene* scene);
    void reportLosses(const aiScene* scene);

    std::string data;
    SceneImporter::ReachMeasure measureReach;
    SceneItems items;
    GltfSourceReader gltfSource; // read for glTF files only
    double fps = 30.0;
    double scale = 1.0;
    std::vector<std::string> transparent; // items drawn blended
    int usedAnimation = -1;               // -1: all
    int cameraIndex = -1;
    bool gltf = false;
    double matchedHalfView = 0.0; // --match-fov: the source camera's vertical half angle; 0: not matched
};
