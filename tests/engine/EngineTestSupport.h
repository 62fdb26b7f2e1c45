// A small world for the engine tests: the shared registries an engine would own,
// one scene over them, textures made in memory and meshes written as text files
// into a scratch folder, and builders for nodes, cameras and bones.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../assets/AssetFixtures.h"
#include "core/DataFolder.h"
#include "../scene/SceneTestSupport.h"
#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "assets/SGI.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "engine/Scene3d.h"
#include "scene/ObjectInstance.h"
#include "scene/SceneNode.h"
#include "scene/Motion.h"

namespace enginetest {

// A square of half-size `half` in the object's x-y plane, facing -z, with
// texture coordinates (0, 0) at the bottom left and (1, 1) at the top right.
// Polygon texture numbers index the texture table `textureName`.
inline std::string squareMesh(const std::string& textureName, float half = 1.0f) {
    using namespace fixtures;
    const std::vector<Vertex> vertices = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    const std::vector<Triangle> triangles = {{0, 1, 2}, {0, 2, 3}};
    const std::vector<Surface> surfaces = {{0, 0, 1, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 1, 0, 0}};
    return renderMeshText(vertices, triangles, {textureName}, surfaces);
}

class World {
public:
    FileLookup files; // the lookup the loads below share
    static const int kWidth = 64;
    static const int kHeight = 48;

    // Meshes are written to and loaded from the data folder inside folder.
    explicit World(const fixtures::ScratchFolder& folder) : folder(folder) {
        textures.addLast(new SGI(), String("NULL"));
        scene = new Scene3d(&textures, &textures2, &meshes, true, folder.data(), &files);
    }
    ~World() { delete scene; } // before the registries it borrows

    // A texture of w x h texels, texel(u, v) with v = 0 the first row.
    SGI* addTexture(const char* name, int w, int h, const std::function<unsigned int(int, int)>& texel) {
        std::vector<unsigned int> texels(static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0));
        for (int v = 0; v < h; v++)
            for (int u = 0; u < w; u++)
                texels[static_cast<size_t>(v) * w + u] = texel(u, v);
        SGI* texture = new SGI(w, h, texels);
        textures.addLast(texture, String(name));
        return texture;
    }

    // Writes data/object/vertexe/<base>.vertexe in the scratch folder.
    void writeMesh(const std::string& base, const std::string& text) {
        fixtures::writeFile(folder, "data/object/vertexe/" + base + ".vertexe", text);
    }

    SceneNode* addNode(const char* name) {
        SceneNode* node = new SceneNode(&textures, &textures2, &meshes, scene->getSceneNodes());
        scene->getSceneNodes()->addLast(node, String(name));
        return node;
    }

    // A node holding the mesh data/object/<base>.lwo, moved by `motion`.
    ObjectInstance* addObject(const char* nodeName, const std::string& base, Motion* motion) {
        SceneNode* node = addNode(nodeName);
        ObjectInstance* object =
            node->addLwoObject(folder.at("data/object/" + base + ".lwo"), false, node, folder.data(), &files);
        object->addMotion3d(motion, String("(unnamed)"));
        return object;
    }

    ObjectInstance* addNull(const char* nodeName, Motion* motion) {
        SceneNode* node = addNode(nodeName);
        ObjectInstance* object = node->addLwoObject(String(nodeName), true, node, DataFolder(), &files);
        object->addMotion3d(motion, String("(unnamed)"));
        return object;
    }

    ObjectInstance* addCamera(Motion* motion, const char* nodeName = "(unnamed)") {
        SceneNode* node = addNode(nodeName);
        ObjectInstance* camera =
            new ObjectInstance(ObjectInstance::KIND_CAMERA, scene->getSceneNodes(), node->instances, false, node);
        camera->setMotion(motion);
        node->addCameraObject(String(nodeName), camera);
        return camera;
    }

    ObjectInstance* addLight(const char* nodeName, Motion* motion) {
        SceneNode* node = addNode(nodeName);
        ObjectInstance* light =
            new ObjectInstance(ObjectInstance::KIND_LIGHT, scene->getSceneNodes(), node->instances, false, node);
        light->setMotion(motion);
        node->addLightObject(String(nodeName), light);
        return light;
    }

    // What the scene does after parsing, then the viewport.
    void assemble(int width = kWidth, int height = kHeight) {
        scene->finishAssembly();
        scene->setViewPort(0, 0, width, height);
    }

    // Pixel and depth at screen column x and screen row y counted from the bottom.
    unsigned int pixel(int x, int y) const { return scene->getFrameBuffer()[(kHeight - 1 - y) * kWidth + x]; }
    float depth(int x, int y) const { return scene->getDepthBuffer()[(kHeight - 1 - y) * kWidth + x]; }

    const fixtures::ScratchFolder& folder;
    ObjectLinkedList<SGI> textures, textures2;
    ObjectLinkedList<Mesh> meshes;
    Scene3d* scene;
};

// A motion standing still at (x, y, z) with angles h, p, b.
inline Motion* at(float x, float y, float z, float h = 0, float p = 0, float b = 0) {
    return scenetest::stillMotion(x, y, z, h, p, b);
}

} // namespace enginetest
