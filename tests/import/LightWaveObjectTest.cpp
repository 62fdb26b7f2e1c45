// LightWave objects: small LWO2 and LWOB files written here, hostile files,
// and the triangulation of polygons with more than three corners.

#include <gtest/gtest.h>

#include <cmath>

#include "ImportFixtures.h"
#include "import/ImportedMesh.h"
#include "import/LightWaveObjectReader.h"
#include "import/PolygonTriangulator.h"
#include "import/ModelConverter.h"

using namespace importfixtures;

namespace {

// A unit quad in the z = 0 plane; corner i at (x[i], y[i]).
Bytes quadPoints(float x0, float y0, float x1, float y1) {
    // Four points counterclockwise: (x0,y0), (x1,y0), (x1,y1), (x0,y1). Each is three big-endian
    // floats, so a PNTS body is 48 bytes.
    Bytes points;
    points.f4(x0).f4(y0).f4(0).f4(x1).f4(y0).f4(0).f4(x1).f4(y1).f4(0).f4(x0).f4(y1).f4(0);
    return points;
}

// LWO2: one quad with a UV map (one corner overridden by VMAD) and a picture clip.
std::string lwo2Quad(const std::string& picture) {
    // TAGS defines tag 0 as "Tex". The PTAG chunk below assigns polygon 0 to that tag, which puts
    // the surface "Tex" on the quad. s0 pads "Tex" plus its NUL to an even 4 bytes.
    Bytes chunks;
    chunks.chunk("TAGS", Bytes().s0("Tex"));
    chunks.chunk("LAYR", Bytes().u2(0).u2(0).f4(0).f4(0).f4(0).s0("layer"));
    chunks.chunk("PNTS", quadPoints(0, 0, 1, 1));
    // A two-dimensional TXUV map named "uv": each record is a 2-byte point index followed by u and
    // v, giving points 0 to 3 the coordinates (0,0), (1,0), (1,1), (0,1).
    chunks.chunk(
        "VMAP",
        Bytes().id("TXUV").u2(2).s0("uv").u2(0).f4(0).f4(0).u2(1).f4(1).f4(0).u2(2).f4(1).f4(1).u2(3).f4(0).f4(1));
    // One FACE polygon with 4 corners, points 0 to 3.
    chunks.chunk("POLS", Bytes().id("FACE").u2(4).u2(0).u2(1).u2(2).u2(3));
    chunks.chunk("PTAG", Bytes().id("SURF").u2(0).u2(0));
    // VMAD holds a per-polygon override: point 2 in polygon 0 gets (0.5, 0.25) from the same "uv"
    // map, in place of its VMAP value (1,1).
    chunks.chunk("VMAD", Bytes().id("TXUV").u2(2).s0("uv").u2(2).u2(0).f4(0.5f).f4(0.25f));
    // CLIP number 1 holds the still picture. The block's IMAG 1 below refers to this number.
    chunks.chunk("CLIP", Bytes().u4(1).sub("STIL", Bytes().s0(picture)));
    Bytes imap;
    // The IMAP header begins with an ordinal string "\x80" plus its NUL; the explicit length 2
    // keeps the embedded NUL, which a plain literal would cut off. CHAN COLR and ENAB 1 make it an
    // enabled colour layer.
    imap.raw(std::string("\x80\0", 2)).sub("CHAN", Bytes().id("COLR")).sub("ENAB", Bytes().u2(1));
    Bytes block;
    // The block names the clip by IMAG and the UV map by VMAP "uv", linking the picture to the
    // coordinates above.
    block.sub("IMAP", imap).sub("PROJ", Bytes().u2(5)).sub("IMAG", Bytes().u2(1)).sub("VMAP", Bytes().s0("uv"));
    // The surface colour (1, 0.5, 0) with envelope 0 is where the red value checked by the test
    // comes from.
    chunks.chunk("SURF", Bytes().s0("Tex").s0("").sub("COLR", Bytes().f4(1).f4(0.5f).f4(0).u2(0)).sub("BLOK", block));
    return form("LWO2", chunks);
}

// LWOB: one quad from (-1, -1) to (1, 1) with a planar picture along z, 2 units wide.
std::string lwobPlanarQuad(const std::string& picture) {
    // LWOB has no TAGS: SRFS lists surface names, and each polygon ends with a 1-based surface
    // number.
    Bytes chunks;
    chunks.chunk("SRFS", Bytes().s0("Plan"));
    chunks.chunk("PNTS", quadPoints(-1, -1, 1, 1));
    // Four corners 0 to 3, then surface 1, which is "Plan".
    chunks.chunk("POLS", Bytes().u2(4).u2(0).u2(1).u2(2).u2(3).u2(1));
    Bytes surface;
    // COLR takes four bytes, red 255 and zero green and blue. TSIZ 2 on each axis spans the 2-unit
    // quad once, and TCTR centres the picture on the origin.
    surface.s0("Plan")
        .sub("COLR", Bytes().u1(255).u1(0).u1(0).u1(0))
        .sub("CTEX", Bytes().s0("Planar Image Map"))
        .sub("TIMG", Bytes().s0(picture))
        .sub("TFLG", Bytes().u2(4))
        .sub("TSIZ", Bytes().f4(2).f4(2).f4(2))
        .sub("TCTR", Bytes().f4(0).f4(0).f4(0));
    chunks.chunk("SURF", surface);
    return form("LWOB", chunks);
}

struct CornerUv {
    float u, v;
};

// Each triangle corner's texture coordinates against those of its vertex.
void expectUvs(const ImportedMesh& mesh, const CornerUv* byVertex) {
    // byVertex is indexed by each corner's vertex number, so it needs one entry for every vertex
    // the mesh uses.
    for (const ImportedMesh::Triangle& t : mesh.triangles)
        for (int k = 0; k < 3; k++) {
            SCOPED_TRACE("vertex " + std::to_string(t.corner[k]));
            EXPECT_NEAR(t.u[k], byVertex[t.corner[k]].u, 1e-6f);
            EXPECT_NEAR(t.v[k], byVertex[t.corner[k]].v, 1e-6f);
        }
}

} // namespace

