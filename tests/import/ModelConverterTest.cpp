// Pictures whose repeats would need more than 2048 texels a side: shrunk so
// that the repeats fit, and said so, instead of clamped at the edge.

#include <gtest/gtest.h>

#include "ImportFixtures.h"
#include "import/ImportedMesh.h"
#include "import/ModelConverter.h"

using namespace importfixtures;

namespace {

// LWOB: a quad from (x0, -1) to (x1, 1) with a planar picture along z, one
// unit wide and two high: u = x + 0.5, v from 0 to 1.
std::string planarStrip(float x0, float x1, const std::string& picture) {
    Bytes points;
    points.f4(x0).f4(-1).f4(0).f4(x1).f4(-1).f4(0).f4(x1).f4(1).f4(0).f4(x0).f4(1).f4(0);
    Bytes surface;
    surface.s0("Strip")
        .sub("CTEX", Bytes().s0("Planar Image Map"))
        .sub("TIMG", Bytes().s0(picture))
        .sub("TFLG", Bytes().u2(4))
        .sub("TSIZ", Bytes().f4(1).f4(2).f4(1));
    Bytes chunks;
    chunks.chunk("SRFS", Bytes().s0("Strip"))
        .chunk("PNTS", points)
        .chunk("POLS", Bytes().u2(4).u2(0).u2(1).u2(2).u2(3).u2(1))
        .chunk("SURF", surface);
    return form("LWOB", chunks);
}

// Converts the strip and returns what the importer printed.
std::string convertStrip(Scratch& folder, float x0, float x1, ModelConverter& converter) {
    writeBytes(folder / "strip.lwo", planarStrip(x0, x1, "pic.png"));
    testing::internal::CaptureStdout();
    const bool converted = converter.convert(folder / "strip.lwo", "strip", 0, ModelConverter::Options());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(converted) << converter.error;
    return printed;
}

} // namespace

// A 4096 x 2 picture twice across: 8192 texels do not fit, so each repeat
// becomes 1024 texels (the mean of four), both repeats baked in.
TEST(ModelConverter, repeatsPastTheLimitShrinkThePicture) {
    Scratch folder;
    std::vector<unsigned char> rgba(4096 * 2 * 4, 255);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4096; x++) {
            unsigned char* texel = &rgba[(static_cast<size_t>(y) * 4096 + static_cast<size_t>(x)) * 4];
            texel[0] = static_cast<unsigned char>((x / 4) % 256); // the same in each group of four
            texel[1] = static_cast<unsigned char>(x % 4 * 20);    // 0, 20, 40, 60: mean 30
            texel[2] = static_cast<unsigned char>(y * 100);
        }
    writeBytes(folder / "pic.png", pngBytes(4096, 2, rgba));
    ModelConverter converter(folder / "data");
    const std::string printed = convertStrip(folder, -0.5f, 1.5f, converter); // u from 0 to 2
    EXPECT_NE(printed.find("surface Strip: its picture repeats 2 x 1 times, more than 2048 texels a side hold; "
                           "shrunk from 4096 x 2 to 1024 x 2 texels a repeat"),
              std::string::npos)
        << printed;
    PictureReader texture;
    ASSERT_TRUE(texture.readFile(folder / "data/texturer/strip_Strip.rgb"));
    ASSERT_EQ(texture.width, 2048);
    ASSERT_EQ(texture.height, 2);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 2048; x++) {
            const unsigned char* texel = &texture.rgba[(static_cast<size_t>(y) * 2048 + static_cast<size_t>(x)) * 4];
            ASSERT_EQ(texel[0], (x % 1024) % 256) << x;
            ASSERT_EQ(texel[1], 30) << x;
            ASSERT_EQ(texel[2], y * 100) << x;
        }
    for (const ImportedMesh::Triangle& t : converter.mesh.triangles)
        for (int k = 0; k < 3; k++) {
            EXPECT_GE(t.u[k], 0.0f);
            EXPECT_LE(t.u[k], 1.0f);
        }
}

// A seam a little past 1 (u up to 1.02) on a 2048-wide picture: the baked
// picture ends where the coordinates end, so a repeat keeps 2007 texels.
TEST(ModelConverter, aSeamJustPastOneKeepsMostOfThePicture) {
    Scratch folder;
    writeBytes(folder / "pic.png", pngBytes(2048, 2, std::vector<unsigned char>(2048 * 2 * 4, 200)));
    ModelConverter converter(folder / "data");
    const std::string printed = convertStrip(folder, -0.5f, 0.52f, converter);
    EXPECT_NE(printed.find("to 2007 x 2 texels a repeat"), std::string::npos) << printed;
    PictureReader texture;
    ASSERT_TRUE(texture.readFile(folder / "data/texturer/strip_Strip.rgb"));
    EXPECT_EQ(texture.width, 2048); // ceil(1.02 * 2007)
    float highest = 0.0f;
    for (const ImportedMesh::Triangle& t : converter.mesh.triangles)
        for (int k = 0; k < 3; k++)
            highest = std::max(highest, t.u[k]);
    EXPECT_NEAR(highest, 1.02 * 2007 / 2048, 1e-5);
}

// More repeats than texels a side: one texel a repeat would not fit either,
// so the surface takes the picture's mean colour.
TEST(ModelConverter, thousandsOfRepeatsGiveTheMeanColour) {
    Scratch folder;
    std::vector<unsigned char> rgba(4 * 1 * 4, 255);
    const unsigned char reds[4] = {0, 100, 200, 100};
    for (int x = 0; x < 4; x++)
        rgba[static_cast<size_t>(x) * 4] = reds[x];
    writeBytes(folder / "pic.png", pngBytes(4, 1, rgba));
    ModelConverter converter(folder / "data");
    convertStrip(folder, -0.5f, 2999.5f, converter); // 3000 repeats
    PictureReader texture;
    ASSERT_TRUE(texture.readFile(folder / "data/texturer/strip_Strip.rgb"));
    EXPECT_EQ(texture.width, 1);
    EXPECT_EQ(texture.rgba[0], 100);
    for (const ImportedMesh::Triangle& t : converter.mesh.triangles)
        for (int k = 0; k < 3; k++)
            EXPECT_FLOAT_EQ(t.u[k], 0.5f);
}
