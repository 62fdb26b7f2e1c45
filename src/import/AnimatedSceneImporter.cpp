// Animated glTF, FBX and Collada files made into scenes: items, hierarchy, motion, camera.
#include "import/AnimatedSceneImporter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

#include <assimp/GltfMaterial.h>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "import/AssimpMessages.h"
#include "import/AssimpModelReader.h"
#include "import/CameraPlacement.h"
#include "import/ImportFiles.h"
#include "import/ImportedMesh.h"
#include "import/ItemMotion.h"
#include "import/MotionText.h"
#include "import/SceneImporter.h"
#include "import/SceneMotions.h"

namespace {

const double kPi = 3.14159265358979323846;
const int kBlack[3] = {0, 0, 0};

std::string lowerExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    // A dot followed later by a slash belongs to a folder name, so "a.b/model" has no extension;
    // "Model.GLB" gives "glb".
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return std::string();
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// A source time in frames: within 1e-4 of a whole frame it is that frame (the
// file keeps seconds as 32-bit floats: frame 20 at 30 fps reads 0.66666669 s).
double tidyFrame(double frame) {
    const double whole = std::round(frame);
    // Frame 20 at 30 fps arrives as 0.66666669 s × 30 = 20.0000007, within 1e-4 of 20, so it
    // becomes exactly 20.
    return std::fabs(frame - whole) < 1e-4 ? whole : frame;
}

// The k-th key of a channel's translation (path 0), rotation (1) or scale (2):
// its time in ticks and its value (rotations: x, y, z, w).
void keyOf(const aiNodeAnim& channel, int path, unsigned k, double& time, std::vector<double>& value) {
    // k must be below the count of the chosen path's keys; the caller bounds it by
    // mNumRotationKeys, mNumPositionKeys or mNumScalingKeys.
    if (path == 1) {
        const aiQuatKey& key = channel.mRotationKeys[k];
        time = key.mTime;
        value = {key.mValue.x, key.mValue.y, key.mValue.z, key.mValue.w};
    } else {
        const aiVectorKey& key = (path == 0 ? channel.mPositionKeys : channel.mScalingKeys)[k];
        time = key.mTime;
        value = {key.mValue.x, key.mValue.y, key.mValue.z};
    }
}

double degrees(double radians) {
    return radians * 180.0 / kPi;
}

} // namespace

AnimatedSceneImporter::AnimatedSceneImporter(const std::string& dataFolder, SceneImporter::ReachMeasure measure)
    : data(dataFolder), measureReach(std::move(measure)) {}

bool AnimatedSceneImporter::handles(const std::string& path) {
    const std::string extension = lowerExtension(path);
    return extension == "gltf" || extension == "glb" || extension == "fbx" || extension == "dae";
}

// glTF files are read here first: the reader we link loses the interpolation
// modes, and a node tree with a cycle would make it recurse without end.
bool AnimatedSceneImporter::checkSourceText(const std::string& path) {
    const std::string extension = lowerExtension(path);
    // The flag is kept for later steps: writeMeshes and CameraPlacement receive it.
    gltf = extension == "gltf" || extension == "glb";
    // Other formats need no source reading and pass straight through.
    if (!gltf || gltfSource.read(path))
        return true;
    error = gltfSource.error;
    return false;
}

// --animation: the one animation played; false when the file has none of that name.
bool AnimatedSceneImporter::findAnimation(const aiScene* scene, const std::string& name) {
    // The loop does not stop at a match, so among animations sharing the name the last one is
    // used.
    for (unsigned a = 0; a < scene->mNumAnimations; a++)
        if (name == scene->mAnimations[a]->mName.C_Str())
            usedAnimation = static_cast<int>(a);
    if (usedAnimation >= 0)
        return true;
    // The error lists every animation name the file holds, or "none", so the author can pick one.
    error = "no animation named " + name + "; the file holds:";
    for (unsigned a = 0; a < scene->mNumAnimations; a++)
        error += std::string(a == 0 ? " " : ", ") + scene->mAnimations[a]->mName.C_Str();
    if (scene->mNumAnimations == 0)
        error += " none";
    return false;
}