TEST(LightWaveObject, lwo2QuadWithUvMapAndClip) {
    Scratch folder;
    const std::vector<unsigned char> picture = testPicture(4, 2);
    writeBytes(folder / "models/quad.png", pngBytes(4, 2, picture));
    // The clip names a foreign absolute path in different case, but only models/quad.png exists.
    // The test expects the converter to find it next to the model, as textureCount 1 and the texel
    // check require.
    writeBytes(folder / "models/quad.lwo", lwo2Quad("C:/Work/Images/Quad.PNG"));
    ModelConverter converter(folder / "data");
    converter.quiet = true;
    ASSERT_TRUE(converter.convert(folder / "models/quad.lwo", "quad", 0, ModelConverter::Options())) << converter.error;
    // The VMAD override does not add a vertex, because coordinates are kept per triangle corner,
    // in t.u and t.v.
    EXPECT_EQ(converter.mesh.vertexCount(), 4);
    EXPECT_EQ(converter.mesh.triangleCount(), 2);
    EXPECT_EQ(converter.textureCount, 1);
    EXPECT_TRUE(converter.missingPictures.empty());
    // v counted from the top: 1 - the map's v; point 2's corner from the VMAD record
    const CornerUv expected[4] = {{0, 1}, {1, 1}, {0.5f, 0.75f}, {0, 0}};
    // For point 2, the VMAD v of 0.25 becomes 1 - 0.25 = 0.75.
    expectUvs(converter.mesh, expected);
    EXPECT_FLOAT_EQ(converter.mesh.surfaces[0].red, 1.0f);
    // The texture file is named from the model name and the surface name, "quad" plus "Tex".
    expectSameTexels(folder / "data/texturer/quad_Tex.rgb", picture, 4, 2);
    const std::string mesh = readBytes(folder / "data/object/vertexe/quad.vertexe");
    // Both triangles count as polygons in the written vertex file's header.
    EXPECT_NE(mesh.find("VertexList NumberOfPolygons: 2 NumberOfVertices: 4\n"), std::string::npos);
    EXPECT_NE(mesh.find("TextureSize 1\nTextureName data/texturer/quad_Tex.rgb\n"), std::string::npos);
}

