// Tests of Mesh: cache paths, which file wins, and caches written on the first load and read on the next.
#include "assets/Mesh.h"

#include "AssetFixtures.h"
#include "assets/FileLookup.h"
#include "assets/SGI.h"
#include "core/Binary.h"
#include "core/ObjectLinkedList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using fixtures::ScratchFolder;
using fixtures::Surface;
using fixtures::Triangle;
using fixtures::Vertex;
using fixtures::Weight;

namespace {

// A unit square in the z = 0 plane made of two triangles, with two textures.
const std::vector<Vertex> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<Triangle> kSquareTriangles = {{0, 1, 2}, {0, 2, 3}};
const std::vector<Surface> kSquareSurfaces = {{0, 0, 1, 0, 1, 1, 5, 0}, {0, 0, 1, 1, 0, 1, 6, 1}};
const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

std::string pairImage() {
    return fixtures::sgiImage(2, 1, {10, 30, 50, 70, 20, 40, 60, 80});
}

// Every test works in a scratch folder of its own, with the texture registry as
// the engine starts it: one "NULL" entry.
class MeshTest : public ::testing::Test {
    FileLookup files; // the lookup the loads below share
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        textures.addLast(new SGI(), String("NULL"));
    }

    // The mesh of data/object/<base>.lwo, loaded as the scene loads it.
    std::unique_ptr<Mesh> load(const std::string& base, bool writeCaches = true) {
        std::unique_ptr<Mesh> mesh(new Mesh(&textures, folder.data(), &files));
        mesh->setCacheWriting(writeCaches);
        mesh->load(folder.at("data/object/" + base + ".lwo"));
        return mesh;
    }

    // data/object/vertexe/<base>.vertexe: the square naming textures a and b
    // (both images present), and the folder for its cache.
    void writeSquareMesh(const std::string& base = "square", bool withBones = false,
                         const std::vector<Weight>& weights = {}) {
        fixtures::writeFile(folder, "data/texturer/a.rgb", pairImage());
        fixtures::writeFile(folder, "data/texturer/b.rgb", pairImage());
        fixtures::makeFolders(folder, "data/object/vertbin");
        fixtures::writeFile(folder, "data/object/vertexe/" + base + ".vertexe",
                            fixtures::renderMeshText(kSquare, kSquareTriangles,
                                                     {"data/texturer/a.rgb", "data/texturer/b.rgb"}, kSquareSurfaces,
                                                     withBones, weights));
    }

    ScratchFolder folder;
    ObjectLinkedList<SGI> textures;
};

void expectSameMesh(const Mesh& a, const Mesh& b) {
    EXPECT_EQ(a.getVertices().x, b.getVertices().x);
    EXPECT_EQ(a.getVertices().y, b.getVertices().y);
    EXPECT_EQ(a.getVertices().z, b.getVertices().z);
    const Mesh::Triangles& s = a.getTriangles();
    const Mesh::Triangles& t = b.getTriangles();
    EXPECT_EQ(s.corner1, t.corner1);
    EXPECT_EQ(s.corner2, t.corner2);
    EXPECT_EQ(s.corner3, t.corner3);
    EXPECT_EQ(s.texture, t.texture);
    EXPECT_EQ(s.u1, t.u1);
    EXPECT_EQ(s.v1, t.v1);
    EXPECT_EQ(s.u2, t.u2);
    EXPECT_EQ(s.v2, t.v2);
    EXPECT_EQ(s.u3, t.u3);
    EXPECT_EQ(s.v3, t.v3);
    EXPECT_EQ(a.hasBoneWeights(), b.hasBoneWeights());
    EXPECT_EQ(a.getBoneWeights(), b.getBoneWeights());
}

} // namespace

TEST_F(MeshTest, derivesCachePathsFromObjectName) {
    FileLookup files;
    Mesh mesh(&textures, folder.data(), &files);
    EXPECT_EQ(mesh.getFormat(), Mesh::FORMAT_UNLOADED);
    mesh.load(folder.at("data/object/ship.lwo"));
    EXPECT_EQ(mesh.getBaseName(), String("ship"));
    EXPECT_EQ(mesh.getVertexPath(), folder.at("data/object/vertex/ship.vertex"));
    EXPECT_EQ(mesh.getVertexePath(), folder.at("data/object/vertexe/ship.vertexe"));
    EXPECT_EQ(mesh.getVertbinPath(), folder.at("data/object/vertbin/ship.vertbin"));
    EXPECT_EQ(mesh.getFormat(), Mesh::FORMAT_NONE);
    EXPECT_EQ(mesh.getVertexCount(), 0);
}

