#include "assets/Mesh.h"

#include "AssetFixtures.h"
#include "assets/SGI.h"
#include "core/Binary.h"
#include "core/FloatArrayList.h"
#include "core/IntArrayList.h"
#include "core/ObjectLinkedList.h"

#include <gtest/gtest.h>

#include "core/FileTools.h"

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

// The texture registry as the engine starts it: one "NULL" entry.
struct Registry {
    ObjectLinkedList<SGI> textures;
    ObjectLinkedList<SGI> surfaceImages;
    Registry() { textures.addLast(new SGI(), String("NULL")); }
};

std::string pairImage() {
    return fixtures::sgiImage(2, 1, {10, 30, 50, 70, 20, 40, 60, 80});
}

void writeSquareMesh(const ScratchFolder& folder, const std::string& base = "square", bool withBones = false,
                     const std::vector<Weight>& weights = {}) {
    fixtures::writeFile(folder, "data/texturer/a.rgb", pairImage());
    fixtures::writeFile(folder, "data/texturer/b.rgb", pairImage());
    fixtures::makeFolders(folder, "data/object/vertbin");
    fixtures::writeFile(folder, "data/object/vertexe/" + base + ".vertexe",
                        fixtures::renderMeshText(kSquare, kSquareTriangles,
                                                 {"data/texturer/a.rgb", "data/texturer/b.rgb"}, kSquareSurfaces,
                                                 withBones, weights));
}

void expectSameFloats(const FloatArrayList* a, const FloatArrayList* b, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->size, b->size);
    for (int i = 0; i < a->size; i++)
        EXPECT_EQ(a->buffer[i], b->buffer[i]) << i;
}

void expectSameInts(const IntArrayList* a, const IntArrayList* b, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->size, b->size);
    for (int i = 0; i < a->size; i++)
        EXPECT_EQ(a->buffer[i], b->buffer[i]) << i;
}

void expectSameMesh(const Mesh& a, const Mesh& b) {
    expectSameFloats(a.vertexX, b.vertexX, "vertexX");
    expectSameFloats(a.vertexY, b.vertexY, "vertexY");
    expectSameFloats(a.vertexZ, b.vertexZ, "vertexZ");
    expectSameInts(a.polygonVertex1, b.polygonVertex1, "polygonVertex1");
    expectSameInts(a.polygonVertex2, b.polygonVertex2, "polygonVertex2");
    expectSameInts(a.polygonVertex3, b.polygonVertex3, "polygonVertex3");
    expectSameInts(a.polygonTexture, b.polygonTexture, "polygonTexture");
    expectSameInts(a.polygonColours->getObject(0), b.polygonColours->getObject(0), "colours");
    expectSameFloats(a.cornerU1, b.cornerU1, "U1");
    expectSameFloats(a.cornerV1, b.cornerV1, "V1");
    expectSameFloats(a.cornerU2, b.cornerU2, "U2");
    expectSameFloats(a.cornerV2, b.cornerV2, "V2");
    expectSameFloats(a.cornerU3, b.cornerU3, "U3");
    expectSameFloats(a.cornerV3, b.cornerV3, "V3");
    expectSameFloats(a.polygonNormalZ, b.polygonNormalZ, "polygonNormalZ");
    expectSameFloats(a.layerNormalZ->getObject(0), b.layerNormalZ->getObject(0), "layerNormalZ");
    ASSERT_EQ(a.boneWeights == nullptr, b.boneWeights == nullptr);
    if (a.boneWeights)
        expectSameFloats(a.boneWeights->getObject(0), b.boneWeights->getObject(0), "boneWeights");
}

} // namespace

TEST(Mesh, derivesCachePathsFromObjectName) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    Registry registry;
    Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
    EXPECT_EQ(mesh.format, Mesh::FORMAT_UNLOADED);
    mesh.load(folder.at("data/object/ship.lwo"));
    EXPECT_EQ(mesh.baseName, String("ship"));
    EXPECT_EQ(mesh.vertexPath, folder.at("data/object/vertex/ship.vertex"));
    EXPECT_EQ(mesh.vertexePath, folder.at("data/object/vertexe/ship.vertexe"));
    EXPECT_EQ(mesh.vertbinPath, folder.at("data/object/vertbin/ship.vertbin"));
    EXPECT_EQ(mesh.binPath, folder.at("data/object/bin/ship.bin"));
    EXPECT_EQ(mesh.format, Mesh::FORMAT_NONE);
    EXPECT_EQ(mesh.vertexX, nullptr);
}