// The keys of the animations played into the items' tracks; a node that two
// animations drive follows the first.
bool AnimatedSceneImporter::chooseMotions(const aiScene* scene, const Options& options) {
    if (!options.animation.empty() && !findAnimation(scene, options.animation))
        return false;
    // For each item, the index of the animation whose channel first reached it; -1 while no
    // animation drives it.
    std::vector<int> drivenBy(items.size(), -1);
    std::set<std::pair<int, int>> clashes;
    for (unsigned a = 0; a < scene->mNumAnimations; a++) {
        // With --animation, only the found one is read; otherwise every animation is.
        if (usedAnimation >= 0 && int(a) != usedAnimation)
            continue;
        const aiAnimation* animation = scene->mAnimations[a];
        // A file that gives no tick rate is read at 25 ticks a second; reportLosses uses the same
        // default.
        const double ticks = animation->mTicksPerSecond > 0.0 ? animation->mTicksPerSecond : 25.0;
        const std::string animationName =
            animation->mName.length > 0 ? animation->mName.C_Str() : "animation " + std::to_string(a);
        for (unsigned c = 0; c < animation->mNumChannels; c++) {
            const aiNodeAnim* channel = animation->mChannels[c];
            size_t i = 0;
            // Items are matched by node name; the first item with that name takes the channel, and
            // channels naming no item are skipped.
            while (i < items.size() && items[i].node->mName != channel->mNodeName)
                i++;
            if (i == items.size())
                continue;
            // A later channel of the same animation on the same node is read again; only a
            // different animation is turned away.
            if (drivenBy[i] >= 0 && drivenBy[i] != int(a)) {
                // The set keeps each pair of animations once, so each clash is reported in one
                // line however many nodes it affects.
                clashes.insert({drivenBy[i], int(a)});
                continue;
            }
            drivenBy[i] = int(a);
            // A bad channel ends the whole import; readChannel has already set the error.
            if (!readChannel(*channel, a, ticks, animationName, items[i]))
                return false;
        }
    }
    for (const auto& clash : clashes)
        report.push_back("  " + std::string(scene->mAnimations[clash.second]->mName.C_Str()) + " drives objects that " +
                         scene->mAnimations[clash.first]->mName.C_Str() + " drives already: the first one wins there");
    return true;
}