TEST(LightWaveObject, lwobPlanarImageMap) {
    Scratch folder;
    const std::vector<unsigned char> picture = testPicture(3, 3);
    // The picture sits in an images subfolder while TIMG says only "pic.png", and the test still
    // expects it to be found.
    writeBytes(folder / "models/images/pic.png", pngBytes(3, 3, picture));
    writeBytes(folder / "models/plan.lwo", lwobPlanarQuad("pic.png"));
    ModelConverter converter(folder / "data");
    converter.quiet = true;
    ASSERT_TRUE(converter.convert(folder / "models/plan.lwo", "plan", 0, ModelConverter::Options())) << converter.error;
    EXPECT_EQ(converter.mesh.triangleCount(), 2);
    EXPECT_EQ(converter.textureCount, 1);
    // along z: u = x / 2 + 0.5, v = -y / 2 + 0.5 (the picture's top at +y)
    const CornerUv expected[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    expectUvs(converter.mesh, expected);
    // The byte colour 255, 0, 0 is read as 1.0, 0.0, 0.0.
    EXPECT_FLOAT_EQ(converter.mesh.surfaces[0].red, 1.0f);
    EXPECT_FLOAT_EQ(converter.mesh.surfaces[0].green, 0.0f);
    expectSameTexels(folder / "data/texturer/plan_Plan.rgb", picture, 3, 3);
}

// Coordinates beyond 0 ... 1 read the picture's repeats: baked into a larger picture.
TEST(LightWaveObject, repeatsAreBakedIntoTheTexture) {
    Scratch folder;
    const std::vector<unsigned char> picture = testPicture(2, 2);
    writeBytes(folder / "pic.png", pngBytes(2, 2, picture));
    Bytes surface;
    // TSIZ 1 across x on a quad from x = -1 to 2 gives u from -0.5 to 2.5. TSIZ 2 across y on y
    // from -1 to 1 keeps v within 0 to 1.
    surface.s0("Plan")
        .sub("CTEX", Bytes().s0("Planar Image Map"))
        .sub("TIMG", Bytes().s0("pic.png"))
        .sub("TFLG", Bytes().u2(4))
        .sub("TSIZ", Bytes().f4(1).f4(2).f4(1));
    Bytes chunks;
    chunks.chunk("SRFS", Bytes().s0("Plan"))
        .chunk("PNTS", quadPoints(-1, -1, 2, 1))
        .chunk("POLS", Bytes().u2(4).u2(0).u2(1).u2(2).u2(3).u2(1))
        .chunk("SURF", surface);
    writeBytes(folder / "tiles.lwo", form("LWOB", chunks));
    ModelConverter converter(folder / "data");
    converter.quiet = true;
    ASSERT_TRUE(converter.convert(folder / "tiles.lwo", "tiles", 0, ModelConverter::Options()));
    // u from -0.5 to 2.5 touches four repeats (from -1 to 3); v from 0 to 1: one
    PictureReader texture;
    ASSERT_TRUE(texture.readFile(folder / "data/texturer/tiles_Plan.rgb"));
    // Four repeats of a 2-texel-wide picture make 8 texels; the single repeat in v keeps the
    // height at 2.
    EXPECT_EQ(texture.width, 8);
    EXPECT_EQ(texture.height, 2);
    // The baked picture starts at repeat -1, so texel 2 is the first texel of repeat 0, whose red
    // equals picture texel (0,0).
    EXPECT_EQ(texture.rgba[(2 * 4) + 0], picture[0]); // texel (2, 0) repeats texel (0, 0)
    // Once the repeats are baked in, every u is rescaled into 0 to 1.
    for (const ImportedMesh::Triangle& t : converter.mesh.triangles)
        for (int k = 0; k < 3; k++) {
            EXPECT_GE(t.u[k], 0.0f);
            EXPECT_LE(t.u[k], 1.0f);
        }
}

// A plain surface gets a ramp of its colour; faces turned differently get different shades.
TEST(LightWaveObject, plainSurfacesShadeByFaceAngleUnlessFlat) {
    const std::string cube = kShared + "/lightwave/objects/simple_cube.lwo";
    SKIP_WITHOUT_TESTDATA("lightwave/objects");
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "ramp");
        Scratch folder;
        ModelConverter converter(folder / "data");
        converter.quiet = true;
        ModelConverter::Options options;
        options.flat = flat;
        ASSERT_TRUE(converter.convert(cube, "cube", 0, options));
        EXPECT_EQ(converter.mesh.vertexCount(), 8);
        EXPECT_EQ(converter.mesh.triangleCount(), 12);
        std::vector<float> shades;
        // The distinct u values of each triangle's first corner stand for the shades used from the
        // ramp.
        for (const ImportedMesh::Triangle& t : converter.mesh.triangles)
            if (std::find(shades.begin(), shades.end(), t.u[0]) == shades.end())
                shades.push_back(t.u[0]);
        if (flat)
            EXPECT_EQ(shades.size(), 1u);
        else
            EXPECT_GE(shades.size(), 3u);
    }
}