TEST(Mesh, collisionMeshWinsOverRenderMesh) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    writeSquareMesh(folder, "box");
    fixtures::writeFile(folder, "data/object/vertex/box.vertex", fixtures::geometryText(kSquare, kSquareTriangles));
    Registry registry;
    Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
    mesh.load(folder.at("data/object/box.lwo"));
    EXPECT_EQ(mesh.format, Mesh::FORMAT_COLLISION);
    EXPECT_EQ(mesh.getVertexCount(), 4);
    EXPECT_EQ(mesh.getPolygonCount(), 2);
    EXPECT_EQ(mesh.layerU1, nullptr);
    EXPECT_EQ(mesh.polygonTexture, nullptr);
    EXPECT_EQ(registry.textures.getSize(), 1); // nothing registered
    EXPECT_FALSE(fixtures::fileExists(folder, "data/object/vertbin/box.vertbin"));

    // the per-frame transform has no arrays to fill on a collision mesh
    float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    mesh.calculateRotation(identity);
    EXPECT_EQ(mesh.rotatedX, nullptr);

    // collision transform: identity with scales 2, 1, 1 doubles x only
    mesh.calcCollisionRotationWithNormals(identity, 2, 1, 1);
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(mesh.collisionX->getFloat(i), 2 * kSquare[i].x);
        EXPECT_FLOAT_EQ(mesh.collisionY->getFloat(i), kSquare[i].y);
        EXPECT_FLOAT_EQ(mesh.collisionZ->getFloat(i), kSquare[i].z);
    }
    EXPECT_FLOAT_EQ(mesh.collisionNormalZ->getFloat(0), 1.0f);
    EXPECT_FLOAT_EQ(mesh.rotationMatrix[0][0], 2.0f);
    EXPECT_FLOAT_EQ(mesh.rotationMatrix[1][1], 1.0f);
}

TEST(Mesh, firstLoadWritesCacheAndSecondLoadReadsSameArrays) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    writeSquareMesh(folder, "square", true, {{0, 0.25f}, {3, 1.0f}, {1, 0.5f}, {2, 0.75f}});
    Registry registry;
    Mesh first(&registry.textures, &registry.surfaceImages, folder.data());
    first.load(folder.at("data/object/square.lwo"));
    EXPECT_EQ(first.format, Mesh::FORMAT_RENDER);
    EXPECT_EQ(first.layerCount, 1);
    ASSERT_TRUE(fixtures::fileExists(folder, "data/object/vertbin/square.vertbin"));

    // without the text file, the second load can only come from the cache
    ASSERT_EQ(std::remove(folder.file("data/object/vertexe/square.vertexe").c_str()), 0);
    Mesh second(&registry.textures, &registry.surfaceImages, folder.data());
    second.load(folder.at("data/object/square.lwo"));
    EXPECT_EQ(second.format, Mesh::FORMAT_RENDER);
    expectSameMesh(first, second);
    EXPECT_EQ(second.getTextureNameCount(), 2);
    EXPECT_EQ(second.getTextureName(1), String("data/texturer/b.rgb"));
    EXPECT_EQ(registry.textures.getSize(), 3); // NULL, a, b
    EXPECT_FLOAT_EQ(second.boneWeights->getObject(0)->getFloat(3), 1.0f);
    EXPECT_FLOAT_EQ(second.boneWeights->getObject(0)->getFloat(2), 0.75f);
}

// The cache layout: V before P, corners, T, (colour, texture number as read), bone flag.
TEST(Mesh, cacheHoldsCountsAndRawTextureNumbers) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    writeSquareMesh(folder);
    Registry registry;
    Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
    mesh.load(folder.at("data/object/square.lwo"));
    EXPECT_EQ(mesh.boneWeights, nullptr);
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

