// The image maps of LightWave surfaces: hand-worked points on each axis for
// every projection, and the maps read from LWO2 surface blocks.

#include <gtest/gtest.h>

#include <cmath>

#include "ImportFixtures.h"
#include "import/ImportedMesh.h"
#include "import/LightWaveObjectReader.h"
#include "import/TextureProjection.h"

using namespace importfixtures;

namespace {

const float kHalfRoot2 = 0.70710678f; // cos 45
const float kHalfRoot3 = 0.86602540f; // cos 30

// An LWO2 object of quads (four points each, in order) with one surface whose
// colour layer is the given block's projection.
std::string lwo2WithBlock(const std::vector<float>& xyz, const Bytes& blockSettings) {
    Bytes points, polygons;
    polygons.id("FACE");
    for (float value : xyz)
        points.f4(value);
    const unsigned quads = static_cast<unsigned>(xyz.size() / 12);
    for (unsigned q = 0; q < quads; q++)
        polygons.u2(4).u2(q * 4).u2(q * 4 + 1).u2(q * 4 + 2).u2(q * 4 + 3);
    Bytes tags;
    tags.id("SURF");
    for (unsigned q = 0; q < quads; q++)
        tags.u2(q).u2(0);
    Bytes imap;
    imap.raw(std::string("\x80\0", 2)).sub("CHAN", Bytes().id("COLR")).sub("ENAB", Bytes().u2(1));
    Bytes block;
    block.sub("IMAP", imap).raw(blockSettings.data).sub("IMAG", Bytes().u2(1));
    Bytes chunks;
    chunks.chunk("TAGS", Bytes().s0("Map"))
        .chunk("LAYR", Bytes().u2(0).u2(0).f4(0).f4(0).f4(0).s0("layer"))
        .chunk("PNTS", points)
        .chunk("POLS", polygons)
        .chunk("PTAG", tags)
        .chunk("CLIP", Bytes().u4(1).sub("STIL", Bytes().s0("map.png")))
        .chunk("SURF", Bytes().s0("Map").s0("").sub("BLOK", block));
    return form("LWO2", chunks);
}

ImportedMesh readObject(const std::string& file) {
    LightWaveObjectReader reader;
    ImportedMesh mesh;
    EXPECT_TRUE(reader.read(reinterpret_cast<const unsigned char*>(file.data()), file.size(), 0, mesh)) << reader.error;
    return mesh;
}

} // namespace