TEST_F(MeshTest, collisionMeshWinsOverRenderMesh) {
    writeSquareMesh("box");
    fixtures::writeFile(folder, "data/object/vertex/box.vertex", fixtures::geometryText(kSquare, kSquareTriangles));
    std::unique_ptr<Mesh> mesh = load("box");
    EXPECT_EQ(mesh->getFormat(), Mesh::FORMAT_COLLISION);
    EXPECT_EQ(mesh->getVertexCount(), 4);
    EXPECT_EQ(mesh->getPolygonCount(), 2);
    EXPECT_TRUE(mesh->getTriangles().u1.empty());
    EXPECT_TRUE(mesh->getTriangles().texture.empty());
    EXPECT_EQ(textures.getSize(), 1); // nothing registered
    EXPECT_FALSE(fixtures::fileExists(folder, "data/object/vertbin/box.vertbin"));

    // the per-frame transform has no arrays to fill on a collision mesh
    mesh->calculateRotation(kIdentity);
    EXPECT_EQ(mesh->getRotated().count(), 0);
}

TEST_F(MeshTest, firstLoadWritesCacheAndSecondLoadReadsSameArrays) {
    writeSquareMesh("square", true, {{0, 0.25f}, {3, 1.0f}, {1, 0.5f}, {2, 0.75f}});
    std::unique_ptr<Mesh> first = load("square");
    EXPECT_EQ(first->getFormat(), Mesh::FORMAT_RENDER);
    ASSERT_TRUE(fixtures::fileExists(folder, "data/object/vertbin/square.vertbin"));

    // without the text file, the second load can only come from the cache
    ASSERT_EQ(std::remove(folder.file("data/object/vertexe/square.vertexe").c_str()), 0);
    std::unique_ptr<Mesh> second = load("square");
    EXPECT_EQ(second->getFormat(), Mesh::FORMAT_RENDER);
    expectSameMesh(*first, *second);
    EXPECT_EQ(second->getTextureNameCount(), 2);
    EXPECT_EQ(second->getTextureName(1), String("data/texturer/b.rgb"));
    EXPECT_EQ(textures.getSize(), 3); // NULL, a, b
    ASSERT_TRUE(second->hasBoneWeights());
    EXPECT_FLOAT_EQ(second->getBoneWeights()[3], 1.0f);
    EXPECT_FLOAT_EQ(second->getBoneWeights()[2], 0.75f);
}

// The cache layout: V before P, corners, T, (colour, texture number as read), bone flag.
TEST_F(MeshTest, cacheHoldsCountsAndRawTextureNumbers) {
    writeSquareMesh();
    std::unique_ptr<Mesh> mesh = load("square");
    EXPECT_FALSE(mesh->hasBoneWeights());
    Binary cache;
    ASSERT_EQ(cache.readFile(folder.at("data/object/vertbin/square.vertbin")), FileTools::Result::DONE);
    const int expectedInts[] = {4, 2, 0, 1, 2, 0, 2, 3, 2, 5, 0, 6, 1, 0};
    for (int i = 0; i < 14; i++)
        EXPECT_EQ(cache.getInt(i), expectedInts[i]) << "int " << i;
    EXPECT_EQ(cache.getInt(14), 0); // nothing after the bone flag
    EXPECT_EQ(cache.getString(0), String("data/texturer/a.rgb"));
    EXPECT_FLOAT_EQ(cache.getFloat(3), 1.0f);      // vertex 1 x
    EXPECT_FLOAT_EQ(cache.getFloat(12 + 4), 1.0f); // polygon 0 U3
}