TEST(Mesh, resolvesTextureNumbersIntoRegistryPositions) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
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
    Registry registry;
    Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
    mesh.load(folder.at("data/object/m.lwo"));
    ASSERT_EQ(mesh.polygonTexture->size, 5);
    EXPECT_EQ(mesh.polygonTexture->getInt(0), 1);
    EXPECT_EQ(mesh.polygonTexture->getInt(1), -1);
    EXPECT_EQ(mesh.polygonTexture->getInt(2), -1);
    EXPECT_EQ(mesh.polygonTexture->getInt(3), 2);
    EXPECT_EQ(mesh.polygonTexture->getInt(4), -1);
    EXPECT_EQ(registry.textures.getObject(1)->getWidth(), 2);
    EXPECT_EQ(registry.textures.getObject(2)->getBuffer(), nullptr);

    // a registry holding a texture named "0" catches the out-of-table numbers
    registry.textures.addLast(new SGI(), String("0"));
    Mesh again(&registry.textures, &registry.surfaceImages, folder.data());
    again.load(folder.at("data/object/m.lwo"));
    EXPECT_EQ(again.polygonTexture->getInt(2), 3);
    EXPECT_EQ(again.polygonTexture->getInt(4), 3);
}

// A table as long as the file allows: every number, a repeated name and the
// numbers outside the table resolve as with a short one, from the text mesh
// and from the cache it writes. Such a table used to cost a list search per
// name and per polygon, so that a 1 MB mesh took minutes to load.
TEST(Mesh, longTextureTableResolvesEveryNumberFromTextAndCache) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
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

    Registry registry;
    Mesh text(&registry.textures, &registry.surfaceImages, folder.data());
    text.load(folder.at("data/object/long.lwo"));
    ASSERT_TRUE(fixtures::fileExists(folder, "data/object/vertbin/long.vertbin"));
    Mesh cached(&registry.textures, &registry.surfaceImages, folder.data());
    cached.load(folder.at("data/object/long.lwo"));

    EXPECT_EQ(registry.textures.getSize(), names); // "NULL" and each distinct name once
    for (const Mesh* mesh : {&text, &cached}) {
        ASSERT_EQ(mesh->format, Mesh::FORMAT_RENDER);
        ASSERT_EQ(mesh->polygonTexture->size, names + 2);
        for (int i = 0; i + 1 < names; i++)
            ASSERT_EQ(mesh->polygonTexture->getInt(i), i + 1) << i;
        EXPECT_EQ(mesh->polygonTexture->getInt(names - 1), 1);
        EXPECT_EQ(mesh->polygonTexture->getInt(names), -1);
        EXPECT_EQ(mesh->polygonTexture->getInt(names + 1), -1);
    }
    EXPECT_EQ(*registry.textures.getName(names - 1), String(table[names - 2].c_str()));
}

TEST(Mesh, meshesNamingSameTextureShareOneRegistryEntry) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    writeSquareMesh(folder, "one");
    fixtures::writeFile(folder, "data/object/vertexe/two.vertexe",
                        fixtures::renderMeshText(kSquare, kSquareTriangles, {"data/texturer/b.rgb"},
                                                 {{0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 1, 0}}));
    Registry registry;
    Mesh one(&registry.textures, &registry.surfaceImages, folder.data());
    Mesh two(&registry.textures, &registry.surfaceImages, folder.data());
    one.load(folder.at("data/object/one.lwo"));
    two.load(folder.at("data/object/two.lwo"));
    EXPECT_EQ(registry.textures.getSize(), 3);
    EXPECT_EQ(one.polygonTexture->getInt(1), two.polygonTexture->getInt(0));
    EXPECT_EQ(two.polygonTexture->getInt(0), 2);
}

TEST(Mesh, polygonPlanesWorkedByHand) {
    struct Case {
        Vertex a, b, c;
        float nx, ny, nz, distance;
        const char* why;
    };
    static const Case kCases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 0, 1, 0, "unit triangle in z = 0"},
        {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, 0, 0, 1, 2, "moved to z = 2"},
        {{0, 0, 2}, {0, 1, 2}, {1, 0, 2}, 0, 0, -1, -2, "reversed winding"},
        {{3, 0, 0}, {3, 0, 1}, {3, 1, 0}, -1, 0, 0, -3, "plane x = 3, normal towards -x"},
        {{1, 1, 1}, {1, 1, 1}, {2, 3, 4}, 0, 0, 0, 0, "two equal corners"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        ScratchFolder folder;
        ASSERT_TRUE(folder.ok());
        fixtures::writeFile(folder, "data/object/vertex/t.vertex",
                            fixtures::geometryText({c.a, c.b, c.c}, {{0, 1, 2}}));
        Registry registry;
        Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
        mesh.load(folder.at("data/object/t.lwo"));
        ASSERT_EQ(mesh.format, Mesh::FORMAT_COLLISION);
        EXPECT_FLOAT_EQ(mesh.polygonNormalX->getFloat(0), c.nx);
        EXPECT_FLOAT_EQ(mesh.polygonNormalY->getFloat(0), c.ny);
        EXPECT_FLOAT_EQ(mesh.polygonNormalZ->getFloat(0), c.nz);
        EXPECT_FLOAT_EQ(mesh.polygonDistance->getFloat(0), c.distance);
    }
}

