// Pictures: PNG and SGI exactly, JPEG as ImageMagick writes it, damaged files refused.

#include <gtest/gtest.h>

#include <cstdlib>

#include "ImportFixtures.h"
#include "import/SgiWriter.h"

using namespace importfixtures;

TEST(PictureReader, pngAndSgiReadTexelExact) {
    const std::vector<unsigned char> picture = testPicture(5, 3);
    const std::string png = pngBytes(5, 3, picture);
    const std::vector<unsigned char> sgi = SgiWriter::encode(5, 3, picture, "test");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {{"png", png}, {"sgi", std::string(sgi.begin(), sgi.end())}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PictureReader reader;
        ASSERT_TRUE(reader.readBytes(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()))
            << reader.error;
        EXPECT_EQ(reader.width, 5);
        EXPECT_EQ(reader.height, 3);
        EXPECT_EQ(reader.rgba, picture);
    }
}

// ImageMagick writes the JPEG; a flat colour survives its compression within a step or two.
TEST(PictureReader, jpegFromAnIndependentEncoder) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    Scratch folder;
    ASSERT_EQ(
        std::system(("convert -size 24x10 xc:'rgb(200,100,30)' -quality 95 '" + (folder / "flat.jpg") + "'").c_str()),
        0);
    PictureReader reader;
    ASSERT_TRUE(reader.readFile(folder / "flat.jpg")) << reader.error;
    EXPECT_EQ(reader.width, 24);
    EXPECT_EQ(reader.height, 10);
    const int expected[4] = {200, 100, 30, 255};
    for (size_t i = 0; i < reader.rgba.size(); i++)
        ASSERT_NEAR(reader.rgba[i], expected[i % 4], 3) << "byte " << i;
}

TEST(PictureReader, damagedPicturesAreRefused) {
    const std::string png = pngBytes(4, 4, testPicture(4, 4));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut png", png.substr(0, png.size() / 2)},
        {"jpeg header only", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10)},
        {"sgi header only", std::string("\x01\xDA\0\x01\0\x03\0\x40\0\x40\0\x04", 12)},
        {"text", std::string("not a picture")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PictureReader reader;
        EXPECT_FALSE(reader.readBytes(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()));
        EXPECT_FALSE(reader.error.empty());
    }
}
