// Scene file parsing: the largest sample scene (newer-dialect keyword layout
// read as the older dialect, 234 KB) and a generated newer-dialect scene of
// 200 objects with 60 keys per channel, each from its plain text and from its
// scrambled companion. Meshes are absent: this measures the parser alone.
#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "core/DataFolder.h"
#include "scene/LwsLoader.h"
#include "assets/SGI.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "scene/SceneNode.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string envelopes(int keys) {
    std::string text = "NumChannels 9\n";
    for (int c = 0; c < 9; c++) {
        text += "Channel " + std::to_string(c) + "\n{ Envelope\n  " + std::to_string(keys) + "\n";
        for (int k = 0; k < keys; k++)
            text += "  Key " + std::to_string(k * 0.5) + " " + std::to_string(k / 30.0) + " 0 0 0 0 0 0 0\n";
        text += "  Behaviors 1 1\n}\n";
    }
    return text;
}

class SceneFiles {
public:
    SceneFiles() {
        char templ[] = "/tmp/bench-scene-XXXXXX";
        folder = ::mkdtemp(templ) ? templ : "/tmp";
        std::string text = "LWSC\n3\nPreviewFirstFrame 0\nPreviewLastFrame 60\n";
        const std::string motion = envelopes(60);
        for (int i = 0; i < 200; i++)
            text += "LoadObjectLayer 1 Objects/part" + std::to_string(i) + ".lwo\nObjectMotion\n" + motion +
                    "ParentItem 10000000\n";
        std::ofstream(folder + "/generated.lws") << text;
        generatedBytes = static_cast<int64_t>(text.size());
    }
    ~SceneFiles() { std::system(("rm -rf '" + folder + "'").c_str()); }
    std::string folder;
    int64_t generatedBytes;
};

SceneFiles& files() {
    static SceneFiles instance;
    return instance;
}

void parseOnce(const std::string& path, bool companion) {
    FileLookup files;
    ObjectLinkedList<SGI> textures, textures2;
    ObjectLinkedList<Mesh> meshes;
    ObjectArrayList<SceneNode> nodes;
    // the scene's own folder stands for its data folder: its objects are missing alike, its companion is written
    LwsLoader loader(&textures, &textures2, &nodes, &meshes, DataFolder(path.substr(0, path.rfind('/'))), &files);
    loader.setCompanionWriting(companion);
    loader.read(path.c_str());
    benchmark::DoNotOptimize(nodes.getSize());
}

void BM_ParseSampleTrack(benchmark::State& state) {
    // the shared data lies beside the source tree
    std::string source = __FILE__;
    source = source.substr(0, source.rfind('/'));
    const std::string path = source + "/../../shared/lightwave/scenes/track1.lws";
    for (auto _ : state)
        parseOnce(path, false);
    state.SetBytesProcessed(state.iterations() * 233960);
}

void BM_ParseGenerated(benchmark::State& state) {
    const bool companion = state.range(0) != 0;
    const std::string path = files().folder + "/generated.lws";
    if (companion)
        parseOnce(path, true); // writes generated.ch, preferred from now on
    else
        std::remove((files().folder + "/generated.ch").c_str());
    for (auto _ : state)
        parseOnce(path, false);
    state.SetBytesProcessed(state.iterations() * files().generatedBytes);
    state.SetLabel(companion ? "from the .ch companion" : "from the plain text");
}

} // namespace

BENCHMARK(BM_ParseSampleTrack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseGenerated)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