// One channel's translation, rotation and scale keys, in scene frames; cubic
// splines the glTF reader kept are sampled at every frame.
bool AnimatedSceneImporter::readChannel(const aiNodeAnim& channel, unsigned animation, double ticks,
                                        const std::string& animationName, SceneItems::Item& item) {
    const std::string node = channel.mNodeName.C_Str();
    // A channel with no keys on any path is an error, while a single empty path only leaves that
    // track without keys.
    if (channel.mNumPositionKeys + channel.mNumRotationKeys + channel.mNumScalingKeys == 0) {
        error = animationName + ": the channel of " + node + " has no keys";
        return false;
    }
    const char* names[3] = {"translation", "rotation", "scale"};
    KeyTrack* tracks[3] = {&item.position, &item.rotation, &item.scale};
    const unsigned counts[3] = {channel.mNumPositionKeys, channel.mNumRotationKeys, channel.mNumScalingKeys};
    for (int path = 0; path < 3; path++) {
        const std::string source = std::to_string(animation) + "/" + node + "/" + names[path];
        KeyTrack& track = *tracks[path];
        // The mode is looked up under a key such as "0/Arm/rotation": animation index, node name
        // and path name.
        track.mode = gltfSource.interpolationOf(source);
        for (unsigned k = 0; k < counts[path]; k++) {
            double time = 0.0;
            std::vector<double> value;
            keyOf(channel, path, k, time, value);
            // Ticks over ticks per second give seconds, times fps gives frames: tick 50 at 25
            // ticks a second and 30 fps is frame 60.
            const double frame = tidyFrame(time / ticks * fps);
            const std::string what = node + "'s " + names[path];
            // Checked before the ordering test, since a NaN frame would compare false and slip
            // past it.
            if (!std::isfinite(frame) || !KeyTrack::finite(value)) {
                error = animationName + ": key " + std::to_string(k) + " of " + what + " is not a number";
                return false;
            }
            // Equal frames are allowed; only a key earlier than the previous one is refused.
            if (!track.frames.empty() && frame < track.frames.back()) {
                error = animationName + ": the keys of " + what + " go back in time at key " + std::to_string(k);
                return false;
            }
            if (frame > 1e6) {
                error = animationName + ": key " + std::to_string(k) + " of " + what +
                        " lies more than a million frames in";
                return false;
            }
            track.frames.push_back(frame);
            track.values.push_back(value);
            // frameCount ends as the ceiling of the latest key over every track read: a last key
            // at 59.5 makes 60 frames.
            frameCount = std::max(frameCount, static_cast<int>(std::ceil(frame)));
        }
        const KeyTrack::CubicSource* cubic = gltfSource.cubicSource(source);
        // Sampling needs the source spline's times to match the keys one for one; otherwise the
        // keys stay as read.
        if (track.mode == KeyTrack::Interpolation::cubic && cubic != nullptr &&
            cubic->times.size() == track.frames.size())
            track.sampleCubic(*cubic, fps);
    }
    return true;
}

bool AnimatedSceneImporter::writeMeshes(const aiScene* scene, const std::string& path, const Options& options) {
    for (size_t i = 0; i < items.size(); i++) {
        const SceneItems::Item& item = items[i];
        // Only the item owning an object file writes one; items sharing its meshes load that file
        // in sceneText.
        if (!item.hasMesh || item.fileOwner != int(i))
            continue;
        ImportedMesh mesh;
        const std::vector<unsigned>& meshes = item.meshes;
        AssimpModelReader::takeMeshes(scene, meshes, gltf, mesh);
        // The mesh is mirrored into the scene's handedness before any scaling.
        mesh.mirrorZ();
        ModelConverter converter(data);
        converter.quiet = true;
        converter.sizeWarning = false;
        if (mesh.triangleCount() == 0) {
            report.push_back("  " + item.name + ": no polygons to draw, kept as a null object");
            continue;
        }
        ModelConverter::Options model = options.model;
        // The scene scale is applied to the mesh here and the converter is then given 1, so the
        // geometry is scaled once.
        model.scale = static_cast<float>(scale);
        if (scale != 1.0)
            mesh.scale(model.scale);
        model.scale = 1.0f;
        for (unsigned m : meshes) {
            aiString mode;
            const aiMaterial* material = scene->mMaterials[scene->mMeshes[m]->mMaterialIndex];
            // One mesh in BLEND alpha mode marks the whole item as blended; the break keeps the
            // item from being listed twice.
            if (material->Get(AI_MATKEY_GLTF_ALPHAMODE, mode) == AI_SUCCESS && std::string(mode.C_Str()) == "BLEND") {
                transparent.push_back(item.name);
                break;
            }
        }
        if (!converter.convertMesh(path, item.name, mesh, model)) {
            error = converter.error;
            return false;
        }
        // Missing pictures collect over every mesh written; writeScene clears the list before each
        // run.
        missing.insert(missing.end(), converter.missingPictures.begin(), converter.missingPictures.end());
    }
    return true;
}