TEST_F(MeshTest, resolvesTextureNumbersIntoRegistryPositions) {
    fixtures::writeFile(folder, "data/texturer/a.rgb", pairImage());
    const std::vector<Triangle> triangles = {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}};
    const std::vector<Surface> surfaces = {
        {0, 0, 0, 0, 0, 0, 1, 0},  // a
        {0, 0, 0, 0, 0, 0, 1, -1}, // none
        {0, 0, 0, 0, 0, 0, 1, 7},  // outside the table: name "0"
        {0, 0, 0, 0, 0, 0, 1, 1},  // b, missing image, still registered
        {0, 0, 0, 0, 0, 0, 1, -2}, // outside the table too
    };
    fixtures::writeFile(
        folder, "data/object/vertexe/m.vertexe",
        fixtures::renderMeshText(kSquare, triangles, {"data/texturer/a.rgb", "data/texturer/b.rgb"}, surfaces));
    std::unique_ptr<Mesh> mesh = load("m");
    EXPECT_EQ(mesh->getTriangles().texture, std::vector<int>({1, -1, -1, 2, -1}));
    EXPECT_EQ(textures.getObject(1)->getWidth(), 2);
    EXPECT_EQ(textures.getObject(2)->getBuffer(), nullptr);

    // a registry holding a texture named "0" catches the out-of-table numbers
    textures.addLast(new SGI(), String("0"));
    std::unique_ptr<Mesh> again = load("m");
    EXPECT_EQ(again->getTriangles().texture, std::vector<int>({1, -1, 3, 2, 3}));
}

// A table as long as the file allows: every number, a repeated name and the
// numbers outside the table resolve as with a short one, from the text mesh
// and from the cache it writes. Such a table used to cost a list search per
// name and per polygon, so that a 1 MB mesh took minutes to load.
TEST_F(MeshTest, longTextureTableResolvesEveryNumberFromTextAndCache) {
    const int names = 3000;
    std::vector<std::string> table;
    for (int i = 0; i + 1 < names; i++)
        table.push_back("data/texturer/t" + std::to_string(i) + ".rgb");
    table.push_back(table[0]); // the last number repeats the first name
    std::vector<Triangle> triangles(names + 2, Triangle{0, 1, 2});
    std::vector<Surface> surfaces;
    for (int i = 0; i < names; i++)
        surfaces.push_back({0, 0, 0, 0, 0, 0, 1, i});
    surfaces.push_back({0, 0, 0, 0, 0, 0, 1, -1});        // none
    surfaces.push_back({0, 0, 0, 0, 0, 0, 1, names + 5}); // outside the table: name "0", not registered
    fixtures::makeFolders(folder, "data/object/vertbin");
    fixtures::writeFile(folder, "data/object/vertexe/long.vertexe",
                        fixtures::renderMeshText(kSquare, triangles, table, surfaces));

    std::unique_ptr<Mesh> text = load("long");
    ASSERT_TRUE(fixtures::fileExists(folder, "data/object/vertbin/long.vertbin"));
    std::unique_ptr<Mesh> cached = load("long");

    EXPECT_EQ(textures.getSize(), names); // "NULL" and each distinct name once
    for (const Mesh* mesh : {text.get(), cached.get()}) {
        ASSERT_EQ(mesh->getFormat(), Mesh::FORMAT_RENDER);
        const std::vector<int>& positions = mesh->getTriangles().texture;
        ASSERT_EQ(positions.size(), static_cast<size_t>(names + 2));
        for (int i = 0; i + 1 < names; i++)
            ASSERT_EQ(positions[i], i + 1) << i;
        EXPECT_EQ(positions[names - 1], 1);
        EXPECT_EQ(positions[names], -1);
        EXPECT_EQ(positions[names + 1], -1);
    }
    EXPECT_EQ(*textures.getName(names - 1), String(table[names - 2].c_str()));
}

TEST_F(MeshTest, meshesNamingSameTextureShareOneRegistryEntry) {
    writeSquareMesh("one");
    fixtures::writeFile(folder, "data/object/vertexe/two.vertexe",
                        fixtures::renderMeshText(kSquare, kSquareTriangles, {"data/texturer/b.rgb"},
                                                 {{0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 1, 0}}));
    std::unique_ptr<Mesh> one = load("one");
    std::unique_ptr<Mesh> two = load("two");
    EXPECT_EQ(textures.getSize(), 3);
    EXPECT_EQ(one->getTriangles().texture[1], two->getTriangles().texture[0]);
    EXPECT_EQ(two->getTriangles().texture[0], 2);
}

