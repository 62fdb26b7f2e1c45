// Whole frames of a scene: 20 textured objects of 2,000 triangles each, tiled
// over a 640 x 480 picture (with some overlap), turning a little every frame.
// Frame/Whole runs Scene3d::run and reports frames per second, at 640 x 480 and
// 1920 x 1440 (the same view, more pixels) with the fill on 1, 2 or the default
// number of threads (argument 0); its time is wall-clock time. The other two
// repeat only the vertex transform, and the transform plus clipping and
// projection, over the same meshes and matrices, on one thread, so that
//   filling ~ Whole - TransformAndClip,  clipping ~ TransformAndClip - Transform.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "core/DataFolder.h"
#include "assets/SGI.h"
#include "core/FloatArrayList.h"
#include "core/FloatLinkedList.h"
#include "core/IntArrayList.h"
#include "core/IntLinkedList.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "engine/Scene3d.h"
#include "render/BandRenderer.h"
#include "render/Clipping3d.h"
#include "render/ScreenTriangle.h"
#include "scene/ObjectInstance.h"
#include "scene/SceneNode.h"
#include "scene/Motion.h"

namespace {

// The base viewport, which Frame/Whole restores when it ends and the clipping benchmark sizes its
// clipper to.
const int kWidth = 640, kHeight = 480;
const int kObjects = 20;
// 41 x 26 = 1,066 vertices per mesh.
const int kColumns = 40, kRows = 25; // quads per mesh: 40 x 25 x 2 = 2,000 triangles
const int kTextureSize = 256;

// A gently curved sheet of kColumns x kRows quads over [-1, 1]^2, texture once across it.
std::string sheetMesh() {
    // Polygons, vertices and surfaces fill separate streams in one pass because the file must list
    // all polygons, then all vertices, then the texture and per-polygon surfaces.
    std::ostringstream vertices, polygons, surfaces;
    const int across = kColumns + 1;
    for (int r = 0; r <= kRows; r++)
        for (int c = 0; c <= kColumns; c++) {
            // X steps by 0.05 and Y by 0.08 from -1 to 1. Z stays within ±0.15.
            const float x = -1.0f + 2.0f * c / kColumns, y = -1.0f + 2.0f * r / kRows;
            vertices << "Vertex X: " << x << " Y: " << y << " Z: " << 0.15f * std::sin(3.0f * x) * std::cos(2.0f * y)
                     << "\n";
        }
    for (int r = 0; r < kRows; r++)
        for (int c = 0; c < kColumns; c++) {
            // a is the quad's corner, b the next column, d the next row and e the diagonal. At r =
            // c = 0 these are 0, 1, 41 and 42, giving triangles (0, 1, 42) and (0, 42, 41).
            const int a = r * across + c, b = a + 1, d = a + across, e = d + 1;
            const float u0 = (float)c / kColumns, u1 = (float)(c + 1) / kColumns;
            const float v0 = (float)r / kRows, v1 = (float)(r + 1) / kRows;
            polygons << "Points Point1: " << a << " Point2: " << b << " Point3: " << e << "\n";
            polygons << "Points Point1: " << a << " Point2: " << e << " Point3: " << d << "\n";
            // The UVs follow the same corners: a = (u0, v0), b = (u1, v0), e = (u1, v1) and, in
            // the second triangle, d = (u0, v1).
            surfaces << "Polygon U1: " << u0 << " V1: " << v0 << " U2: " << u1 << " V2: " << v0 << " U3: " << u1
                     << " V3: " << v1 << " Colour: 0 Texture: 0\n";
            surfaces << "Polygon U1: " << u0 << " V1: " << v0 << " U2: " << u1 << " V2: " << v1 << " U3: " << u0
                     << " V3: " << v1 << " Colour: 0 Texture: 0\n";
        }
    std::ostringstream text;
    // 2,000 polygons and 1,066 vertices. The texture name must match the registry entry
    // "benchtexture" added in BenchScene.
    text << "VertexList NumberOfPolygons: " << kColumns * kRows * 2 << " NumberOfVertices: " << across * (kRows + 1)
         << "\n"
         << polygons.str() << vertices.str() << "TextureSize 1\nTextureName benchtexture\n"
         << surfaces.str();
    return text.str();
}

// A motion standing at (x, y, z) whose heading turns 0 ... 20 degrees over 100 frames.
Motion* turningMotion(float x, float y, float z) {
    // Channels 0 to 2 start at the given position, the next three at 0 and the last three at 1.
    Motion* motion = new Motion(9);
    const float values[9] = {x, y, z, 0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 9; i++)
        motion->empty(i, values[i]);
    // Two linear keys with zero tension, continuity and bias: a heading of -10 at time 0 and 10 at
    // time 100.
    FloatLinkedList v, t, tension, continuity, bias;
    IntLinkedList linear;
    v.addLast(-10.0f);
    v.addLast(10.0f);
    t.addLast(0.0f);
    t.addLast(100.0f);
    for (int k = 0; k < 2; k++) {
        linear.addLast(1);
        tension.addLast(0.0f);
        continuity.addLast(0.0f);
        bias.addLast(0.0f);
    }
    motion->addChannel(Motion::CHANNEL_HEADING, &v, &t, &linear, &tension, &continuity, &bias);
    // init runs only after the heading channel is added.
    motion->init();
    return motion;
}

// The scene and its registries, built once in a scratch folder for all benchmarks.
struct BenchScene {
    FileLookup files; // the lookup the loads below share
    ObjectLinkedList<SGI> textures, textures2;
    ObjectLinkedList<Mesh> meshes;
    // This stays null when the scratch folder cannot be made. frameWhole checks it and skips.
    Scene3d* scene = nullptr;
    ObjectInstance* objects[kObjects] = {};

