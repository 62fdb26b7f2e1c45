// Per-frame cost of skinning (the bone matrices and the vertex blend) and of the
// node pass over many animated instances. operator new is counted so that the
// "allocs" counter shows the per-frame work allocates nothing.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "core/DataFolder.h"
#include "core/FloatLinkedList.h"
#include "core/IntLinkedList.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "scene/ObjectInstance.h"
#include "scene/SceneNode.h"
#include "scene/Motion.h"

static std::atomic<long> allocations{0};

// The replacements pair malloc with free; GCC cannot see that through inlining and
// would warn about a mismatched new/delete at every inlined call site.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    allocations++;
    void* memory = std::malloc(size > 0 ? size : 1);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

// nine channels, each keyed at frames 0 and 100 (spline), so every frame interpolates
static Motion* movingMotion(float seed) {
    Motion* motion = new Motion(9);
    for (int channel = 0; channel < 9; channel++) {
        FloatLinkedList values, frames, tension, continuity, bias;
        IntLinkedList linear;
        const float keys[3] = {seed, seed + 10.0f, seed};
        for (int k = 0; k < 3; k++) {
            values.addLast(channel >= 6 ? 1.0f + 0.01f * keys[k] : keys[k]);
            frames.addLast(50.0f * k);
            linear.addLast(0);
            tension.addLast(0.0f);
            continuity.addLast(0.0f);
            bias.addLast(0.0f);
        }
        motion->addChannel(channel, &values, &frames, &linear, &tension, &continuity, &bias);
    }
    motion->init();
    return motion;
}

// One object with a V-vertex mesh, deformed by B bones in a parent chain (bone i under bone i-1).
struct SkinnedScene {
    FileLookup files; // the lookup the loads below share
    ObjectArrayList<SceneNode> nodes;
    ObjectLinkedList<Mesh> meshes;
    ObjectInstance* object;

    SkinnedScene(int vertexCount, int boneCount) {
        SceneNode* node = new SceneNode(nullptr, nullptr, &meshes, &nodes);
        nodes.addLast(node, String("body"));
        object = node->addLwoObject(String("a/body.lwo"), true, node, DataFolder(), &files);
        object->addMotion3d(movingMotion(0.0f), String("m"));
        Mesh* mesh = new Mesh(nullptr, DataFolder(), &files);
        meshes.addLast(mesh, String("body"));
        Mesh::Vertices vertices;
        vertices.assign(vertexCount);
        for (int i = 0; i < vertexCount; i++) {
            vertices.x[i] = static_cast<float>(i % 17) * 0.3f;
            vertices.y[i] = static_cast<float>(i % 13) * 0.2f;
            vertices.z[i] = static_cast<float>(i % boneCount) + 0.5f;
        }
        mesh->setGeometry(Mesh::FORMAT_RENDER, vertices, Mesh::Triangles());
        mesh->setBoneWeights(std::vector<float>(static_cast<size_t>(vertexCount), 1.0f));
        object->lwoLoad(mesh);
        for (int b = 0; b < boneCount; b++) {
            SceneNode* boneNode = new SceneNode(nullptr, nullptr, &meshes, &nodes);
            nodes.addLast(boneNode, String("bone") + String(b));
            ObjectInstance* bone = new ObjectInstance(ObjectInstance::KIND_BONE, &nodes, nullptr, false, boneNode);
            Motion* motion = movingMotion(static_cast<float>(b));
            motion->sceneParentIndex = b == 0 ? 1 : b + 1; // the object, or the bone before
            bone->addMotion3d(motion, String("m"));
            bone->boneState->restZ = b == 0 ? 0.0f : 1.0f;
            bone->boneState->restLength = 1.0f;
            bone->boneState->boneOwner = object;
            boneNode->addBoneObject(String("bone") + String(b), bone);
        }
        for (int n = 1; n < nodes.getSize(); n++)
            nodes.getObject(n)->root->prepareBoneRestPose();
        for (int n = 0; n < nodes.getSize(); n++)
            nodes.getObject(n)->createBones();
        object->updateBoneMatrix();
    }
};

static void BM_ObjectInstance_handleBones(benchmark::State& state) {
    SkinnedScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    long before = allocations.load();
    for (auto _ : state) {
        scene.object->handleBones();
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] = static_cast<double>(allocations.load() - before);
    state.SetItemsProcessed(state.iterations() * state.range(0)); // vertices/s
}
BENCHMARK(BM_ObjectInstance_handleBones)->Args({5000, 20}); // vertices, bones

static void BM_ObjectInstance_updateBoneMatrix(benchmark::State& state) {
    SkinnedScene scene(100, static_cast<int>(state.range(0)));
    long before = allocations.load();
    for (auto _ : state) {
        scene.object->updateBoneMatrix();
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] = static_cast<double>(allocations.load() - before);
}
BENCHMARK(BM_ObjectInstance_updateBoneMatrix)->Arg(20); // bones in one parent chain

// One node of N instances: advance, evaluate, local matrices, tree pass (the per-frame node work).
static void BM_SceneNode_frame(benchmark::State& state) {
    FileLookup files;
    ObjectArrayList<SceneNode> nodes;
    SceneNode* node = new SceneNode(nullptr, nullptr, nullptr, &nodes);
    nodes.addLast(node, String("crowd"));
    int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; i++) {
        ObjectInstance* instance = node->addLwoObject(String("a/i.lwo"), true, node, DataFolder(), &files);
        Motion* motion = movingMotion(static_cast<float>(i % 50));
        motion->parentIndex = i == 0 ? -1 : (i + 1) / 2; // a binary tree of parents
        instance->addMotion3d(motion, String("m"));
    }
    node->startMotion();
    node->composeLocalMatrices();
    node->treeSortParentObject(0);
    long before = allocations.load();
    for (auto _ : state) {
        node->increaseTime(1.0f, 0.0f, 100.0f);
        node->startMotion();
        node->composeLocalMatrices();
        node->treeSortParentObject(0);
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] = static_cast<double>(allocations.load() - before);
    state.SetItemsProcessed(state.iterations() * count); // instances/s
}
BENCHMARK(BM_SceneNode_frame)->Arg(1000); // nine-channel instances

BENCHMARK_MAIN();