TEST(Mesh, vertexNormalsAverageAdjacentPolygons) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    // two triangles meeting at a right angle along the x axis: z = 0 facing +z, y = 0 facing -y
    const std::vector<Vertex> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}};
    const std::vector<Triangle> triangles = {{0, 1, 2}, {0, 1, 3}};
    fixtures::writeFile(
        folder, "data/object/vertexe/bend.vertexe",
        fixtures::renderMeshText(vertices, triangles, {}, {{0, 0, 0, 0, 0, 0, 0, -1}, {0, 0, 0, 0, 0, 0, 0, -1}}));
    Registry registry;
    Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
    mesh.load(folder.at("data/object/bend.lwo"));
    ASSERT_EQ(mesh.format, Mesh::FORMAT_RENDER);
    EXPECT_FLOAT_EQ(mesh.polygonNormalY->getFloat(1), -1.0f);
    const FloatArrayList* nx = mesh.layerNormalX->getObject(0);
    const FloatArrayList* ny = mesh.layerNormalY->getObject(0);
    const FloatArrayList* nz = mesh.layerNormalZ->getObject(0);
    const float half = 0.70710678f;
    EXPECT_NEAR(nx->getFloat(0), 0.0f, 1e-6);
    EXPECT_NEAR(ny->getFloat(0), -half, 1e-6);
    EXPECT_NEAR(nz->getFloat(0), half, 1e-6);
    EXPECT_NEAR(nz->getFloat(2), 1.0f, 1e-6);
    EXPECT_NEAR(ny->getFloat(3), -1.0f, 1e-6);
    EXPECT_EQ(nx->getFloat(4), 0.0f); // unused vertex: zero, not NaN
    EXPECT_EQ(ny->getFloat(4), 0.0f);
    EXPECT_EQ(nz->getFloat(4), 0.0f);
}

TEST(Mesh, calculateRotationTransformsEveryVertex) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    writeSquareMesh(folder);
    Registry registry;
    Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
    mesh.load(folder.at("data/object/square.lwo"));
    float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    mesh.calculateRotation(identity);
    expectSameFloats(mesh.rotatedX, mesh.vertexX, "x");
    expectSameFloats(mesh.rotatedY, mesh.vertexY, "y");
    expectSameFloats(mesh.rotatedZ, mesh.vertexZ, "z");

    // swap x and y, then move by (10, 20, 30): row vectors, translation in row 3
    float m[4][4] = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 1}};
    mesh.calculateRotation(m);
    EXPECT_FLOAT_EQ(mesh.rotatedX->getFloat(1), 10.0f);
    EXPECT_FLOAT_EQ(mesh.rotatedY->getFloat(1), 21.0f);
    EXPECT_FLOAT_EQ(mesh.rotatedZ->getFloat(1), 30.0f);
    EXPECT_FLOAT_EQ(mesh.rotationMatrix[3][1], 20.0f);

    // the bone variant reads boneX ... boneZ
    mesh.boneX->setFloat(7.0f, 2);
    mesh.calculateRotationBones(identity);
    EXPECT_FLOAT_EQ(mesh.rotatedX->getFloat(2), 7.0f);
    EXPECT_FLOAT_EQ(mesh.rotatedY->getFloat(2), 0.0f);
}