// The scene file's text: its frames, one item per node (an object or a null,
// its motion, its parent link) and the camera.
std::string AnimatedSceneImporter::sceneText(const aiScene* scene) {
    // The last frame is at least 1, so a scene with no frames still spans frame 0 to 1.
    const int last = std::max(frameCount, 1);
    std::string text = "LWSC\n3\n\nFirstFrame 0\nLastFrame " + std::to_string(last) +
                       "\nFrameStep 1\nPreviewFirstFrame 0\nPreviewLastFrame " + std::to_string(last) +
                       "\nPreviewFrameStep 1\nCurrentFrame 0\nFramesPerSecond " + MotionText::number(fps) + "\n\n";
    const ItemMotion motion(items, frameCount, fps, scale);
    for (size_t i = 0; i < items.size(); i++) {
        SceneItems::Item& item = items[i];
        // An item sharing meshes loads its owner's file name, not its own.
        text += item.hasMesh ? "LoadObjectLayer 1 " + items[size_t(item.fileOwner)].name + ".lwo\n"
                             : "AddNullObject " + item.name + "\n";
        // Baked items get their world motion at every frame and, below, no parent link; others get
        // their keys and stay under their parent.
        text += "ObjectMotion\n" + (item.baked ? motion.baked(int(i)) : motion.keyed(item));
        if (item.parent >= 0 && !item.baked)
            text += "ParentItem " + MotionText::itemNumber(items[size_t(item.parent)].number) + "\n";
        text += "\n";
    }
    // The camera is written last; it depends on cameraIndex and matchedHalfView, both settled
    // before writeScene.
    return text + CameraPlacement(items, frameCount, fps, scale, gltf).text(scene, cameraIndex, matchedHalfView);
}

void AnimatedSceneImporter::reportLosses(const aiScene* scene) {
    for (unsigned a = 0; a < scene->mNumAnimations; a++) {
        const aiAnimation* animation = scene->mAnimations[a];
        const double ticks = animation->mTicksPerSecond > 0.0 ? animation->mTicksPerSecond : 25.0;
        report.push_back(
            "  animation " + std::string(animation->mName.C_Str()) + ": " +
            MotionText::number(std::round(animation->mDuration / ticks * 1000.0) / 1000.0) + " s, " +
            std::to_string(animation->mNumChannels) + " objects driven" +
            (usedAnimation >= 0 && int(a) != usedAnimation ? " (not played: --animation picks another)" : ""));
    }
    int resampled = 0, splines = 0;
    for (const SceneItems::Item& item : items) {
        resampled += item.resampled ? 1 : 0;
        splines +=
            (item.position.fromSpline ? 1 : 0) + (item.rotation.fromSpline ? 1 : 0) + (item.scale.fromSpline ? 1 : 0);
    }
    if (splines > 0)
        report.push_back("  " + std::to_string(splines) + " cubic splines written as straight keys at every frame");
    if (resampled > 0)
        report.push_back("  " + std::to_string(resampled) +
                         " rotations written at every frame: straight segments between their keys would turn "
                         "otherwise");
    int skinned = 0, morphing = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; m++) {
        skinned += scene->mMeshes[m]->HasBones() ? 1 : 0;
        morphing += scene->mMeshes[m]->mNumAnimMeshes > 0 ? 1 : 0;
    }
    if (!transparent.empty())
        report.push_back("  " + std::to_string(transparent.size()) + " objects drawn blended (alpha mode BLEND)");
    int sheared = 0, shared = 0;
    for (size_t i = 0; i < items.size(); i++) {
        sheared += items[i].sheared ? 1 : 0;
        // An item whose fileOwner is another item loads that item's object file.
        shared += items[i].fileOwner != int(i) ? 1 : 0;
    }
    if (shared > 0)
        report.push_back("  " + std::to_string(shared) +
                         " objects load the object file of another that uses the "
                         "same meshes");
    if (sheared > 0)
        report.push_back("  " + std::to_string(sheared) +
                         " objects turn under a parent's uneven scale, which shears them: written in the world at "
                         "every frame as the nearest turn and a scale along their own axes");
    if (skinned > 0)
        report.push_back("  " + std::to_string(skinned) + " skinned meshes are shown in their bind pose");
    if (morphing > 0)
        report.push_back("  " + std::to_string(morphing) + " meshes with morph targets are shown without them");
    if (scene->mNumLights > 0)
        report.push_back("  " + std::to_string(scene->mNumLights) +
                         " lights left out: the player draws every surface unlit");
    if (scene->mNumCameras > 1)
        report.push_back("  " + std::to_string(scene->mNumCameras - 1) + " cameras besides the one used left out");
}