    BenchScene() {
        char made[] = "/tmp/bench_engine-XXXXXX";
        if (mkdtemp(made) == nullptr)
            return;
        const std::string folder = made;
        for (const char* sub : {"/data", "/data/object", "/data/object/vertexe"})
            mkdir((folder + sub).c_str(), 0755);
        // The mesh text must exist before addLwoObject loads object/sheet.lwo below.
        std::ofstream(folder + "/data/object/vertexe/sheet.vertexe") << sheetMesh();
        const DataFolder data(folder + "/data");

        // A "NULL" entry comes first, then a hashed 256 x 256 texture whose texels are masked to
        // the low 24 bits.
        textures.addLast(new SGI(), String("NULL"));
        std::vector<unsigned int> texels((size_t)kTextureSize * kTextureSize);
        for (int i = 0; i < kTextureSize * kTextureSize; i++)
            texels[i] = (unsigned int)(i * 2654435761u) & 0x00FFFFFFu;
        textures.addLast(new SGI(kTextureSize, kTextureSize, texels), String("benchtexture"));

        scene = new Scene3d(&textures, &textures2, &meshes, true, data, &files);
        SceneNode* cameraNode = new SceneNode(&textures, &textures2, &meshes, scene->getSceneNodes());
        scene->getSceneNodes()->addLast(cameraNode, String("(unnamed)"));
        ObjectInstance* camera = new ObjectInstance(ObjectInstance::KIND_CAMERA, scene->getSceneNodes(),
                                                    cameraNode->instances, false, cameraNode);
        camera->setMotion(turningMotion(0, 0, 0));
        cameraNode->addCameraObject(String("(unnamed)"), camera);

        // 5 x 4 tiles at depth 6 to 9: at depth 6 the picture is 6 wide and 4.5 high.
        for (int i = 0; i < kObjects; i++) {
            // Five columns by four rows, with depth cycling 6 to 9. For i = 7: column 2, row 1,
            // depth 9, so x = 0 and y = -0.125 * 9 = -1.125.
            const int column = i % 5, row = i / 5;
            const float depth = 6.0f + (float)(i % 4);
            const float x = (-0.4f + 0.2f * column) * depth, y = (-0.375f + 0.25f * row) * depth;
            SceneNode* node = new SceneNode(&textures, &textures2, &meshes, scene->getSceneNodes());
            scene->getSceneNodes()->addLast(node, String(i));
            objects[i] = node->addLwoObject(data.file("object/sheet.lwo"), false, node, data, &files);
            objects[i]->addMotion3d(turningMotion(x, y, depth), String("(unnamed)"));
            // The 2-unit sheet becomes 0.28 * depth wide, against column steps of 0.2 * depth and
            // row steps of 0.25 * depth. At depth 6 that is 1.68 against 1.2 and 1.5, hence the
            // overlap.
            const float size = 0.14f * depth;
            objects[i]->motion->empty(Motion::CHANNEL_SCALE_X, size);
            objects[i]->motion->empty(Motion::CHANNEL_SCALE_Y, size);
            objects[i]->motion->empty(Motion::CHANNEL_SCALE_Z, size);
        }
        scene->setPreviewRange(0.0f, 100.0f);
        scene->finishAssembly();
        scene->setViewPort(0, 0, kWidth, kHeight);
        // One run at time 0 after assembly. The scratch folder is deleted right after it, so
        // nothing later can read from it.
        scene->run(0.0f);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    ~BenchScene() { delete scene; }

    // Counts depth-buffer entries below CLEAR_DEPTH over the current buffer size, so it must be
    // called before the viewport is reset.
    int coveredPixels() const {
        const int pixels = scene->getBufferWidth() * scene->getBufferHeight();
        int covered = 0;
        for (int i = 0; i < pixels; i++)
            covered += scene->getDepthBuffer()[i] < Scene3d::CLEAR_DEPTH;
        return covered;
    }
};

BenchScene& benchScene() {
    // Built on the heap and never deleted, so no destructor runs at exit.
    static BenchScene* scene = new BenchScene();
    return *scene;
}

// Arguments: picture width (4:3) and fill threads (0: the default, the machine's cores).
void frameWhole(benchmark::State& state) {
    BenchScene& bench = benchScene();
    if (bench.scene == nullptr || bench.objects[0] == nullptr || bench.objects[0]->mesh == nullptr) {
        state.SkipWithError("the bench scene could not be built");
        return;
    }
    // 4:3 pictures: 640 gives 480 and 1920 gives 1440.
    const int width = (int)state.range(0), height = width * 3 / 4;
    const int threads = state.range(1) > 0 ? (int)state.range(1) : BandRenderer::defaultThreadCount();
    // The renderer is local, so setRenderer(nullptr) must come before it is destroyed at the end
    // of the function.
    BandRenderer renderer(threads);
    bench.scene->setRenderer(&renderer);
    bench.scene->setViewPort(0, 0, width, height);
    // Every case plays the same 64 frames over and over, so the figures of different sizes and thread
    // counts compare the same pictures.
    bench.scene->forceResetScene();
    // This untimed reset and first frame make every case start from the same state.
    bench.scene->run(0.0f);
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 64 == 0)
            bench.scene->forceResetScene();
        bench.scene->run(0.25f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations());
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    // Coverage is that of the last frame drawn.
    state.counters["coverage%"] = 100.0 * bench.coveredPixels() / ((double)width * height);
    state.counters["threads"] = threads;
    // Detach the renderer and restore 640 x 480 so the next case and the other benchmarks start
    // from the base setup.
    bench.scene->setRenderer(nullptr);
    bench.scene->setViewPort(0, 0, kWidth, kHeight);
}

void frameTransform(benchmark::State& state) {
    BenchScene& bench = benchScene();
    for (auto _ : state) {
        // Uses each object's viewMatrix as the last scene run left it, since nothing here updates
        // it.
        for (ObjectInstance* object : bench.objects)
            object->mesh->calculateRotation(object->viewMatrix);
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

// The drawing loop without the mappers: transform, depth pre-test, clip, project.
void frameTransformAndClip(benchmark::State& state) {
    BenchScene& bench = benchScene();
    // A clipper and triangle of its own, so the scene's drawing state is not touched.
    Clipping3d ownClipper;
    Clipping3d* clipper = &ownClipper;
    ScreenTriangle ownTriangle{};
    ScreenTriangle* triangle = &ownTriangle;
    long long projected = 0;
    for (auto _ : state) {
        // Re-initialised every frame for the base picture, with depth limits 0 and 1060.
        clipper->init(kWidth, kHeight, 0.0f, 1060.0f);
        for (ObjectInstance* object : bench.objects) {
            Mesh* mesh = object->mesh;
            mesh->calculateRotation(object->viewMatrix);
            // Arrays are read after calculateRotation, so the pointers packed into clipMesh refer
            // to this frame's rotated vertices.
            const Mesh::Vertices& r = mesh->getRotated();
            const Mesh::Triangles& t = mesh->getTriangles();
            const Clipping3d::Mesh clipMesh = {r.x.data(),       r.y.data(),       r.z.data(),  t.corner1.data(),
                                               t.corner2.data(), t.corner3.data(), t.u1.data(), t.v1.data(),
                                               t.u2.data(),      t.v2.data(),      t.u3.data(), t.v3.data()};
            const float* z = r.z.data();
            for (int i = 0; i < mesh->getPolygonCount(); i++) {
                const float za = z[t.corner1[i]], zb = z[t.corner2[i]], zc = z[t.corner3[i]];
                // Skips a triangle whose corners all have z <= 0 or all have z >= 40. Corners at z
                // = -1, -2 and 0.5 pass.
                if (!(za > 0.0f || zb > 0.0f || zc > 0.0f) || !(za < 40.0f || zb < 40.0f || zc < 40.0f))
                    continue;
                clipper->clipPolygonAgainst6Planes(clipMesh, i);
                for (int slot = 0; slot < clipper->usedCount; slot++)
                    projected += clipper->getClippedData(triangle, 256.0f, 256.0f, slot, i);
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    // Averaged per frame and guarded against zero iterations.
    state.counters["projected/frame"] = state.iterations() > 0 ? (double)projected / state.iterations() : 0.0;
}

} // namespace

// 2 widths x 3 thread settings gives six cases. Real time is used because the fill runs on several
// threads.
BENCHMARK(frameWhole)
    ->Name("Frame/Whole")
    ->ArgNames({"width", "threads"})
    ->ArgsProduct({{640, 1920}, {1, 2, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(frameTransform)->Name("Frame/Transform")->Unit(benchmark::kMillisecond);
BENCHMARK(frameTransformAndClip)->Name("Frame/TransformAndClip")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