TEST(Mesh, secondPreparationChangesNothing) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    writeSquareMesh(folder);
    Registry registry;
    Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
    mesh.load(folder.at("data/object/square.lwo"));
    FloatArrayList* rotated = mesh.rotatedX;
    ASSERT_NE(rotated, nullptr);
    EXPECT_EQ(rotated->size, 4);
    EXPECT_EQ(mesh.boneZ->size, 4);
    EXPECT_EQ(mesh.cornerU1, mesh.layerU1->getObject(0));
    mesh.prepareFrameArrays();
    EXPECT_EQ(mesh.rotatedX, rotated);
}

// Mended: a second load into the same mesh object kept working arrays sized for
// the first mesh, so the per-frame transform ran over the old vertex count.
TEST(Mesh, reloadResizesWorkingArrays) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    writeSquareMesh(folder, "big");
    fixtures::writeFile(
        folder, "data/object/vertexe/small.vertexe",
        fixtures::renderMeshText({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {}, {{0, 0, 0, 0, 0, 0, 0, -1}}));
    Registry registry;
    Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
    mesh.load(folder.at("data/object/big.lwo"));
    mesh.load(folder.at("data/object/small.lwo"));
    ASSERT_EQ(mesh.getVertexCount(), 3);
    EXPECT_EQ(mesh.rotatedX->size, 3);
    EXPECT_EQ(mesh.boneX->size, 3);
    float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    mesh.calculateRotation(identity);
    EXPECT_FLOAT_EQ(mesh.rotatedY->getFloat(2), 1.0f);
}

// Mended: corner indices outside the vertex range are stored as read but the
// polygon is marked invalid and nothing reads vertices through it.
TEST(Mesh, outOfRangeCornersAreKeptButMarkedInvalid) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::vector<Triangle> triangles = {{0, 1, 2}, {0, 1, 4}, {-1, 1, 2}, {0, 200000, 2}};
    std::vector<Surface> surfaces(4, Surface{0, 0, 0, 0, 0, 0, 0, -1});
    fixtures::writeFile(folder, "data/object/vertexe/bad.vertexe",
                        fixtures::renderMeshText(kSquare, triangles, {}, surfaces));
    fixtures::makeFolders(folder, "data/object/vertbin");
    Registry registry;
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass == 0 ? "from the text" : "from the cache");
        Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
        mesh.load(folder.at("data/object/bad.lwo"));
        ASSERT_EQ(mesh.getPolygonCount(), 4);
        EXPECT_TRUE(mesh.isPolygonValid(0));
        EXPECT_FALSE(mesh.isPolygonValid(1));
        EXPECT_FALSE(mesh.isPolygonValid(2));
        EXPECT_FALSE(mesh.isPolygonValid(3));
        EXPECT_FALSE(mesh.isPolygonValid(4));
        EXPECT_EQ(mesh.polygonVertex3->getInt(1), 4);
        EXPECT_EQ(mesh.polygonVertex1->getInt(2), -1);
        EXPECT_EQ(mesh.polygonVertex2->getInt(3), 200000);
        EXPECT_EQ(mesh.polygonNormalZ->getFloat(1), 0.0f);
        EXPECT_EQ(mesh.polygonDistance->getFloat(3), 0.0f);
        EXPECT_FLOAT_EQ(mesh.polygonNormalZ->getFloat(0), 1.0f);
    }
}

// Mended: counts are capped by what the rest of the file could hold and a
// negative count reads as 0, so a corrupt header allocates little.
TEST(Mesh, textCountsAreCappedByFileSize) {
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
        ScratchFolder folder;
        ASSERT_TRUE(folder.ok());
        fixtures::writeFile(folder, "data/object/vertexe/c.vertexe", c.text);
        Registry registry;
        Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
        mesh.setCacheWriting(false);
        mesh.load(folder.at("data/object/c.lwo"));
        EXPECT_EQ(mesh.format, Mesh::FORMAT_RENDER);
        EXPECT_LE(mesh.getVertexCount(), c.maxVertices);
        EXPECT_LE(mesh.getPolygonCount(), c.maxPolygons);
        EXPECT_LE(mesh.getTextureNameCount(), 10);
    }
    // a header count larger than the records present keeps zeros up to the cap
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::writeFile(folder, "data/object/vertex/z.vertex",
                        "VertexList NumberOfPolygons: 0 NumberOfVertices: 3\nVertex X: 1 Y: 2 Z: 3\n"
                        "                                                                          \n");
    Registry registry;
    Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
    mesh.load(folder.at("data/object/z.lwo"));
    ASSERT_EQ(mesh.getVertexCount(), 3);
    EXPECT_FLOAT_EQ(mesh.vertexZ->getFloat(0), 3.0f);
    EXPECT_EQ(mesh.vertexX->getFloat(2), 0.0f);
}

