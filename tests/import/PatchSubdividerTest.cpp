// Subdivision patches: a patch cube and a patch tetrahedron subdivided
// Catmull-Clark (counts of levels 1 and 2, limit positions worked by hand),
// texture coordinates carried through, the importer's report, hostile cages.

#include <gtest/gtest.h>

#include <cmath>

#include "ImportFixtures.h"
#include "import/ImportedMesh.h"
#include "import/LightWaveObjectReader.h"
#include "import/PatchSubdivider.h"

using namespace importfixtures;

namespace {

// The cube from -1 to 1 as six quad patches of the given kind (PTCH or SUBD).
std::string patchCube(const char* kind) {
    Bytes points;
    for (int i = 0; i < 8; i++)
        points.f4(i & 1 ? 1.0f : -1.0f).f4(i & 2 ? 1.0f : -1.0f).f4(i & 4 ? 1.0f : -1.0f);
    const unsigned faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    Bytes polygons;
    polygons.id(kind);
    for (const auto& face : faces)
        polygons.u2(4).u2(face[0]).u2(face[1]).u2(face[2]).u2(face[3]);
    Bytes chunks;
    chunks.chunk("LAYR", Bytes().u2(0).u2(0).f4(0).f4(0).f4(0).s0("cage")).chunk("PNTS", points).chunk("POLS", polygons);
    return form("LWO2", chunks);
}

// A tetrahedron of four triangle patches.
std::string patchTetrahedron() {
    Bytes points;
    points.f4(1).f4(1).f4(1).f4(1).f4(-1).f4(-1).f4(-1).f4(1).f4(-1).f4(-1).f4(-1).f4(1);
    Bytes polygons;
    polygons.id("PTCH");
    polygons.u2(3).u2(0).u2(1).u2(2).u2(3).u2(0).u2(3).u2(1).u2(3).u2(0).u2(2).u2(3).u2(3).u2(1).u2(3).u2(2);
    return form("LWO2", Bytes().chunk("PNTS", points).chunk("POLS", polygons));
}

ImportedMesh readLevel(const std::string& file, int level) {
    LightWaveObjectReader reader;
    reader.subdivisionLevel = level;
    ImportedMesh mesh;
    EXPECT_TRUE(reader.read(reinterpret_cast<const unsigned char*>(file.data()), file.size(), 0, mesh)) << reader.error;
    return mesh;
}

bool hasVertexAt(const ImportedMesh& mesh, double px, double py, double pz) {
    for (size_t i = 0; i < mesh.x.size(); i++)
        if (std::fabs(mesh.x[i] - px) < 1e-6 && std::fabs(mesh.y[i] - py) < 1e-6 && std::fabs(mesh.z[i] - pz) < 1e-6)
            return true;
    return false;
}

} // namespace

