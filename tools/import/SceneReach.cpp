// A scene's objects' depth in front of its camera, measured with the engine.
#include "import/SceneReach.h"

#include <cmath>
#include <filesystem>

#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "assets/SGI.h"
#include "core/DataFolder.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "core/ProblemReport.h"
#include "engine/Scene3d.h"
#include "import/ImportFiles.h"
#include "scene/ObjectInstance.h"
#include "scene/SceneNode.h"

namespace fs = std::filesystem;

namespace {

// Bounds of a mesh in object space; false without vertices.
bool meshBounds(Mesh* mesh, float low[3], float high[3]) {
    // Only render meshes count. Collision meshes and meshes whose files were not found give no
    // bounds, so they never affect the depth.
    const int count = mesh->getVertexCount();
    if (mesh->getFormat() != Mesh::FORMAT_RENDER || count <= 0)
        return false;
    const Mesh::Vertices& vertices = mesh->getVertices();
    const std::vector<float>* axes[3] = {&vertices.x, &vertices.y, &vertices.z};
    for (int k = 0; k < 3; k++) {
        low[k] = high[k] = (*axes[k])[0];
        for (int i = 1; i < count; i++) {
            low[k] = std::min(low[k], (*axes[k])[i]);
            high[k] = std::max(high[k], (*axes[k])[i]);
        }
    }
    return true;
}

float farthestCorner(const float m[4][4], const float low[3], const float high[3]) {
    float farthest = -INFINITY;
    // The three low bits of the corner number choose low or high per axis: bit 0 picks x, bit 1 y
    // and bit 2 z. So corner 5 (binary 101) is (high x, low y, high z), and all eight corners of
    // the box are visited.
    for (int corner = 0; corner < 8; corner++) {
        const float x = (corner & 1) ? high[0] : low[0];
        const float y = (corner & 2) ? high[1] : low[1];
        const float z = (corner & 4) ? high[2] : low[2];
        // points are row vectors: depth is the third column of p * M
        farthest = std::max(farthest, x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]);
    }
    return farthest;
}

// The copy has no textures: what the engine would say about it is not the
// author's concern, so its problems go to a report nobody prints.
float measureIn(const DataFolder& data, const std::string& sceneName, bool& found) {
    ProblemReport unheard("demoplay-import", false);
    FileLookup files(unheard);
    ObjectLinkedList<SGI> textures, textures2;
    ObjectLinkedList<Mesh> meshes;
    // The NULL placeholder at position 0 keeps texture positions in line with the player's
    // registry.
    textures.addLast(new SGI(), String("NULL"));
    float farthest = 0.0f;
    found = false;
    {
        Scene3d scene(&textures, &textures2, &meshes, false, data, &files);
        scene.lwsLoad(data.file("Scene/") + sceneName.c_str() + ".lws");
        // A scene without a camera has no view to measure in, so the result is 0 and found stays
        // false.
        if (!scene.hasCamera())
            return 0.0f;
        // The frame count is rounded up with a minimum of 1, and the loop steps the scene one
        // frame more than that: 2.5 frames gives 3, so run is called 4 times, with every object
        // measured after each step.
        const int frames = std::max(1, static_cast<int>(std::ceil(scene.getNumberOfSceneFrames())));
        for (int frame = 0; frame <= frames; frame++) {
            scene.run(1.0f);
            for (int n = 0; n < scene.getSceneNodes()->getSize(); n++) {
                SceneNode* node = scene.getSceneNodes()->getObject(n);
                if (node == nullptr || node->instances == nullptr)
                    continue;
                for (int i = 0; i < node->instances->getSize(); i++) {
                    ObjectInstance* instance = node->instances->getObject(i);
                    float low[3], high[3];
                    if (instance == nullptr || instance->kind != ObjectInstance::KIND_OBJECT ||
                        instance->mesh == nullptr || !meshBounds(instance->mesh, low, high))
                        continue;
                    const float depth = farthestCorner(instance->viewMatrix, low, high);
                    // The first finite depth is taken as it is, even if negative; later ones
                    // replace it only when larger. Non-finite depths are skipped.
                    if (std::isfinite(depth) && (!found || depth > farthest))
                        farthest = depth;
                    found = found || std::isfinite(depth);
                }
            }
        }
    }
    return farthest;
}

} // namespace

bool SceneReach::measure(const std::string& dataFolder, const std::string& sceneName,
                         const std::vector<std::string>& meshNames, float& farthest) {
    farthest = 0.0f;
    // The scratch folder sits inside the real data folder. A leftover from an earlier run is
    // removed first, and the error_code overloads report failures instead of throwing.
    const std::string scratch = dataFolder + "/.import-reach";
    std::error_code code;
    fs::remove_all(scratch, code);
    if (!ImportFiles::makeFolders(scratch + "/data/Scene") ||
        !ImportFiles::makeFolders(scratch + "/data/object/vertexe"))
        return false;
    // Only the scene copy decides whether to measure. A mesh that fails to copy is simply missing
    // in the scratch folder and contributes no bounds.
    bool copied = ImportFiles::copyFile(dataFolder + "/Scene/" + sceneName + ".lws",
                                        scratch + "/data/Scene/" + sceneName + ".lws");
    for (const std::string& mesh : meshNames)
        ImportFiles::copyFile(dataFolder + "/object/vertexe/" + mesh + ".vertexe",
                              scratch + "/data/object/vertexe/" + mesh + ".vertexe");
    bool found = false;
    if (copied)
        farthest = measureIn(DataFolder(scratch + "/data"), sceneName, found);
    // The scratch folder is removed whether or not the measurement found anything.
    fs::remove_all(scratch, code);
    return found;
}