TEST_F(MeshTest, calculateRotationTransformsEveryVertex) {
    writeSquareMesh();
    std::unique_ptr<Mesh> mesh = load("square");
    mesh->calculateRotation(kIdentity);
    EXPECT_EQ(mesh->getRotated().x, mesh->getVertices().x);
    EXPECT_EQ(mesh->getRotated().y, mesh->getVertices().y);
    EXPECT_EQ(mesh->getRotated().z, mesh->getVertices().z);

    // swap x and y, then move by (10, 20, 30): row vectors, translation in row 3
    const float m[4][4] = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 1}};
    mesh->calculateRotation(m);
    EXPECT_FLOAT_EQ(mesh->getRotated().x[1], 10.0f);
    EXPECT_FLOAT_EQ(mesh->getRotated().y[1], 21.0f);
    EXPECT_FLOAT_EQ(mesh->getRotated().z[1], 30.0f);

    // the bone variant reads the bone-deformed vertices
    ASSERT_EQ(mesh->boneVertices().count(), 4);
    mesh->boneVertices().x[2] = 7.0f;
    mesh->calculateRotationBones(kIdentity);
    EXPECT_FLOAT_EQ(mesh->getRotated().x[2], 7.0f);
    EXPECT_FLOAT_EQ(mesh->getRotated().y[2], 0.0f);
}

// Mended: a second load into the same mesh object kept working arrays sized for
// the first mesh, so the per-frame transform ran over the old vertex count.
TEST_F(MeshTest, reloadResizesWorkingArrays) {
    FileLookup files;
    writeSquareMesh("big");
    fixtures::writeFile(
        folder, "data/object/vertexe/small.vertexe",
        fixtures::renderMeshText({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {}, {{0, 0, 0, 0, 0, 0, 0, -1}}));
    Mesh mesh(&textures, folder.data(), &files);
    mesh.load(folder.at("data/object/big.lwo"));
    mesh.load(folder.at("data/object/small.lwo"));
    ASSERT_EQ(mesh.getVertexCount(), 3);
    EXPECT_EQ(mesh.getRotated().count(), 3);
    EXPECT_EQ(mesh.boneVertices().count(), 3);
    mesh.calculateRotation(kIdentity);
    EXPECT_FLOAT_EQ(mesh.getRotated().y[2], 1.0f);
}

// Mended: corner indices outside the vertex range are stored as read but the
// polygon counts as invalid, and nothing reads vertices through it.
TEST_F(MeshTest, outOfRangeCornersAreKeptButMarkedInvalid) {
    const std::vector<Triangle> triangles = {{0, 1, 2}, {0, 1, 4}, {-1, 1, 2}, {0, 200000, 2}};
    std::vector<Surface> surfaces(4, Surface{0, 0, 0, 0, 0, 0, 0, -1});
    fixtures::writeFile(folder, "data/object/vertexe/bad.vertexe",
                        fixtures::renderMeshText(kSquare, triangles, {}, surfaces));
    fixtures::makeFolders(folder, "data/object/vertbin");
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass == 0 ? "from the text" : "from the cache");
        std::unique_ptr<Mesh> mesh = load("bad");
        ASSERT_EQ(mesh->getPolygonCount(), 4);
        EXPECT_TRUE(mesh->isPolygonValid(0));
        EXPECT_FALSE(mesh->isPolygonValid(1));
        EXPECT_FALSE(mesh->isPolygonValid(2));
        EXPECT_FALSE(mesh->isPolygonValid(3));
        EXPECT_FALSE(mesh->isPolygonValid(4));
        EXPECT_EQ(mesh->getTriangles().corner3[1], 4);
        EXPECT_EQ(mesh->getTriangles().corner1[2], -1);
        EXPECT_EQ(mesh->getTriangles().corner2[3], 200000);
    }
}

