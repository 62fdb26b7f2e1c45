// How loading and frame time follow the number of items in a scene, over the scenes of
// demoplay-make-stress (tools/stress/StressScene.h): object lines naming different meshes,
// AddNullObject lines of one node, chains of lights and of nulls with the camera below the
// last, and a chain of bones of one mesh. Every case reports "per_item", the time divided
// by the number of items: it stays flat as N grows when the cost is linear in N. The load
// cases also report "heap_per_item", the bytes of heap a loaded scene keeps per item.
//
// Scene files are written into a scratch folder that the benchmark works in. Meshes of the
// object scenes are put into the registry beforehand (as the inspector does), so that the
// timed load is the scene's own work, not reading ten thousands of mesh files.
// One thread, one core.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tools/stress/StressScene.h"
#include "core/DataFolder.h"
#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "scene/LwsLoader.h"
#include "assets/SGI.h"
#include "core/Binary.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "core/ProblemReport.h"
#include "engine/Scene3d.h"
#include "scene/ObjectInstance.h"
#include "scene/SceneNode.h"
#include "scene/Motion.h"

namespace {

// A scratch demo folder (data/Scene, data/object/...) the process works in from the first use.
class ScratchDemo {
public:
    static ScratchDemo& get() {
        static ScratchDemo demo;
        return demo;
    }
    bool ok() const { return ready; }
    std::string file(const std::string& inside) const { return root + "/" + inside; } // a path inside
    DataFolder data() const { return DataFolder(file("data")); }

    bool writeFile(const std::string& inside, const std::string& text) {
        FILE* f = std::fopen(file(inside).c_str(), "wb");
        bool written = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (f != nullptr && std::fclose(f) != 0)
            written = false;
        return written;
    }

private:
    ScratchDemo() {
        char folder[] = "/tmp/bench_engine_scale_XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        root = folder;
        for (const char* sub : {"data", "data/Scene", "data/object", "data/object/vertexe", "data/object/vertbin",
                                "data/texturer", "data/texturerbin"})
            if (mkdir(file(sub).c_str(), 0755) != 0)
                return;
        ready = writeFile("data/object/vertexe/tri.vertexe", stress::triangleMesh(false)) &&
                writeFile("data/object/vertexe/skin.vertexe", stress::triangleMesh(true));
    }
    std::string root; // the scratch folder, holding data/
    bool ready = false;
};

// The registries an engine owns, a scene loaded from a text over them.
struct LoadedScene {
    ProblemReport problems{"demoplay", false}; // missing meshes are reported quietly here
    FileLookup files{problems};                // the lookup the loads below share
    ObjectLinkedList<SGI> textures, textures2;
    ObjectLinkedList<Mesh> meshes;
    Scene3d* scene = nullptr;

    LoadedScene() { textures.addLast(new SGI(), String("NULL")); }
    ~LoadedScene() { delete scene; } // before the registries it borrows

    // count meshes named m0, m1, ... of one triangle, as a first load would have made them
    void preloadMeshes(int count) {
        for (int i = 0; i < count; i++) {
            Mesh* mesh = new Mesh(&textures, ScratchDemo::get().data(), &files);
            mesh->setCacheWriting(false);
            mesh->load(String(ScratchDemo::get().file("data/object/tri.lwo").c_str()));
            meshes.addLast(mesh, String(stress::meshName(i).c_str()));
        }
    }