// --camera names the camera used; otherwise the first camera whose node
// moves, or the first one.
bool AnimatedSceneImporter::chooseCamera(const aiScene* scene, const std::string& name) {
    if (!name.empty()) {
        // As with animations, the last camera with the given name wins.
        for (unsigned c = 0; c < scene->mNumCameras; c++)
            if (name == scene->mCameras[c]->mName.C_Str())
                cameraIndex = static_cast<int>(c);
        if (cameraIndex < 0) {
            error = "no camera named " + name;
            return false;
        }
    } else if (scene->mNumCameras > 0) {
        cameraIndex = 0;
        // Walking backwards, the last assignment is the lowest-indexed moving camera: with camera
        // 0 still and cameras 1 and 2 moving, 1 is chosen; with none moving, 0 stays.
        for (unsigned c = scene->mNumCameras; c > 0; c--)
            for (const SceneItems::Item& item : items)
                if (item.node->mName == scene->mCameras[c - 1]->mName && !item.position.frames.empty())
                    cameraIndex = static_cast<int>(c - 1);
    }
    return true;
}

// The report's first line: what was written.
std::string AnimatedSceneImporter::summaryLine(const aiScene* scene) const {
    std::string cameraWord = "placed in front of the scene";
    if (cameraIndex >= 0)
        cameraWord = scene->mCameras[cameraIndex]->mName.C_Str();
    std::string animationWord = "none";
    if (usedAnimation >= 0)
        animationWord = scene->mAnimations[usedAnimation]->mName.C_Str();
    else if (scene->mNumAnimations == 1)
        animationWord = scene->mAnimations[0]->mName.C_Str();
    else if (scene->mNumAnimations > 1)
        animationWord = "all " + std::to_string(scene->mNumAnimations) + " together";
    return "scene " + sceneName + ": " + std::to_string(objectCount) + " objects, camera " + cameraWord +
           ", animation " + animationWord + ", " + std::to_string(frameCount) + " frames at " +
           MotionText::number(fps) + " fps";
}

AnimatedSceneImporter::Result AnimatedSceneImporter::importScene(const std::string& path, const Options& options) {
    error.clear();
    // A zero, negative or non-finite --scale falls back to 1.
    scale = options.sceneScale > 0.0f && std::isfinite(options.sceneScale) ? options.sceneScale : 1.0;
    if (!checkSourceText(path))
        return Result::failed;
    Assimp::Importer importer;
    const aiScene* scene =
        importer.ReadFile(path, aiProcess_Triangulate | aiProcess_FlipUVs | aiProcess_JoinIdenticalVertices);
    // An incomplete scene, such as one holding only animations or metadata, is refused like a
    // failed read.
    if (scene == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0 || scene->mRootNode == nullptr) {
        error = AssimpMessages::forAuthors(importer.GetErrorString(), path);
        if (error.empty())
            error = path + ": assimp could not read the file";
        return Result::failed;
    }
    // Without motion or a camera nothing is written, and the caller can treat the file as a plain
    // model.
    if (scene->mNumAnimations == 0 && scene->mNumCameras == 0)
        return Result::staticModel;
    // A given positive, finite rate wins; otherwise the file's own rate, which fileRate reads from
    // FBX metadata.
    fps = options.fps > 0.0 && std::isfinite(options.fps) ? options.fps : fileRate(scene);
    sceneName = SceneImporter::sceneNameOf(path);
    if (!items.collect(scene, sceneName, error))
        return Result::failed;
    objectCount = static_cast<int>(items.size());
    if (!chooseMotions(scene, options))
        return Result::failed;
    if (!chooseCamera(scene, options.camera))
        return Result::failed;
    // The rate is rounded, so 29.97 fps plays 30 frames.
    if (frameCount == 0)
        frameCount = static_cast<int>(std::lround(fps)); // a still scene plays for a second
    items.shareFiles();
    items.markBaked();
    // Reset on every import, since sceneText reads it and checkMatchedView sets it only when
    // matching.
    matchedHalfView = 0.0;
    // Must come before writeScene, which writes the camera using matchedHalfView.
    if (options.matchFov && cameraIndex >= 0 && !checkMatchedView(scene))
        return Result::failed;
    if (!writeScene(scene, path, options))
        return Result::failed;
    // keepInReach can rewrite the scene scaled down and reports a failed rewrite only through
    // error.
    keepInReach(scene, path, options);
    if (!error.empty())
        return Result::failed;

    // The summary goes ahead of the lines that writeMeshes and the other steps have added.
    report.insert(report.begin(), summaryLine(scene));
    if (cameraIndex >= 0)
        fieldOfView(scene);
    else if (options.matchFov)
        report.push_back("  --match-fov: the file has no camera; the one placed in front of the scene is the "
                         "player's own");
    reportLosses(scene);
    return Result::scene;
}

