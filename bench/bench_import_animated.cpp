// Import of a generated glTF scene of 1,000 animated nodes with 1,000 keys each
// (a translation and a rotation channel per node, LINEAR). The scene written can
// be played with `demoplay --bench` in the folder the benchmark names, which
// gives the player's start-up and time per frame for it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import/AnimatedSceneImporter.h"

namespace {

namespace fs = std::filesystem;

// Each node has a translation and a rotation channel of kKeys keys, so the buffer holds 108 cube
// floats, 1,000 shared times and 1,000 × 1,000 × (3 + 4) key values: 7,001,108 floats, or
// 28,004,432 bytes.
const int kNodes = 1000, kKeys = 1000;

// ru_maxrss is the largest resident set the process has reached so far; dividing by 1024 turns the
// kilobyte figure that Linux reports into megabytes.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The glTF text and its buffer (crowd.bin beside it): one cube shared by every
// node, one accessor of key times shared by every channel.
void writeCrowd(const std::string& folder) {
    std::vector<float> floats;
    std::string accessors, views;
    auto add = [&](size_t count, const char* type, size_t width, const std::string& bounds) {
        // The caller appends the values before calling add, so the view starts count × width
        // floats back from the end. For the cube, 108 floats are present and 108 are new, giving
        // offset 0; for the times, 1,108 are present and 1,000 are new, giving 108 × 4 = 432
        // bytes.
        const size_t offset = (floats.size() - count * width) * 4; // the values were just appended
        views += std::string(views.empty() ? "" : ",") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                 ",\"byteLength\":" + std::to_string(count * width * 4) + "}";
        // Each view object holds exactly one '{', so counting them minus one gives the index of
        // the view just added. 5126 is glTF's FLOAT component type.
        accessors += std::string(accessors.empty() ? "" : ",") +
                     "{\"bufferView\":" + std::to_string(std::count(views.begin(), views.end(), '{') - 1) +
                     ",\"componentType\":5126,\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" +
                     bounds + "}";
        // Views and accessors are appended one for one, so the new view's index is also the new
        // accessor's index.
        return std::count(views.begin(), views.end(), '{') - 1;
    };
    // Bit axis of the corner number picks +0.1 or -0.1 on that axis, so corners 0 to 7 are the
    // cube's eight corners, expanded into 36 vertices with no index buffer.
    for (int i = 0; i < 36; i++) { // 12 triangles, unindexed
        static const int faces[36] = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                      2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
        for (int axis = 0; axis < 3; axis++)
            floats.push_back(faces[i] & (1 << axis) ? 0.1f : -0.1f);
    }
    // glTF requires min and max on a POSITION accessor, so only the cube and the times carry
    // bounds.
    const long cube = add(36, "VEC3", 3, ",\"min\":[-0.1,-0.1,-0.1],\"max\":[0.1,0.1,0.1]");
    // Keys are 1/30 s apart, so the last of 1,000 keys falls at 999 / 30 ≈ 33.3 s.
    for (int k = 0; k < kKeys; k++)
        floats.push_back(float(k) / 30.0f);
    const long times =
        add(kKeys, "SCALAR", 1, ",\"min\":[0],\"max\":[" + std::to_string(float(kKeys - 1) / 30.0f) + "]");
    std::string nodes, channels, samplers;
    for (int n = 0; n < kNodes; n++) {
        // 40 columns by 25 rows place all 1,000 nodes half a unit apart. For example, node 41 sits
        // at x = (1 − 20) × 0.5 = −9.5 and y = (1 − 12) × 0.5 = −5.5.
        const float x = float(n % 40 - 20) * 0.5f, y = float(n / 40 % 25 - 12) * 0.5f;
        nodes += std::string(n ? "," : "") + "{\"name\":\"n" + std::to_string(n) + "\",\"mesh\":0}";
        for (int k = 0; k < kKeys; k++)
            floats.insert(floats.end(), {x, y + 0.5f * std::sin(0.1f * float(k) + float(n)), -20.0f});
        const long moves = add(kKeys, "VEC3", 3, "");
        for (int k = 0; k < kKeys; k++) {
            // The quaternion (0, sin, 0, cos) in glTF's x, y, z, w order turns the node about y by
            // 0.05 × k + n radians.
            const float half = (0.05f * float(k) + float(n)) / 2.0f;
            floats.insert(floats.end(), {0.0f, std::sin(half), 0.0f, std::cos(half)});
        }
        const long turns = add(kKeys, "VEC4", 4, "");
        // Both samplers of a node share the one times accessor. No interpolation is written, which
        // glTF reads as LINEAR.
        for (long output : {moves, turns}) {
            samplers += std::string(samplers.empty() ? "" : ",") + "{\"input\":" + std::to_string(times) +
                        ",\"output\":" + std::to_string(output) + "}";
            // Only the sampler string is counted, and each sampler has one '{', so the result is
            // the index of the sampler just added.
            channels += std::string(channels.empty() ? "" : ",") +
                        "{\"sampler\":" + std::to_string(std::count(samplers.begin(), samplers.end(), '{') - 1) +
                        ",\"target\":{\"node\":" + std::to_string(n) + ",\"path\":\"" +
                        (output == moves ? "translation" : "rotation") + "\"}}";
        }
    }
    // Every node is a root of scene 0.
    std::string roots;
    for (int n = 0; n < kNodes; n++)
        roots += std::string(n ? "," : "") + std::to_string(n);
    // The buffer's byteLength in the text is the same floats.size() × 4 written here.
    std::ofstream(folder + "/crowd.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(floats.data()), std::streamsize(floats.size() * 4));
    std::ofstream(folder + "/crowd.gltf")
        << "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" << roots << "]}],\"nodes\":["
        << nodes << "],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" << cube << "}}]}],\"accessors\":["
        << accessors << "],\"bufferViews\":[" << views << "],\"buffers\":[{\"byteLength\":" << floats.size() * 4
        << ",\"uri\":\"crowd.bin\"}],\"animations\":[{\"name\":\"crowd\",\"channels\":[" << channels
        << "],\"samplers\":[" << samplers << "]}]}";
}

void BM_Import_Gltf_1000Nodes_1000Keys(benchmark::State& state) {
    char pattern[] = "/tmp/bench-animated-XXXXXX";
    // If mkdtemp fails, a fixed folder is used instead.
    const std::string root = mkdtemp(pattern) != nullptr ? pattern : "/tmp/bench-animated";
    writeCrowd(root);
    bool written = false;
    for (auto _ : state) {
        AnimatedSceneImporter importer(root + "/data", nullptr);
        // Only Result::scene counts as success; any other result skips the benchmark with the
        // importer's error.
        written = importer.importScene(root + "/crowd.gltf", AnimatedSceneImporter::Options()) ==
                  AnimatedSceneImporter::Result::scene;
        if (!written)
            state.SkipWithError(importer.error.c_str());
    }
    std::error_code code;
    // With an error_code, file_size returns uintmax_t(−1) instead of throwing when the scene file
    // is absent.
    state.counters["scene_MB"] = double(fs::file_size(root + "/data/Scene/crowd.lws", code)) / 1e6;
    state.counters["peak_MB"] = peakMegabytes();
    // With DEMOPLAY_BENCH_KEEP set, the folder stays behind so the written scene can be played.
    if (std::getenv("DEMOPLAY_BENCH_KEEP") != nullptr)
        std::printf("kept %s: demoplay --bench there plays it\n", root.c_str());
    else
        fs::remove_all(root, code);
}

} // namespace

BENCHMARK(BM_Import_Gltf_1000Nodes_1000Keys)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