// Mended: counts are capped by what the rest of the file could hold and a
// negative count reads as 0, so a corrupt header allocates little.
TEST_F(MeshTest, textCountsAreCappedByFileSize) {
    struct Case {
        const char* text;
        int maxVertices, maxPolygons;
        const char* why;
    };
    static const Case kCases[] = {
        {"VertexList NumberOfPolygons: 200000000 NumberOfVertices: 200000000\n", 10, 10, "huge counts"},
        {"VertexList NumberOfPolygons: -5 NumberOfVertices: -7\nTextureSize -3\n", 0, 0, "negative counts"},
        {"VertexList NumberOfPolygons: 1 NumberOfVertices: 3\nPoints Point1: 0 Point2: 1 Point3: 2\n"
         "TextureSize 99999999 TextureName x\n",
         3, 1, "huge texture count"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        fixtures::writeFile(folder, "data/object/vertexe/c.vertexe", c.text);
        std::unique_ptr<Mesh> mesh = load("c", false);
        EXPECT_EQ(mesh->getFormat(), Mesh::FORMAT_RENDER);
        EXPECT_LE(mesh->getVertexCount(), c.maxVertices);
        EXPECT_LE(mesh->getPolygonCount(), c.maxPolygons);
        EXPECT_LE(mesh->getTextureNameCount(), 10);
    }
    // a header count larger than the records present keeps zeros up to the cap
    fixtures::writeFile(folder, "data/object/vertex/z.vertex",
                        "VertexList NumberOfPolygons: 0 NumberOfVertices: 3\nVertex X: 1 Y: 2 Z: 3\n"
                        "                                                                          \n");
    std::unique_ptr<Mesh> mesh = load("z");
    ASSERT_EQ(mesh->getVertexCount(), 3);
    EXPECT_FLOAT_EQ(mesh->getVertices().z[0], 3.0f);
    EXPECT_EQ(mesh->getVertices().x[2], 0.0f);
}

TEST_F(MeshTest, weightCountIsCappedAndNegativeReadsAsZero) {
    writeSquareMesh();
    std::string text = fixtures::readFile(folder, "data/object/vertexe/square.vertexe");
    fixtures::writeFile(folder, "data/object/vertexe/huge.vertexe", text + "BoneSize 150000000\n0 : 0.5\n");
    fixtures::writeFile(folder, "data/object/vertexe/negative.vertexe", text + "BoneSize -4\n0 : 0.5\n");
    std::unique_ptr<Mesh> huge = load("huge");
    ASSERT_TRUE(huge->hasBoneWeights());
    EXPECT_LE(huge->getBoneWeights().size(), 100u);
    EXPECT_FLOAT_EQ(huge->getBoneWeights()[0], 0.5f);
    std::unique_ptr<Mesh> negative = load("negative");
    ASSERT_TRUE(negative->hasBoneWeights());
    EXPECT_EQ(negative->getBoneWeights(), std::vector<float>(4, 0.0f));
}

// Mended: a weight map shorter than the vertex count is stored in an array of
// at least the vertex count, zeros beyond; indices outside 0 ... W-1 change nothing.
TEST_F(MeshTest, shortWeightMapCoversEveryVertex) {
    writeSquareMesh("w", true, {{1, 0.5f}, {3, 0.9f}});
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass == 0 ? "from the text" : "from the cache");
        std::unique_ptr<Mesh> mesh = load("w");
        ASSERT_TRUE(mesh->hasBoneWeights());
        const std::vector<float>& weights = mesh->getBoneWeights();
        ASSERT_GE(weights.size(), 4u);
        EXPECT_FLOAT_EQ(weights[1], 0.5f);
        EXPECT_EQ(weights[3], 0.0f); // index 3 lies outside 0 ... W-1 = 1
        EXPECT_EQ(weights[0], 0.0f);
    }
}

// Mended: a cache that holds fewer values than its counts call for loaded as a
// mesh of zeros; it now counts as unreadable, the text is read and the cache
// rewritten.
TEST_F(MeshTest, truncatedCacheFallsBackToText) {
    struct Case {
        int keepBytes;
        const char* why;
    };
    static const Case kCases[] = {
        {9, "only V"},
        {18, "V and P only"},
        {-20, "last chunks cut"},
        {-1, "last byte cut"},
    };
    writeSquareMesh();
    std::unique_ptr<Mesh> reference = load("square");
    const std::string whole = fixtures::readFile(folder, "data/object/vertbin/square.vertbin");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const size_t keep = c.keepBytes > 0 ? static_cast<size_t>(c.keepBytes) : whole.size() + c.keepBytes;
        fixtures::writeFile(folder, "data/object/vertbin/square.vertbin", whole.substr(0, keep));
        std::unique_ptr<Mesh> mesh = load("square");
        EXPECT_EQ(mesh->getFormat(), Mesh::FORMAT_RENDER);
        expectSameMesh(*reference, *mesh);
        EXPECT_EQ(fixtures::readFile(folder, "data/object/vertbin/square.vertbin"), whole);
    }
}

