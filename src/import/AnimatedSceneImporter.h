#pragma once

#include <map>
#include <string>
#include <vector>

#include "import/ModelConverter.h"
#include "import/SceneImporter.h"

struct aiScene;
struct aiNode;
struct aiCamera;
template <typename T> class aiMatrix4x4t;
typedef aiMatrix4x4t<float> aiMatrix4x4;
class JsonValue;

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
    enum class Interpolation { linear, step, cubic };
    // The keys of one path (translation, rotation or scale) of one node, in
    // scene frames, as the source gives them (rotations: x, y, z, w).
    struct Track {
        std::vector<double> frames;
        std::vector<std::vector<double>> values;
        Interpolation mode = Interpolation::linear;
        bool fromSpline = false; // sampled at every frame from a cubic spline
    };
    // A glTF cubic spline as stored: per key in-tangent, value, out-tangent.
    struct CubicSource {
        std::vector<float> times; // seconds
        std::vector<float> values;
        int width = 0;
    };
    struct Item {
        const aiNode* node = nullptr;
        std::string name; // the scene's node name: the null's name or the mesh's
        int parent = -1;  // item index
        bool hasMesh = false;
        Track position, rotation, scale;
        bool resampled = false;                         // rotation written at every frame
        std::vector<unsigned> meshes;                   // the source's mesh indices
        double low[3] = {0, 0, 0}, high[3] = {0, 0, 0}; // the meshes' bounds in the node's coordinates
        double spread[3] = {1, 1, 1};                   // their vertices' root mean square along each axis
        int fileOwner = -1;   // the item whose object file this one loads (itself unless it shares one)
        int number = 0;       // the player's count of it among the scene's objects
        bool baked = false;   // written as its place in the world at every frame, without a parent
        bool sheared = false; // baked because a parent's uneven scale shears it
    };

    bool checkSourceText(const std::string& path);
    bool collectItems(const aiScene* scene);
    bool chooseMotions(const aiScene* scene, const Options& options);
    bool writeMeshes(const aiScene* scene, const std::string& path, const Options& options);
    void sampleCubic(const CubicSource& source, Track& track) const;
    std::string motionText(Item& item) const;
    aiMatrix4x4 localAt(const Item& item, double frame) const;
    aiMatrix4x4 worldAt(int item, double frame) const;
    bool chainMoves(int item) const;
    void shareFiles();
    void markBaked();
    std::string bakedMotion(int item) const;
    bool sourceView(const aiScene* scene, double& across, double& down) const;
    bool checkMatchedView(const aiScene* scene);
    double interestDepth(const aiMatrix4x4& camera, double frame) const;
    std::string cameraMotion(const aiCamera* camera) const;
    std::string sceneText(const aiScene* scene);
    bool writeScene(const aiScene* scene, const std::string& path, const Options& options);
    void keepInReach(const aiScene* scene, const std::string& path, const Options& options);
    std::string cameraText(const aiScene* scene);
    void fieldOfView(const aiScene* scene);
    static double fileRate(const aiScene* scene);
    void reportLosses(const aiScene* scene);

    std::string data;
    SceneImporter::ReachMeasure measureReach;
    std::vector<Item> items;
    std::map<std::string, Interpolation> interpolation; // "animation/node/path" as the file says
    double fps = 30.0;
    double scale = 1.0;
    std::vector<std::string> transparent; // items drawn blended
    int usedAnimation = -1;               // -1: all
    int cameraIndex = -1;
    bool gltf = false;
    double matchedHalfView = 0.0; // --match-fov: the source camera's vertical half angle; 0: not matched
    std::map<std::string, CubicSource> cubicSources;  // "animation/node/path"
    std::vector<std::pair<double, double>> gltfViews; // per camera: vertical angle (radians), aspect (0: none)
};