TEST(Mesh, weightCountIsCappedAndNegativeReadsAsZero) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    writeSquareMesh(folder);
    std::string text = fixtures::readFile(folder, "data/object/vertexe/square.vertexe");
    fixtures::writeFile(folder, "data/object/vertexe/huge.vertexe", text + "BoneSize 150000000\n0 : 0.5\n");
    fixtures::writeFile(folder, "data/object/vertexe/negative.vertexe", text + "BoneSize -4\n0 : 0.5\n");
    Registry registry;
    Mesh huge(&registry.textures, &registry.surfaceImages, folder.data());
    huge.load(folder.at("data/object/huge.lwo"));
    ASSERT_NE(huge.boneWeights, nullptr);
    EXPECT_LE(huge.boneWeights->getObject(0)->size, 100);
    EXPECT_FLOAT_EQ(huge.boneWeights->getObject(0)->getFloat(0), 0.5f);
    Mesh negative(&registry.textures, &registry.surfaceImages, folder.data());
    negative.load(folder.at("data/object/negative.lwo"));
    ASSERT_NE(negative.boneWeights, nullptr);
    EXPECT_EQ(negative.boneWeights->getObject(0)->size, 4);
    EXPECT_EQ(negative.boneWeights->getObject(0)->getFloat(0), 0.0f);
}

// Mended: a weight map shorter than the vertex count is stored in an array of
// at least the vertex count, zeros beyond; indices outside 0 ... W-1 change nothing.
TEST(Mesh, shortWeightMapCoversEveryVertex) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    writeSquareMesh(folder, "w", true, {{1, 0.5f}, {3, 0.9f}});
    Registry registry;
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass == 0 ? "from the text" : "from the cache");
        Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
        mesh.load(folder.at("data/object/w.lwo"));
        ASSERT_NE(mesh.boneWeights, nullptr);
        const FloatArrayList* weights = mesh.boneWeights->getObject(0);
        ASSERT_GE(weights->size, 4);
        EXPECT_FLOAT_EQ(weights->buffer[1], 0.5f);
        EXPECT_EQ(weights->buffer[3], 0.0f); // index 3 lies outside 0 ... W-1 = 1
        EXPECT_EQ(weights->buffer[0], 0.0f);
    }
}

// Mended: a cache that holds fewer values than its counts call for loaded as a
// mesh of zeros; it now counts as unreadable, the text is read and the cache
// rewritten.
TEST(Mesh, truncatedCacheFallsBackToText) {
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
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        ScratchFolder folder;
        ASSERT_TRUE(folder.ok());
        writeSquareMesh(folder);
        Registry registry;
        Mesh reference(&registry.textures, &registry.surfaceImages, folder.data());
        reference.load(folder.at("data/object/square.lwo"));
        const std::string whole = fixtures::readFile(folder, "data/object/vertbin/square.vertbin");
        const size_t keep = c.keepBytes > 0 ? static_cast<size_t>(c.keepBytes) : whole.size() + c.keepBytes;
        fixtures::writeFile(folder, "data/object/vertbin/square.vertbin", whole.substr(0, keep));

        Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
        mesh.load(folder.at("data/object/square.lwo"));
        EXPECT_EQ(mesh.format, Mesh::FORMAT_RENDER);
        expectSameMesh(reference, mesh);
        EXPECT_EQ(fixtures::readFile(folder, "data/object/vertbin/square.vertbin"), whole);
    }
}

TEST(Mesh, cacheWithHugeCountsIsRejected) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    Binary cache;
    cache.addInt(2000000000);
    cache.addInt(1000000000);
    cache.addInt(0);
    fixtures::makeFolders(folder, "data/object/vertbin");
    ASSERT_EQ(cache.writeToFile(folder.at("data/object/vertbin/h.vertbin")), FileTools::Result::DONE);
    Registry registry;
    Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
    EXPECT_FALSE(mesh.readBinList(folder.at("data/object/vertbin/h.vertbin")));
    mesh.load(folder.at("data/object/h.lwo"));
    EXPECT_EQ(mesh.format, Mesh::FORMAT_NONE);
    EXPECT_EQ(mesh.vertexX, nullptr);
}