TEST_F(MeshTest, cacheWithHugeCountsIsRejected) {
    FileLookup files;
    Binary cache;
    cache.addInt(2000000000);
    cache.addInt(1000000000);
    cache.addInt(0);
    fixtures::makeFolders(folder, "data/object/vertbin");
    ASSERT_EQ(cache.writeToFile(folder.at("data/object/vertbin/h.vertbin")), FileTools::Result::DONE);
    Mesh mesh(&textures, folder.data(), &files);
    EXPECT_FALSE(mesh.readBinList(folder.at("data/object/vertbin/h.vertbin")));
    mesh.load(folder.at("data/object/h.lwo"));
    EXPECT_EQ(mesh.getFormat(), Mesh::FORMAT_NONE);
    EXPECT_EQ(mesh.getVertexCount(), 0);
}

// A complete cache written from another text file is used as it is.
TEST_F(MeshTest, staleCompleteCacheIsUsed) {
    writeSquareMesh();
    load("square");
    fixtures::writeFile(
        folder, "data/object/vertexe/square.vertexe",
        fixtures::renderMeshText({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {}, {{0, 0, 0, 0, 0, 0, 0, -1}}));
    EXPECT_EQ(load("square")->getVertexCount(), 4);
}

TEST_F(MeshTest, cacheWritingOffWritesNoFile) {
    writeSquareMesh();
    fixtures::makeFolders(folder, "data/texturerbin");
    std::unique_ptr<Mesh> mesh = load("square", false);
    EXPECT_EQ(mesh->getFormat(), Mesh::FORMAT_RENDER);
    EXPECT_FALSE(fixtures::fileExists(folder, "data/object/vertbin/square.vertbin"));
    EXPECT_FALSE(fixtures::fileExists(folder, "data/texturerbin/a.bin"));
    EXPECT_EQ(textures.getObject(1)->getWidth(), 2);
}

TEST_F(MeshTest, findsFilesInOtherLetterCase) {
    fixtures::writeFile(folder, "Data/Texturer/A.RGB", pairImage());
    fixtures::makeFolders(folder, "Data/Object/VertBin");
    fixtures::writeFile(folder, "Data/Object/VerTexe/Ship.VERTEXE",
                        fixtures::renderMeshText(kSquare, kSquareTriangles, {"data/texturer/a.rgb"},
                                                 {{0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 1, 0}}));
    std::unique_ptr<Mesh> mesh = load("ship");
    EXPECT_EQ(mesh->getFormat(), Mesh::FORMAT_RENDER);
    EXPECT_EQ(mesh->getPolygonCount(), 2);
    EXPECT_EQ(textures.getObject(1)->getWidth(), 2);
    EXPECT_TRUE(fixtures::fileExists(folder, "Data/Object/VertBin/ship.vertbin"));
}

// A demo's data folder may have any name and lie anywhere: the names a mesh gives its textures
// ("data/...") are read against it, and caches are written inside it only, never beside a
// texture the mesh names elsewhere.
TEST_F(MeshTest, texturesAreNamedAgainstTheDataFolderAndCachedOnlyInsideIt) {
    FileLookup files;
    fixtures::writeFile(folder, "demo/texturer/a.rgb", pairImage());
    fixtures::writeFile(folder, "outside/texturer/b.rgb", pairImage());
    fixtures::makeFolders(folder, "demo/texturerbin");
    fixtures::makeFolders(folder, "outside/texturerbin");
    fixtures::makeFolders(folder, "demo/object/vertbin");
    fixtures::writeFile(folder, "demo/object/vertexe/m.vertexe",
                        fixtures::renderMeshText(kSquare, kSquareTriangles,
                                                 {"data/texturer/a.rgb", "outside/texturer/b.rgb"}, kSquareSurfaces));
    Mesh mesh(&textures, DataFolder(folder.file("demo")), &files);
    mesh.load(folder.at("demo/object/m.lwo"));
    ASSERT_EQ(textures.getSize(), 3);
    EXPECT_EQ(*textures.getName(1), String("data/texturer/a.rgb")); // the registry keeps the names
    EXPECT_EQ(textures.getObject(1)->getWidth(), 2);
    EXPECT_EQ(textures.getObject(2)->getWidth(), 2);
    EXPECT_TRUE(fixtures::fileExists(folder, "demo/object/vertbin/m.vertbin"));
    EXPECT_TRUE(fixtures::fileExists(folder, "demo/texturerbin/a.bin"));
    EXPECT_FALSE(fixtures::fileExists(folder, "outside/texturerbin/b.bin"));
}