// --match-fov: the source's vertical half angle, which the camera's distance
// to the centre of interest is scaled by (tan(half angle) / 0.5). A view that
// is no angle at all, or a half turn or more, cannot be matched.
bool AnimatedSceneImporter::checkMatchedView(const aiScene* scene) {
    double across = 0.0, down = 0.0;
    // The negated comparison also refuses a NaN tangent; a failed sourceView is refused the same
    // way.
    if (!sourceView(scene, across, down) || !(std::tan(down / 2.0) < 1e6)) { // near a half turn: a million times away
        error = std::string("camera ") + scene->mCameras[cameraIndex]->mName.C_Str() + " sees " +
                MotionText::number(degrees(down)) +
                "° top to bottom: --match-fov needs an angle above 0° and below 180°";
        return false;
    }
    // A view of 60° top to bottom gives a half angle of 30°, and tan 30° / 0.5 ≈ 1.155 scales the
    // distance.
    matchedHalfView = down / 2.0;
    return true;
}

bool AnimatedSceneImporter::sourceView(const aiScene* scene, double& across, double& down) const {
    return CameraPlacement::sourceView(scene->mCameras[cameraIndex], gltfSource.cameraView(size_t(cameraIndex)), across,
                                       down);
}

// The player's view is fixed; a camera that sees another angle is named with both.
void AnimatedSceneImporter::fieldOfView(const aiScene* scene) {
    double across = 0.0, down = 0.0;
    if (!sourceView(scene, across, down))
        return;
    // The player's half angle doubled and in degrees, compared with both source angles.
    const double player = degrees(2.0 * CameraPlacement::playerHalfView());
    // Within half a degree both ways, the difference is not reported.
    if (std::fabs(degrees(across) - player) < 0.5 && std::fabs(degrees(down) - player) < 0.5)
        return;
    char line[200];
    std::snprintf(line, sizeof line, "  camera %.1f° × %.1f°, the player shows %.1f° × %.1f°: the picture will be %s",
                  degrees(across), degrees(down), player, player, degrees(across) < player ? "wider" : "narrower");
    report.push_back(line);
    if (matchedHalfView > 0.0) {
        std::snprintf(line, sizeof line,
                      "  --match-fov: the camera moves along its view axis at every frame so that what it looks at "
                      "keeps its height on screen (%.1f° top to bottom)",
                      degrees(down));
        report.push_back(line);
    }
}