// Round an axis the seam lies on the frame's -x side and u grows through -z,
// +x and +z (frames: y (x, y, z), x (-z, x, -y), z (x, z, -y)); v falls with
// the height (cylinder) or the latitude (sphere).
TEST(TextureProjection, handWorkedPointsOnEachAxis) {
    const struct {
        const char* what;
        int kind, axis;
        float x, y, z;
        float u, v;
    } cases[] = {
        {"cylinder y: front (-z)", TextureProjection::CYLINDRICAL, 1, 0, 0, -1, 0.25f, 0.5f},
        {"cylinder y: +x, a quarter up", TextureProjection::CYLINDRICAL, 1, 1, 0.25f, 0, 0.5f, 0.25f},
        {"cylinder y: back (+z), a quarter down", TextureProjection::CYLINDRICAL, 1, 0, -0.25f, 1, 0.75f, 0.75f},
        {"cylinder y: between seam (-x) and front", TextureProjection::CYLINDRICAL, 1, -kHalfRoot2, 0, -kHalfRoot2,
         0.125f, 0.5f},
        {"cylinder x: -y", TextureProjection::CYLINDRICAL, 0, 0, -1, 0, 0.75f, 0.5f},
        {"cylinder x: -z, a quarter up the axis", TextureProjection::CYLINDRICAL, 0, 0.25f, 0, -1, 0.5f, 0.25f},
        {"cylinder x: +y", TextureProjection::CYLINDRICAL, 0, 0, 1, 0, 0.25f, 0.5f},
        {"cylinder x: between seam (+z) and +y", TextureProjection::CYLINDRICAL, 0, 0, kHalfRoot2, kHalfRoot2,
         0.125f, 0.5f},
        {"cylinder z: +y", TextureProjection::CYLINDRICAL, 2, 0, 1, 0, 0.25f, 0.5f},
        {"cylinder z: +x, a quarter up the axis", TextureProjection::CYLINDRICAL, 2, 1, 0, 0.25f, 0.5f, 0.25f},
        {"cylinder z: -y", TextureProjection::CYLINDRICAL, 2, 0, -1, 0, 0.75f, 0.5f},
        {"cylinder z: between seam (-x) and +y", TextureProjection::CYLINDRICAL, 2, -kHalfRoot2, kHalfRoot2, 0,
         0.125f, 0.5f},
        {"sphere y: front, 30 degrees north", TextureProjection::SPHERICAL, 1, 0, 0.5f, -kHalfRoot3, 0.25f,
         1.0f / 3.0f},
        {"sphere y: +x, 45 degrees south", TextureProjection::SPHERICAL, 1, 0.5f, -0.5f, 0, 0.5f, 0.75f},
        {"sphere x: -z, 30 degrees north", TextureProjection::SPHERICAL, 0, 0.5f, 0, -kHalfRoot3, 0.5f, 1.0f / 3.0f},
        {"sphere z: -y, 30 degrees north", TextureProjection::SPHERICAL, 2, 0, -kHalfRoot3, 0.5f, 0.75f, 1.0f / 3.0f},
        {"planar x: u along z, v down y", TextureProjection::PLANAR, 0, 5, 0.25f, -0.25f, 0.25f, 0.25f},
        {"planar y: u along x, v down from +z", TextureProjection::PLANAR, 1, 0.25f, 9, 0.25f, 0.75f, 0.25f},
        {"planar z: u along x, v down y", TextureProjection::PLANAR, 2, -0.25f, -0.25f, 7, 0.25f, 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextureProjection projection;
        projection.kind = c.kind;
        float u = -1.0f, v = -1.0f;
        projection.map(c.x, c.y, c.z, c.axis, u, v);
        EXPECT_NEAR(u, c.u, 1e-6f);
        EXPECT_NEAR(v, c.v, 1e-6f);
    }
}

TEST(TextureProjection, centreSizeAndWrapCounts) {
    TextureProjection cylinder;
    cylinder.kind = TextureProjection::CYLINDRICAL;
    cylinder.center[0] = 1.0f;
    cylinder.center[1] = 2.0f;
    cylinder.center[2] = 3.0f;
    cylinder.size[1] = 4.0f;
    cylinder.widthWraps = 2.0f;
    float u, v;
    cylinder.map(2.0f, 3.0f, 3.0f, 1, u, v); // +x of the centre, a quarter of the height up
    EXPECT_NEAR(u, 1.0f, 1e-6f);             // half a turn, twice round
    EXPECT_NEAR(v, 0.25f, 1e-6f);
    TextureProjection sphere;
    sphere.kind = TextureProjection::SPHERICAL;
    sphere.heightWraps = 2.0f;
    sphere.map(0.0f, 0.5f, -kHalfRoot3, 1, u, v);
    EXPECT_NEAR(u, 0.25f, 1e-6f);
    EXPECT_NEAR(v, 2.0f / 3.0f, 1e-6f);
}

// A map sized 4 x 2 x 1 (a bounding box, as modellers set it): the turn
// round the axis and the latitude are the point's own angles; only a
// cylinder's height is measured in its size.
TEST(TextureProjection, sizeAcrossTheAxisLeavesTheAnglesAlone) {
    TextureProjection map;
    map.size[0] = 4.0f;
    map.size[1] = 2.0f;
    map.size[2] = 1.0f;
    float u, v;
    map.kind = TextureProjection::CYLINDRICAL;
    map.map(1.0f, 0.5f, 1.0f, 1, u, v); // 45 degrees from +x to +z
    EXPECT_NEAR(u, 0.625f, 1e-6f);
    EXPECT_NEAR(v, 0.25f, 1e-6f);
    map.kind = TextureProjection::SPHERICAL;
    map.map(0.0f, 0.5f, -kHalfRoot3, 1, u, v);
    EXPECT_NEAR(u, 0.25f, 1e-6f);
    EXPECT_NEAR(v, 1.0f / 3.0f, 1e-6f);
    map.kind = TextureProjection::PLANAR;
    map.map(1.0f, 0.5f, 0.0f, 2, u, v);
    EXPECT_NEAR(u, 0.75f, 1e-6f);
    EXPECT_NEAR(v, 0.25f, 1e-6f);
}

TEST(TextureProjection, mainAxisIsTheNormalsLargestPart) {
    const struct {
        double x, y, z;
        int axis;
    } cases[] = {{1, 1, 0, 0}, {0, 1, 1, 1}, {0.1, -0.2, 0.9, 2}, {-0.9, 0.5, 0.1, 0}, {0, -1, 0.99, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(TextureProjection::mainAxis(c.x, c.y, c.z), c.axis) << c.x << " " << c.y << " " << c.z;
}

// Cubic: a quad facing +x, one facing -y and one tilted 27 degrees from +z,
// each laid planar along its own main axis.
TEST(TextureProjection, cubicMapsEachPolygonAlongItsMainAxis) {
    const std::vector<float> quads = {
        0.5f,   -0.25f, -0.25f, 0.5f,  0.25f, -0.25f, 0.5f,  0.25f, 0.25f, 0.5f,   -0.25f, 0.25f, // x = 0.5
        -0.25f, -0.5f,  -0.25f, 0.25f, -0.5f, -0.25f, 0.25f, -0.5f, 0.25f, -0.25f, -0.5f,  0.25f, // y = -0.5
        -0.25f, -0.2f,  0.4f,   0.25f, -0.2f, 0.4f,   0.25f, 0.2f,  0.2f,  -0.25f, 0.2f,   0.2f,  // z = 0.3 - y / 2
    };
    const ImportedMesh mesh = readObject(lwo2WithBlock(quads, Bytes().sub("PROJ", Bytes().u2(3))));
    ASSERT_EQ(mesh.triangleCount(), 6);
    const int axisOfQuad[3] = {0, 1, 2};
    for (int t = 0; t < 6; t++)
        for (int k = 0; k < 3; k++) {
            const ImportedMesh::Triangle& triangle = mesh.triangles[static_cast<size_t>(t)];
            const size_t p = static_cast<size_t>(triangle.corner[k]);
            const int axis = axisOfQuad[t / 2];
            SCOPED_TRACE("triangle " + std::to_string(t) + " corner " + std::to_string(k));
            EXPECT_NEAR(triangle.u[k], (axis == 0 ? mesh.z[p] : mesh.x[p]) + 0.5f, 1e-6f);
            EXPECT_NEAR(triangle.v[k], (axis == 1 ? -mesh.z[p] : -mesh.y[p]) + 0.5f, 1e-6f);
        }
}

// The block's projection, axis and wrap count reach the corners: a cylinder
// round x, twice round; the quad's corners run from -z round to -y.
TEST(TextureProjection, cylinderFromAnLwo2Block) {
    const std::vector<float> quad = {0.25f, 0, -1, 0.25f, -kHalfRoot2, -kHalfRoot2, 0.25f, -1, 0, -0.25f, -1, 0};
    Bytes settings;
    settings.sub("PROJ", Bytes().u2(1)).sub("AXIS", Bytes().u2(0)).sub("WRPW", Bytes().f4(2).u2(0));
    const ImportedMesh mesh = readObject(lwo2WithBlock(quad, settings));
    ASSERT_EQ(mesh.triangleCount(), 2);
    const float uOfPoint[4] = {1.0f, 1.25f, 1.5f, 1.5f}, vOfPoint[4] = {0.25f, 0.25f, 0.25f, 0.75f};
    for (const ImportedMesh::Triangle& t : mesh.triangles)
        for (int k = 0; k < 3; k++) {
            const size_t vertex = static_cast<size_t>(t.corner[k]);
            int point = 0;
            while (point < 3 && !(quad[point * 3] == mesh.x[vertex] && quad[point * 3 + 1] == mesh.y[vertex] &&
                                  quad[point * 3 + 2] == mesh.z[vertex]))
                point++;
            SCOPED_TRACE("point " + std::to_string(point));
            EXPECT_NEAR(t.u[k], uOfPoint[point], 1e-6f);
            EXPECT_NEAR(t.v[k], vOfPoint[point], 1e-6f);
        }
}