// Each level: every n-gon becomes n quads; points = points + edges + faces.
// Cube: 8 + 12 + 6 = 26 points, 24 quads; then 26 + 48 + 24 = 98, 96 quads.
// Tetrahedron: 4 + 6 + 4 = 14, 12 quads; then 14 + 24 + 12 = 50, 48 quads.
TEST(PatchSubdivider, cubeAndTetrahedronCountsAtLevelsOneAndTwo) {
    const struct {
        const char* what;
        std::string file;
        int level, vertices, triangles, patches;
    } cases[] = {
        {"PTCH cube, level 0 (the cage)", patchCube("PTCH"), 0, 8, 12, 6},
        {"PTCH cube, level 1", patchCube("PTCH"), 1, 26, 48, 6},
        {"PTCH cube, level 2", patchCube("PTCH"), 2, 98, 192, 6},
        {"SUBD cube, level 2", patchCube("SUBD"), 2, 98, 192, 6},
        {"tetrahedron, level 1", patchTetrahedron(), 1, 14, 24, 4},
        {"tetrahedron, level 2", patchTetrahedron(), 2, 50, 96, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportedMesh mesh = readLevel(c.file, c.level);
        EXPECT_EQ(mesh.vertexCount(), c.vertices);
        EXPECT_EQ(mesh.triangleCount(), c.triangles);
        EXPECT_EQ(mesh.subdivided.patches, c.patches);
        EXPECT_EQ(mesh.subdivided.triangles, c.triangles);
        EXPECT_EQ(mesh.subdivided.level, c.level);
        EXPECT_EQ(mesh.droppedTotal(), 0);
    }
}

// Limit points of the cube from -1 to 1, by the quad-mesh limit rule
// (n^2 P + 4 sum(edge neighbours) + sum(opposite corners)) / (n (n + 5)):
// - a corner (n = 3): (9 + 4 * 1 - 1) / 24 = 1/2 on each axis;
// - a face's middle, at level 1 the face point (0, 0, 1) of valence 4 with
//   edge points (+-3/4, 0, 3/4), (0, +-3/4, 3/4) and moved corners
//   (+-5/9, +-5/9, 5/9): (16 + 4 * 3 + 20/9) / 36 = 68/81;
// - an edge's middle, at level 1 the edge point (0, 3/4, 3/4) between moved
//   corners (+-5/9, 5/9, 5/9) and face points (0, 1, 0), (0, 0, 1), opposite
//   edge points (+-3/4, 0, 3/4), (+-3/4, 3/4, 0): (12 + 4 * 19/9 + 3/2) / 36 = 395/648.
TEST(PatchSubdivider, cubeLimitPointsWorkedByHand) {
    for (int level : {1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const ImportedMesh mesh = readLevel(patchCube("PTCH"), level);
        for (int corner = 0; corner < 8; corner++)
            EXPECT_TRUE(hasVertexAt(mesh, corner & 1 ? 0.5 : -0.5, corner & 2 ? 0.5 : -0.5, corner & 4 ? 0.5 : -0.5))
                << "corner " << corner;
        const double face = 68.0 / 81.0, edge = 395.0 / 648.0;
        EXPECT_TRUE(hasVertexAt(mesh, 0, 0, face));
        EXPECT_TRUE(hasVertexAt(mesh, -face, 0, 0));
        EXPECT_TRUE(hasVertexAt(mesh, 0, edge, edge));
        EXPECT_TRUE(hasVertexAt(mesh, edge, 0, -edge));
        float low[3], high[3];
        ASSERT_TRUE(mesh.bounds(low, high));
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(high[k], face, 1e-6); // the faces' middles stand out furthest
            EXPECT_NEAR(low[k], -face, 1e-6);
        }
    }
}

// One square patch from 0 to 1 with a UV map equal to its x and y: the
// boundary is smoothed (its corners round off), the coordinates interpolated
// within the face; the middle keeps the middle of the picture, the bottom
// edge's middle that of its edge.
TEST(PatchSubdivider, textureCoordinatesAreCarriedThrough) {
    Bytes points;
    points.f4(0).f4(0).f4(0).f4(1).f4(0).f4(0).f4(1).f4(1).f4(0).f4(0).f4(1).f4(0);
    Bytes uvs;
    uvs.id("TXUV").u2(2).s0("uv");
    const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (unsigned i = 0; i < 4; i++)
        uvs.u2(i).f4(corner[i][0]).f4(corner[i][1]);
    Bytes imap;
    imap.raw(std::string("\x80\0", 2)).sub("CHAN", Bytes().id("COLR")).sub("ENAB", Bytes().u2(1));
    Bytes block;
    block.sub("IMAP", imap).sub("PROJ", Bytes().u2(5)).sub("IMAG", Bytes().u2(1)).sub("VMAP", Bytes().s0("uv"));
    Bytes chunks;
    chunks.chunk("TAGS", Bytes().s0("Skin"))
        .chunk("PNTS", points)
        .chunk("VMAP", uvs)
        .chunk("POLS", Bytes().id("PTCH").u2(4).u2(0).u2(1).u2(2).u2(3))
        .chunk("PTAG", Bytes().id("SURF").u2(0).u2(0))
        .chunk("CLIP", Bytes().u4(1).sub("STIL", Bytes().s0("skin.png")))
        .chunk("SURF", Bytes().s0("Skin").s0("").sub("BLOK", block));
    const ImportedMesh mesh = readLevel(form("LWO2", chunks), 2);
    ASSERT_EQ(mesh.triangleCount(), 32);
    int middles = 0, edgeMiddles = 0;
    for (const ImportedMesh::Triangle& t : mesh.triangles)
        for (int k = 0; k < 3; k++) {
            const size_t p = static_cast<size_t>(t.corner[k]);
            EXPECT_GE(t.u[k], 0.0f);
            EXPECT_LE(t.u[k], 1.0f);
            if (std::fabs(mesh.x[p] - 0.5) < 1e-6 && std::fabs(mesh.y[p] - 0.5) < 1e-6) {
                middles++;
                EXPECT_FLOAT_EQ(t.u[k], 0.5f);
                EXPECT_FLOAT_EQ(t.v[k], 0.5f);
            }
            if (std::fabs(mesh.x[p] - 0.5) < 1e-6 && mesh.y[p] < 0.15f) { // smoothed off the edge's line
                edgeMiddles++;
                EXPECT_FLOAT_EQ(t.u[k], 0.5f);
                EXPECT_FLOAT_EQ(t.v[k], 1.0f); // v counted from the picture's top
            }
        }
    EXPECT_GT(middles, 0);
    EXPECT_GT(edgeMiddles, 0);
}

TEST(PatchSubdivider, importerReportsPatchesAndTheirTriangles) {
    if (!toolsBuilt())
        GTEST_SKIP() << "the importer is not built";
    Scratch folder;
    writeBytes(folder / "cube.lwo", patchCube("PTCH"));
    const RunResult result = run(folder.path, kImporter + " cube.lwo --into data --subdivide 1");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("cube: 26 vertices, 48 triangles"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("subdivided: 6 patches into 48 triangles (level 1)"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("dropped"), std::string::npos) << result.output;
    EXPECT_NE(run(folder.path, kImporter + " cube.lwo --into data --subdivide 9").status, 0);
}

// Cages no modeller writes: edges shared by three faces, corners repeated or
// missing, a patch of 1023 corners, a cage without area. They give a partial
// mesh or none, never a read outside the bytes (run under the sanitizers).
TEST(PatchSubdivider, hostileCagesStayInsideTheirPoints) {
    Bytes points;
    points.f4(0).f4(0).f4(0).f4(1).f4(0).f4(0).f4(1).f4(1).f4(0).f4(0).f4(1).f4(0).f4(0).f4(0).f4(1);
    Bytes fan;
    fan.id("PTCH").u2(3).u2(0).u2(1).u2(2).u2(3).u2(0).u2(1).u2(3).u2(3).u2(0).u2(1).u2(4).u2(3).u2(1).u2(0).u2(2);
    Bytes big;
    big.id("SUBD").u2(1023);
    for (unsigned i = 0; i < 1023; i++)
        big.u2(i % 5);
    const struct {
        const char* what;
        Bytes polygons;
    } cases[] = {
        {"an edge shared by four faces", fan},
        {"repeated corners", Bytes().id("PTCH").u2(4).u2(0).u2(0).u2(1).u2(1).u2(4).u2(2).u2(2).u2(2).u2(2)},
        {"corner past the points", Bytes().id("PTCH").u2(4).u2(0).u2(1).u2(2).u2(77)},
        {"corner count past the chunk", Bytes().id("PTCH").u2(40).u2(0).u2(1)},
        {"1023 corners", big},
        {"no area", Bytes().id("PTCH").u2(4).u2(0).u2(1).u2(0).u2(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = form("LWO2", Bytes().chunk("PNTS", points).chunk("POLS", c.polygons));
        std::vector<unsigned char> bytes(file.begin(), file.end());
        for (int level : {0, 1, 3}) {
            LightWaveObjectReader reader;
            reader.subdivisionLevel = level;
            ImportedMesh mesh;
            reader.read(bytes.data(), bytes.size(), 0, mesh);
            for (const ImportedMesh::Triangle& t : mesh.triangles)
                for (int k = 0; k < 3; k++) {
                    ASSERT_GE(t.corner[k], 0);
                    ASSERT_LT(t.corner[k], mesh.vertexCount());
                    ASSERT_TRUE(std::isfinite(mesh.x[static_cast<size_t>(t.corner[k])]));
                }
        }
    }
}

TEST(PatchSubdivider, quadsAtCountsFourfoldPerLevel) {
    EXPECT_EQ(PatchSubdivider::quadsAt(24, 0), 0);
    EXPECT_EQ(PatchSubdivider::quadsAt(24, 1), 24);
    EXPECT_EQ(PatchSubdivider::quadsAt(24, 2), 96);
    EXPECT_EQ(PatchSubdivider::quadsAt(80000, 5), 80000LL * 256);
}