TEST(LightWaveObject, layersArePickedByLoadObjectLayerNumber) {
    Bytes chunks;
    chunks.chunk("LAYR", Bytes().u2(0).u2(0).f4(0).f4(0).f4(0).s0("one"));
    chunks.chunk("PNTS", quadPoints(0, 0, 1, 1));
    chunks.chunk("POLS", Bytes().id("FACE").u2(3).u2(0).u2(1).u2(2));
    chunks.chunk("LAYR", Bytes().u2(1).u2(0).f4(0).f4(0).f4(0).s0("two"));
    chunks.chunk("PNTS", quadPoints(5, 5, 6, 6));
    // Each layer has its own PNTS, so these indices 0 to 3 reach the points at 5 to 6, not the
    // first layer's points.
    chunks.chunk("POLS", Bytes().id("FACE").u2(4).u2(0).u2(1).u2(2).u2(3));
    const std::string file = form("LWO2", chunks);
    const struct {
        int layer;
        int triangles;
        float lowestX;
    } cases[] = {{0, 3, 0.0f}, {1, 1, 0.0f}, {2, 2, 5.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        LightWaveObjectReader reader;
        ImportedMesh mesh;
        ASSERT_TRUE(reader.read(reinterpret_cast<const unsigned char*>(file.data()), file.size(), c.layer, mesh));
        EXPECT_EQ(reader.layerCount, 2);
        EXPECT_EQ(mesh.triangleCount(), c.triangles);
        float low[3], high[3];
        ASSERT_TRUE(mesh.bounds(low, high));
        EXPECT_FLOAT_EQ(low[0], c.lowestX);
    }
}

TEST(LightWaveObject, droppedPolygonsAreCounted) {
    Bytes polygons;
    // Four polygons, written as count then indices: a point [0], a line [0,1], a triangle [0,0,1]
    // with a repeated corner, and a proper triangle [0,1,2].
    polygons.id("FACE").u2(1).u2(0).u2(2).u2(0).u2(1).u2(3).u2(0).u2(0).u2(1).u2(3).u2(0).u2(1).u2(2);
    Bytes chunks;
    chunks.chunk("PNTS", quadPoints(0, 0, 1, 1))
        .chunk("POLS", polygons)
        .chunk("POLS", Bytes().id("CURV").u2(2).u2(0).u2(1));
    const std::string file = form("LWO2", chunks);
    LightWaveObjectReader reader;
    ImportedMesh mesh;
    ASSERT_TRUE(reader.read(reinterpret_cast<const unsigned char*>(file.data()), file.size(), 0, mesh));
    EXPECT_EQ(mesh.dropped.points, 1);
    EXPECT_EQ(mesh.dropped.lines, 1);
    EXPECT_EQ(mesh.dropped.degenerate, 1); // corners 0, 0, 1
    EXPECT_EQ(mesh.dropped.otherKinds, 1);
    EXPECT_EQ(mesh.triangleCount(), 1);
}

// Counts past their chunk, indices past the points, chunks past the file:
// partial meshes, never a read outside the bytes (run under the sanitizers).
TEST(LightWaveObject, hostileFilesStayInsideTheirBytes) {
    const Bytes points = quadPoints(0, 0, 1, 1);
    struct Case {
        const char* what;
        std::string file;
    };
    // The PNTS size field occupies bytes 16 to 19, after the 12-byte FORM header and the chunk
    // name. Overwriting its low byte makes the chunk claim more bytes than the file holds.
    std::string chunkPastFile = form("LWO2", Bytes().chunk("PNTS", points));
    chunkPastFile[16 + 3] = static_cast<char>(0x7F); // PNTS claims 127 + 48 bytes
    std::string formPastFile = form("LWOB", Bytes().chunk("PNTS", points));
    // Byte 4 is the high byte of the FORM size, so the form claims far more than the file holds.
    formPastFile[4] = static_cast<char>(0x7F);
    const Case cases[] = {
        {"corner count past the chunk",
         form("LWO2", Bytes().chunk("PNTS", points).chunk("POLS", Bytes().id("FACE").u2(900).u2(0).u2(1)))},
        {"indices past the points",
         form("LWO2", Bytes().chunk("PNTS", points).chunk("POLS", Bytes().id("FACE").u2(3).u2(0).u2(99).u2(2)))},
        {"LWOB index past the points",
         form("LWOB", Bytes().chunk("PNTS", points).chunk("POLS", Bytes().u2(3).u2(0).u2(7).u2(2).u2(1)))},
        {"four-byte index",
         form("LWO2",
              Bytes().chunk("PNTS", points).chunk("POLS", Bytes().id("FACE").u2(3).u4(0xFF00FFFF).u2(1).u2(2)))},
        {"chunk past the file", chunkPastFile},
        {"form past the file", formPastFile},
        {"VMAP index past the points",
         form("LWO2", Bytes()
                          .chunk("PNTS", points)
                          .chunk("VMAP", Bytes().id("TXUV").u2(2).s0("uv").u2(400).f4(1).f4(1))
                          .chunk("POLS", Bytes().id("FACE").u2(3).u2(0).u2(1).u2(2)))},
        {"PTAG past the polygons",
         form("LWO2", Bytes().chunk("TAGS", Bytes().s0("a")).chunk("PTAG", Bytes().id("SURF").u2(70).u2(9)))},
        {"truncated surface", form("LWO2", Bytes().chunk("SURF", Bytes().s0("a").s0("").id("BLOK").u2(900)))},
        {"truncated point", form("LWO2", Bytes().chunk("PNTS", Bytes().f4(1).f4(2)))},
        {"text without end", form("LWO2", Bytes().chunk("TAGS", Bytes().raw("abc")))},
        {"header only", std::string("FORM")},
        {"empty", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // a copy of exactly the file's size, so that the sanitizers see any read past it
        std::vector<unsigned char> bytes(c.file.begin(), c.file.end());
        LightWaveObjectReader reader;
        ImportedMesh mesh;
        // The result is ignored because a partial mesh or a refusal are both acceptable; what
        // matters is that the reader stays inside the bytes and every kept corner is valid.
        reader.read(bytes.data(), bytes.size(), 0, mesh);
        for (const ImportedMesh::Triangle& t : mesh.triangles)
            for (int k = 0; k < 3; k++) {
                // Every kept corner must index an existing vertex, from 0 up to vertexCount minus
                // 1.
                EXPECT_GE(t.corner[k], 0);
                EXPECT_LT(t.corner[k], mesh.vertexCount());
            }
    }
}

// Areas in the xy plane: the triangles of a polygon cover exactly its area.
TEST(PolygonTriangulator, concaveAndConvexPolygonsKeepTheirArea) {
    const struct {
        const char* what;
        std::vector<float> x, y;
        double area;
    } cases[] = {
        {"square", {0, 1, 1, 0}, {0, 0, 1, 1}, 1.0},
        {"L shape", {0, 2, 2, 1, 1, 0}, {0, 0, 1, 1, 2, 2}, 3.0},
        {"arrow", {0, 4, 0, 1}, {0, 2, 4, 2}, 6.0},
        {"clockwise comb", {0, 0, 1, 1, 2, 2, 3, 3}, {0, 3, 3, 1, 1, 3, 3, 0}, 7.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All z are zero, so the triangulator works on the flat xy outline.
        std::vector<float> z(c.x.size(), 0.0f);
        std::vector<int> triangles;
        PolygonTriangulator triangulator;
        triangulator.triangulate(c.x, c.y, z, triangles);
        // A polygon with n corners must become n - 2 triangles; the L shape, for example, gives 4
        // triangles and 12 indices.
        ASSERT_EQ(triangles.size(), 3 * (c.x.size() - 2));
        double area = 0.0;
        for (size_t t = 0; t < triangles.size(); t += 3) {
            const int a = triangles[t], b = triangles[t + 1], d = triangles[t + 2];
            // Half the absolute cross product is each triangle's area, whichever way it winds. For
            // the arrow, the shoelace sum of (0,0), (4,2), (0,4), (1,2) is 12, which halves to the
            // expected 6.
            area += std::fabs((c.x[b] - c.x[a]) * (c.y[d] - c.y[a]) - (c.y[b] - c.y[a]) * (c.x[d] - c.x[a])) / 2.0;
        }
        EXPECT_NEAR(area, c.area, 1e-9);
    }
}