    void load(const char* inside) { // a scene file inside the scratch folder
        delete scene;
        scene = new Scene3d(&textures, &textures2, &meshes, true, ScratchDemo::get().data(), &files);
        scene->setCompanionWriting(false);
        scene->lwsLoad(ScratchDemo::get().file(inside).c_str());
        scene->setViewPort(0, 0, 64, 48);
    }
};

void reportPerItem(benchmark::State& state, int items) {
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["per_item"] = benchmark::Counter(
        static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Heap bytes in use (glibc's count of the blocks handed out); 0 where unknown.
size_t heapInUse() {
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 33)
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

// "heap_per_item": the heap one more (untimed) load of the scene keeps, per item,
// the world's registries as they are.
void reportHeapPerItem(benchmark::State& state, LoadedScene* world, const char* path, int items) {
    delete world->scene;
    world->scene = nullptr;
    const size_t before = heapInUse();
    world->load(path);
    const size_t after = heapInUse();
    state.counters["heap_per_item"] = after > before ? static_cast<double>(after - before) / items : 0.0;
}

bool writeScene(benchmark::State& state, const std::string& path, const std::string& text) {
    if (!ScratchDemo::get().ok() || !ScratchDemo::get().writeFile(path, text)) {
        state.SkipWithError("cannot write the scene into the scratch folder");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- loading

// N object lines, each naming its own mesh: one registry lookup per line.
void BM_SceneLoad_Objects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (!writeScene(state, "data/Scene/objects.lws", stress::objectsScene(n)))
        return;
    LoadedScene world;
    world.preloadMeshes(n);
    for (auto _ : state) {
        world.load("data/Scene/objects.lws");
        benchmark::DoNotOptimize(world.scene->getSceneNodes()->getSize());
    }
    reportPerItem(state, n);
    reportHeapPerItem(state, &world, "data/Scene/objects.lws", n);
}
BENCHMARK(BM_SceneLoad_Objects)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// The same lines with every mesh missing: each line looks for three kinds of mesh
// file, keeps an empty mesh record and reports the mesh (quietly here). Every
// load starts from empty registries, as the first load of a demo does.
void BM_SceneLoad_MissingMeshes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (!writeScene(state, "data/Scene/missing.lws", stress::objectsScene(n)))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        LoadedScene* world = new LoadedScene();
        state.ResumeTiming();
        world->load("data/Scene/missing.lws");
        benchmark::DoNotOptimize(world->scene->getSceneNodes()->getSize());
        state.PauseTiming();
        delete world;
        state.ResumeTiming();
    }
    reportPerItem(state, n);
    LoadedScene world;
    reportHeapPerItem(state, &world, "data/Scene/missing.lws", n);
}
BENCHMARK(BM_SceneLoad_MissingMeshes)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// N AddNullObject lines of one name: one node with N instances.
void BM_SceneLoad_Instances(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (!writeScene(state, "data/Scene/instances.lws", stress::instancesScene(n)))
        return;
    LoadedScene world;
    for (auto _ : state) {
        world.load("data/Scene/instances.lws");
        benchmark::DoNotOptimize(world.scene->getSceneNodes()->getSize());
    }
    reportPerItem(state, n);
    reportHeapPerItem(state, &world, "data/Scene/instances.lws", n);
}
BENCHMARK(BM_SceneLoad_Instances)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- frames

void frames(benchmark::State& state, const std::string& name, const std::string& text, int n) {
    const std::string path = "data/Scene/" + name + ".lws";
    if (!writeScene(state, path, text))
        return;
    LoadedScene world;
    world.load(path.c_str());
    if (!world.scene->hasCamera()) {
        state.SkipWithError("the scene has no camera");
        return;
    }
    for (auto _ : state)
        world.scene->run(0.5f);
    reportPerItem(state, n);
}

// N lights, each parented to the one before: the headlight rule walks the chains.
void BM_SceneFrame_LightChain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    frames(state, "lights", stress::lightsScene(n), n);
}
BENCHMARK(BM_SceneFrame_LightChain)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

// N nulls in one chain, the camera below the last: the camera's chain is N deep.
void BM_SceneFrame_NullChain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    frames(state, "nulls", stress::nullsScene(n), n);
}
BENCHMARK(BM_SceneFrame_NullChain)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

// N AddNullObject instances of one node, per frame.
void BM_SceneFrame_Instances(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    frames(state, "instances", stress::instancesScene(n), n);
}
BENCHMARK(BM_SceneFrame_Instances)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- bones

// One object of one triangle and a chain of N bones, each a node parented to the one before
// (the first to the object). Built directly: a scene file numbers at most 4,096 bones.
struct BoneChainScene {
    FileLookup files; // the lookup the loads below share
    ObjectArrayList<SceneNode> nodes;
    ObjectLinkedList<Mesh> meshes;
    ObjectInstance* object;