// A complete cache written from another text file is used as it is.
TEST(Mesh, staleCompleteCacheIsUsed) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    writeSquareMesh(folder);
    Registry registry;
    {
        Mesh first(&registry.textures, &registry.surfaceImages, folder.data());
        first.load(folder.at("data/object/square.lwo"));
    }
    fixtures::writeFile(
        folder, "data/object/vertexe/square.vertexe",
        fixtures::renderMeshText({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {}, {{0, 0, 0, 0, 0, 0, 0, -1}}));
    Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
    mesh.load(folder.at("data/object/square.lwo"));
    EXPECT_EQ(mesh.getVertexCount(), 4);
}

TEST(Mesh, cacheWritingOffWritesNoFile) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    writeSquareMesh(folder);
    fixtures::makeFolders(folder, "data/texturerbin");
    Registry registry;
    Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
    mesh.setCacheWriting(false);
    mesh.load(folder.at("data/object/square.lwo"));
    EXPECT_EQ(mesh.format, Mesh::FORMAT_RENDER);
    EXPECT_FALSE(fixtures::fileExists(folder, "data/object/vertbin/square.vertbin"));
    EXPECT_FALSE(fixtures::fileExists(folder, "data/texturerbin/a.bin"));
    EXPECT_EQ(registry.textures.getObject(1)->getWidth(), 2);
}

TEST(Mesh, findsFilesInOtherLetterCase) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::writeFile(folder, "Data/Texturer/A.RGB", pairImage());
    fixtures::makeFolders(folder, "Data/Object/VertBin");
    fixtures::writeFile(folder, "Data/Object/VerTexe/Ship.VERTEXE",
                        fixtures::renderMeshText(kSquare, kSquareTriangles, {"data/texturer/a.rgb"},
                                                 {{0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 1, 0}}));
    Registry registry;
    Mesh mesh(&registry.textures, &registry.surfaceImages, folder.data());
    mesh.load(folder.at("data/object/ship.lwo"));
    EXPECT_EQ(mesh.format, Mesh::FORMAT_RENDER);
    EXPECT_EQ(mesh.getPolygonCount(), 2);
    EXPECT_EQ(registry.textures.getObject(1)->getWidth(), 2);
    EXPECT_TRUE(fixtures::fileExists(folder, "Data/Object/VertBin/ship.vertbin"));
}

// A demo's data folder may have any name and lie anywhere: the names a mesh gives its textures
// ("data/...") are read against it, and caches are written inside it only, never beside a
// texture the mesh names elsewhere.
TEST(Mesh, texturesAreNamedAgainstTheDataFolderAndCachedOnlyInsideIt) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::writeFile(folder, "demo/texturer/a.rgb", pairImage());
    fixtures::writeFile(folder, "outside/texturer/b.rgb", pairImage());
    fixtures::makeFolders(folder, "demo/texturerbin");
    fixtures::makeFolders(folder, "outside/texturerbin");
    fixtures::makeFolders(folder, "demo/object/vertbin");
    fixtures::writeFile(folder, "demo/object/vertexe/m.vertexe",
                        fixtures::renderMeshText(kSquare, kSquareTriangles,
                                                 {"data/texturer/a.rgb", "outside/texturer/b.rgb"}, kSquareSurfaces));
    Registry registry;
    Mesh mesh(&registry.textures, &registry.surfaceImages, DataFolder(folder.file("demo")));
    mesh.load(folder.at("demo/object/m.lwo"));
    ASSERT_EQ(registry.textures.getSize(), 3);
    EXPECT_EQ(*registry.textures.getName(1), String("data/texturer/a.rgb")); // the registry keeps the names
    EXPECT_EQ(registry.textures.getObject(1)->getWidth(), 2);
    EXPECT_EQ(registry.textures.getObject(2)->getWidth(), 2);
    EXPECT_TRUE(fixtures::fileExists(folder, "demo/object/vertbin/m.vertbin"));
    EXPECT_TRUE(fixtures::fileExists(folder, "demo/texturerbin/a.bin"));
    EXPECT_FALSE(fixtures::fileExists(folder, "outside/texturerbin/b.bin"));
}
