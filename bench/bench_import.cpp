// Import of large generated models (a 1,000,000-triangle OBJ, a
// 100,000-polygon LWO2 and a 20,000-patch LWO2 subdivided twice into 640,000
// triangles) and the player's load of the result, first from the text render
// mesh (which writes the binary cache) and then from that cache.
// Peak memory is the process's maximum resident set after each case; the cases
// run in order of size, so each figure is that case's own peak.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "core/DataFolder.h"
#include "assets/SGI.h"
#include "core/ObjectLinkedList.h"
#include "import/ModelConverter.h"

namespace {

namespace fs = std::filesystem;

const int kObjColumns = 1000, kObjRows = 500; // 1000 x 500 quads: 1,000,000 triangles
const int kLwoColumns = 400, kLwoRows = 250;  // 100,000 quads
const int kPatchColumns = 200, kPatchRows = 100; // 20,000 quad patches

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A scratch folder with the generated models and the data folder, made once.
class Models {
public:
    Models() {
        char pattern[] = "/tmp/bench-import-XXXXXX";
        root = mkdtemp(pattern) != nullptr ? pattern : "/tmp/bench-import";
        writeObj();
        writeLwo("ground.lwo", "FACE", kLwoColumns, kLwoRows);
        writeLwo("hills.lwo", "PTCH", kPatchColumns, kPatchRows);
    }
    ~Models() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string root;

private:
    // a wavy grid, so that no triangle is degenerate and the bounds are real
    static float height(int x, int y) { return 0.05f * static_cast<float>((x * 7 + y * 13) % 11); }

    void writeObj() {
        std::ofstream out(root + "/grid.obj");
        out << "mtllib grid.mtl\nusemtl stone\n";
        char line[96];
        for (int y = 0; y <= kObjRows; y++)
            for (int x = 0; x <= kObjColumns; x++) {
                std::snprintf(line, sizeof line, "v %d %.2f %d\nvt %.5f %.5f\n", x, height(x, y), y,
                              double(x) / kObjColumns, double(y) / kObjRows);
                out << line;
            }
        for (int y = 0; y < kObjRows; y++)
            for (int x = 0; x < kObjColumns; x++) {
                const int a = y * (kObjColumns + 1) + x + 1, b = a + 1, c = a + kObjColumns + 2,
                          d = a + kObjColumns + 1;
                std::snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d\nf %d/%d %d/%d %d/%d\n", a, a, b, b, c, c, a, a,
                              c, c, d, d);
                out << line;
            }
        std::ofstream(root + "/grid.mtl") << "newmtl stone\nKd 0.6 0.5 0.4\n";
    }

    static void put2(std::string& s, unsigned v) {
        s += static_cast<char>(v >> 8);
        s += static_cast<char>(v);
    }
    static void put4(std::string& s, uint32_t v) {
        put2(s, v >> 16);
        put2(s, v & 0xFFFF);
    }
    static void putFloat(std::string& s, float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        put4(s, v);
    }
    static void putIndex(std::string& s, uint32_t v) { // LWO2 index: two bytes, or four from 0xFF00
        if (v < 0xFF00)
            put2(s, v);
        else
            put4(s, 0xFF000000u | v);
    }
    static std::string chunk(const char* id, const std::string& body) {
        std::string s(id, 4);
        put4(s, static_cast<uint32_t>(body.size()));
        return s + body + (body.size() % 2 ? std::string(1, '\0') : std::string());
    }

    // a grid of columns x rows quads of the given kind (FACE, or PTCH patches)
    void writeLwo(const char* name, const char* kind, int columns, int rows) {
        std::string points, polygons = kind, uvs = std::string("TXUV") + '\0' + '\2' + "uv" + '\0' + '\0';
        uint32_t n = 0;
        for (int y = 0; y <= rows; y++)
            for (int x = 0; x <= columns; x++, n++) {
                putFloat(points, static_cast<float>(x));
                putFloat(points, height(x, y));
                putFloat(points, static_cast<float>(y));
                putIndex(uvs, n);
                putFloat(uvs, static_cast<float>(x) / columns);
                putFloat(uvs, static_cast<float>(y) / rows);
            }
        const uint32_t stride = static_cast<uint32_t>(columns) + 1;
        for (int y = 0; y < rows; y++)
            for (int x = 0; x < columns; x++) {
                const uint32_t a = static_cast<uint32_t>(y) * stride + static_cast<uint32_t>(x);
                put2(polygons, 4);
                for (uint32_t corner : {a, a + stride, a + stride + 1, a + 1})
                    putIndex(polygons, corner);
            }
        std::string body = "LWO2" + chunk("TAGS", std::string("Ground\0", 7) + '\0') +
                           chunk("LAYR", std::string(18, '\0')) + chunk("PNTS", points) + chunk("VMAP", uvs) +
                           chunk("POLS", polygons);
        std::string file = "FORM";
        put4(file, static_cast<uint32_t>(body.size()));
        std::ofstream(root + "/" + name, std::ios::binary) << file << body;
    }
};

Models& models() {
    static Models made;
    return made;
}

void importModel(benchmark::State& state, const char* file, const char* name) {
    const std::string data = models().root + "/data";
    int triangles = 0;
    for (auto _ : state) {
        ModelConverter converter(data);
        converter.quiet = true;
        if (!converter.convert(models().root + "/" + file, name, 0, ModelConverter::Options()))
            state.SkipWithError(converter.error.c_str());
        triangles = converter.mesh.triangleCount();
    }
    state.counters["triangles"] = triangles;
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_Import_Lwo2_100kPolygons(benchmark::State& state) {
    importModel(state, "ground.lwo", "ground");
}
void BM_Import_Lwo2_20kPatches_Level2(benchmark::State& state) {
    importModel(state, "hills.lwo", "hills"); // the default level, 2
}
void BM_Import_Obj_1MTriangles(benchmark::State& state) {
    importModel(state, "grid.obj", "grid");
}

// The player's load of the imported mesh; the first load reads the text and
// writes the binary cache, every later one reads the cache.
void loadMesh(benchmark::State& state, const char* name, bool fromCache) {
    FileLookup files;
    const std::string root = models().root;
    const DataFolder data(root + "/data");
    const String object = data.file("object/") + name + ".lwo";
    const std::string cache = root + "/data/object/vertbin/" + name + ".vertbin";
    std::remove(cache.c_str());
    if (fromCache) {
        ObjectLinkedList<SGI> textures;
        Mesh first(&textures, data, &files);
        first.load(object);
    }
    int polygons = 0;
    for (auto _ : state) {
        if (!fromCache) {
            state.PauseTiming();
            std::remove(cache.c_str());
            state.ResumeTiming();
        }
        ObjectLinkedList<SGI> textures;
        Mesh mesh(&textures, data, &files);
        mesh.load(object);
        polygons = mesh.getPolygonCount();
    }
    state.counters["triangles"] = polygons;
}

void BM_Load_Obj_1MTriangles_Text(benchmark::State& state) {
    loadMesh(state, "grid", false);
}
void BM_Load_Obj_1MTriangles_Cache(benchmark::State& state) {
    loadMesh(state, "grid", true);
}

} // namespace

BENCHMARK(BM_Import_Lwo2_100kPolygons)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Import_Lwo2_20kPatches_Level2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Import_Obj_1MTriangles)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Load_Obj_1MTriangles_Text)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Load_Obj_1MTriangles_Cache)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