// FBX files keep their frame rate: a code, or a rate of their own (code 14).
double AnimatedSceneImporter::fileRate(const aiScene* scene) {
    // Indexed by the file's code; entry 14 is 0 because that code means a rate given separately.
    static const double rates[] = {30,    120, 100, 60,   50,     48, 30, 30, 29.97,
                                   29.97, 25,  24,  1000, 23.976, 0,  96, 72, 59.94};
    if (scene->mMetaData == nullptr)
        return 30.0;
    float custom = 0.0f;
    int code = -1;
    // Without the FrameRate entry the rate is 30.
    if (!scene->mMetaData->Get("FrameRate", code))
        return 30.0;
    // A custom rate is used only from above 0 up to 1000; otherwise the table's 0 at code 14 leads
    // to 30.
    if (code == 14 && scene->mMetaData->Get("CustomFrameRate", custom) && custom > 0.0f && custom <= 1000.0f)
        return custom;
    // Code 10 gives 25; a negative code or one past the table gives 30.
    return code >= 0 && code < int(sizeof rates / sizeof rates[0]) && rates[code] > 0.0 ? rates[code] : 30.0;
}

// The meshes, the scene file and the playlist records.
bool AnimatedSceneImporter::writeScene(const aiScene* scene, const std::string& path, const Options& options) {
    // Cleared because writeScene runs again when --fit rescales the scene.
    transparent.clear();
    missing.clear();
    if (!writeMeshes(scene, path, options))
        return false;

    std::vector<std::string> lines;
    const std::string text = sceneText(scene);
    // The scene text is split at each newline into lines without it, as SceneMotions::rewrite
    // takes them.
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    SceneMotions motions(3, fps);
    std::string written;
    // The rewritten lines are joined again, each ended by a newline.
    for (const std::string& line : motions.rewrite(lines))
        written += line + "\n";
    const std::string scenePath = data + "/Scene/" + sceneName + ".lws";
    if (!ImportFiles::makeFolders(data + "/Scene") || !ImportFiles::writeFile(scenePath, written)) {
        error = "cannot write " + scenePath;
        return false;
    }
    ImportFiles::removeFile(data + "/Scene/" + sceneName + ".ch"); // the player prefers its scrambled copy
    // The frame time is given in milliseconds: 30 fps gives 33.33.
    if (!SceneImporter::addToPlaylists(data, sceneName, 1000.0 / fps, kBlack, transparent)) {
        error = "cannot write the playlists in " + data;
        return false;
    }

    return true;
}

// Objects 40 units or more in front of the camera are not drawn: --fit scales
// the scene down until the farthest comes no nearer the limit than 38 units.
void AnimatedSceneImporter::keepInReach(const aiScene* scene, const std::string& path, const Options& options) {
    const double kFitDepth = 38.0, kDrawingDistance = 40.0;
    std::vector<std::string> meshNames;
    // Only items owning an object file are measured; sharers use the same geometry.
    for (size_t i = 0; i < items.size(); i++)
        if (items[i].hasMesh && items[i].fileOwner == int(i))
            meshNames.push_back(items[i].name);
    float farthest = 0.0f;
    // No measure function, no meshes or a failed measure leaves the scene as written, with no
    // message.
    if (!measureReach || meshNames.empty() || !measureReach(data, sceneName, meshNames, farthest))
        return;
    if (options.fit && farthest > kFitDepth) {
        // Objects reaching 76 units halve the scale: 38 / 76 = 0.5 times the current scale.
        scale *= kFitDepth / farthest;
        char line[160];
        std::snprintf(line, sizeof line,
                      "  fit: scene scaled by %.6g (objects came up to %.1f units in front of the camera)", scale,
                      double(farthest));
        report.push_back(line);
        // The generic message is used only when the rewrite failed without setting error itself.
        if (!writeScene(scene, path, options) && error.empty())
            error = "cannot write the scaled scene";
    } else if (farthest >= kDrawingDistance) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "  objects come up to %.1f units in front of the camera; the player draws nothing 40 units or "
                      "more away: try --fit",
                      double(farthest));
        report.push_back(line);
    }
}