    static Motion* still(float z) {
        Motion* motion = new Motion(Motion::ITEM_CHANNEL_COUNT);
        const float values[9] = {0, 0, z, 0, 0, 0, 1, 1, 1};
        for (int i = 0; i < 9; i++)
            motion->empty(i, values[i]);
        return motion;
    }

    explicit BoneChainScene(int boneCount) {
        SceneNode* node = new SceneNode(nullptr, nullptr, &meshes, &nodes);
        nodes.addLast(node, String("body"));
        object = node->addLwoObject(String("a/body.lwo"), true, node, DataFolder(), &files);
        object->addMotion3d(still(0.0f), String("m"));
        Mesh* mesh = new Mesh(nullptr, DataFolder(), &files);
        meshes.addLast(mesh, String("body"));
        Mesh::Vertices vertices;
        vertices.assign(3);
        for (int i = 0; i < 3; i++)
            vertices.x[i] = static_cast<float>(i);
        mesh->setGeometry(Mesh::FORMAT_RENDER, vertices, Mesh::Triangles());
        mesh->setBoneWeights(std::vector<float>(3, 1.0f));
        object->lwoLoad(mesh);
        for (int b = 0; b < boneCount; b++) {
            SceneNode* boneNode = new SceneNode(nullptr, nullptr, &meshes, &nodes);
            nodes.addLast(boneNode, String("bone") + String(b));
            ObjectInstance* bone = new ObjectInstance(ObjectInstance::KIND_BONE, &nodes, nullptr, false, boneNode);
            Motion* motion = still(0.001f);
            motion->sceneParentIndex = b + 1; // the object, or the bone before
            bone->addMotion3d(motion, String("m"));
            bone->boneState->restZ = 0.001f;
            bone->boneState->restLength = 0.001f;
            bone->boneState->boneOwner = object;
            boneNode->addBoneObject(String("bone") + String(b), bone);
        }
    }

    // what the scene does after loading: rest transforms and weights, skin info, chains
    void prepare() {
        for (int n = 1; n < nodes.getSize(); n++)
            nodes.getObject(n)->root->prepareBoneRestPose();
        for (int n = 0; n < nodes.getSize(); n++)
            nodes.getObject(n)->createBones();
    }
};

void BM_BoneChain_Prepare(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        BoneChainScene* scene = new BoneChainScene(n);
        state.ResumeTiming();
        scene->prepare();
        state.PauseTiming();
        delete scene;
        state.ResumeTiming();
    }
    reportPerItem(state, n);
}
BENCHMARK(BM_BoneChain_Prepare)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

void BM_BoneChain_Frame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BoneChainScene scene(n);
    scene.prepare();
    for (auto _ : state) {
        scene.object->updateBoneMatrix();
        scene.object->handleBones();
    }
    reportPerItem(state, n);
}
BENCHMARK(BM_BoneChain_Frame)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- first load

// What a first load does for each of N meshes without a cache: the cache is
// looked up ignoring letter case (missing), then written into the one cache
// folder, which so grows to N files. Each iteration works in a new folder.
void BM_FirstLoad_CacheLookups(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (!ScratchDemo::get().ok()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    static int round = 0;
    FileLookup files;
    Binary cache;
    cache.addInt(1);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string name = "first" + std::to_string(round++);
        const std::string folder = ScratchDemo::get().file("data/object/vertbin/" + name);
        const bool made = mkdir(folder.c_str(), 0755) == 0;
        state.ResumeTiming();
        if (!made) {
            state.SkipWithError("cannot make the cache folder");
            return;
        }
        for (int i = 0; i < n; i++) {
            const String path(ScratchDemo::get()
                                  .file("DATA/Object/VertBin/" + name + "/Mesh" + std::to_string(i) + ".vertbin")
                                  .c_str());
            benchmark::DoNotOptimize(files.findFile(path));
            files.writeCache(&cache, path);
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(std::system(("rm -rf '" + folder + "'").c_str())); // thousands of files a round
        state.ResumeTiming();
    }
    reportPerItem(state, n);
}
BENCHMARK(BM_FirstLoad_CacheLookups)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
