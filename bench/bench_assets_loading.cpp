// Load times of meshes and textures from their source files and from the
// binary caches written on first load: the caches exist to make loading fast.
#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "assets/SGI.h"
#include "core/FileTools.h"
#include "core/ObjectLinkedList.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const int kGridSide = 101; // 101 x 101 vertices: 20,000 triangles
const int kTextureSide = 512;

// A scratch folder holding data/object/{vertexe,vertbin}/grid.* and
// data/texturer/wood.rgb with data/texturerbin/wood.bin, made once.
class BenchData {
public:
    FileLookup files; // the lookup the loads below share
    // Each folder is made before writeMesh and writeTexture write into it. writeMesh must run
    // first because writeTexture loads the grid mesh from the text it wrote.
    BenchData() {
        char templ[] = "/tmp/bench-assets-XXXXXX";
        root = ::mkdtemp(templ) ? templ : "/tmp";
        for (const char* folder : {"/data", "/data/object", "/data/object/vertexe", "/data/object/vertbin",
                                   "/data/texturer", "/data/texturerbin"})
            ::mkdir((root + folder).c_str(), 0755);
        writeMesh();
        writeTexture();
    }
    // Removes the whole scratch tree through the shell, with the root quoted in single quotes.
    ~BenchData() { std::system(("rm -rf '" + root + "'").c_str()); }

    std::string path(const char* relative) const { return root + "/" + relative; }

private:
    void writeMesh() {
        std::ostringstream text;
        // 100 x 100 quads of two triangles each gives 20,000 polygons for 101 x 101 = 10,201
        // vertices.
        const int triangles = 2 * (kGridSide - 1) * (kGridSide - 1);
        text << "VertexList NumberOfPolygons: " << triangles << " NumberOfVertices: " << kGridSide * kGridSide << "\n";
        for (int y = 0; y + 1 < kGridSide; y++) {
            for (int x = 0; x + 1 < kGridSide; x++) {
                // Vertex a is the quad's corner and a + kGridSide is the one a row further. At x =
                // y = 0 the two triangles are (0, 1, 102) and (0, 102, 101).
                const int a = y * kGridSide + x;
                text << "Points Point1: " << a << " Point2: " << a + 1 << " Point3: " << a + kGridSide + 1 << "\n";
                text << "Points Point1: " << a << " Point2: " << a + kGridSide + 1 << " Point3: " << a + kGridSide
                     << "\n";
            }
        }
        // Vertices come after all polygons. Z is (x * y % 7) * 0.5, from 0 to 3: for x = 3 and y =
        // 4, 12 % 7 = 5 gives 2.5.
        for (int y = 0; y < kGridSide; y++)
            for (int x = 0; x < kGridSide; x++)
                text << "Vertex X: " << x * 0.125f << " Y: " << y * 0.25f << " Z: " << (x * y % 7) * 0.5f << "\n";
        // The one texture is named by its full path in the scratch folder, which writeTexture
        // fills next.
        text << "TextureSize 1\nTextureName " << path("data/texturer/wood.rgb") << "\n";
        for (int i = 0; i < triangles; i++)
            text << "Polygon U1: 0.125 V1: 0.5 U2: 0.75 V2: 0.5 U3: 0.25 V3: 1 Colour: 3 Texture: 0\n";
        // The temporary stream writes the text and closes at the end of the statement, before
        // writeTexture runs.
        std::ofstream(path("data/object/vertexe/grid.vertexe")) << text.str();
    }

    void writeTexture() {
        // A zeroed 512-byte header. Bytes 6-7 and 8-9 hold 512 as two big-endian bytes: 512 >> 8 =
        // 2 and 512 & 0xFF = 0.
        std::string file(512, '\0');
        file[6] = static_cast<char>(kTextureSide >> 8);
        file[7] = static_cast<char>(kTextureSide & 0xFF);
        file[8] = file[6];
        file[9] = file[7];
        // 4 * 512 * 512 = 1,048,576 data bytes follow the header, each the low byte of (i * 31) >>
        // 3.
        for (int i = 0; i < 4 * kTextureSide * kTextureSide; i++)
            file += static_cast<char>((i * 31) >> 3);
        std::ofstream(path("data/texturer/wood.rgb"), std::ios::binary) << file;
        // Reading wood.rgb once here is the first load that the binary-cache benchmark depends on.
        SGI writesCache(String(path("data/texturer/wood.rgb").c_str()), &files);
        ObjectLinkedList<SGI> textures;
        Mesh mesh(&textures, DataFolder(path("data")), &files);
        mesh.load(String(path("data/object/grid.lwo").c_str())); // writes grid.vertbin
    }

    std::string root;
};

// A function-local static, built on the first call and torn down at exit. Each benchmark calls it
// before its timed loop, so building the files is never timed.
BenchData& data() {
    static BenchData shared;
    return shared;
}

void BM_Mesh_readRenderMesh_vertexe(benchmark::State& state) {
    FileLookup files;
    const String file(data().path("data/object/vertexe/grid.vertexe").c_str());
    ObjectLinkedList<SGI> textures;
    for (auto _ : state) {
        Mesh mesh(&textures, DataFolder(data().path("data")), &files);
        // Cache writing is switched off for the timed parse. The .vertbin that the next benchmark
        // reads comes only from BenchData.
        mesh.setCacheWriting(false);
        benchmark::DoNotOptimize(mesh.readRenderMesh(file));
    }
    // 20,000 triangles per iteration, reported as triangles per second.
    state.SetItemsProcessed(state.iterations() * 2 * (kGridSide - 1) * (kGridSide - 1)); // triangles/s
}
BENCHMARK(BM_Mesh_readRenderMesh_vertexe)->Unit(benchmark::kMillisecond);

void BM_Mesh_readBinList_vertbin(benchmark::State& state) {
    FileLookup files;
    const String file(data().path("data/object/vertbin/grid.vertbin").c_str());
    ObjectLinkedList<SGI> textures;
    for (auto _ : state) {
        Mesh mesh(&textures, DataFolder(data().path("data")), &files);
        // After SkipWithError the loop ends at its next check, so a missing cache costs one
        // iteration.
        if (!mesh.readBinList(file))
            state.SkipWithError("the .vertbin cache was not written");
    }
    state.SetItemsProcessed(state.iterations() * 2 * (kGridSide - 1) * (kGridSide - 1));
}
BENCHMARK(BM_Mesh_readBinList_vertbin)->Unit(benchmark::kMillisecond);

void BM_SGI_readImageFile(benchmark::State& state) {
    FileLookup files;
    const String file(data().path("data/texturer/wood.rgb").c_str());
    for (auto _ : state) {
        SGI texture;
        benchmark::DoNotOptimize(texture.readImageFile(file, &files));
    }
    // One 512 x 512 texture, or 262,144 texels, per iteration.
    state.SetItemsProcessed(state.iterations() * kTextureSide * kTextureSide); // texels/s
}
BENCHMARK(BM_SGI_readImageFile)->Unit(benchmark::kMillisecond);

void BM_SGI_readBinaryCacheFile(benchmark::State& state) {
    FileLookup files;
    const String file(data().path("data/texturerbin/wood.bin").c_str());
    for (auto _ : state) {
        SGI texture;
        if (!texture.readBinaryCacheFile(file, &files))
            state.SkipWithError("the binary texture cache was not written");
    }
    state.SetItemsProcessed(state.iterations() * kTextureSide * kTextureSide);
}
BENCHMARK(BM_SGI_readBinaryCacheFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
