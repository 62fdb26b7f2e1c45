// Pictures: PNG and SGI exactly; TGA, BMP, GIF, PSD and PNM texel for texel as
// ImageMagick decodes the files it wrote; JPEG within its compression; damaged
// and hostile files refused.

#include <gtest/gtest.h>

#include <cstdlib>

#include "ImportFixtures.h"
#include "import/SgiWriter.h"

using namespace importfixtures;

namespace {

bool haveImageMagick() {
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

// 7 x 5 texels: a run of one colour at the start of each row (so that RLE has
// runs to pack) and distinct colours and alphas after it.
std::string sourceTexels() {
    std::string rgba;
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++) {
            const int texel[4] = {x < 3 ? 200 : x * 30 + 5, x < 3 ? 30 : y * 50 + 7, x < 3 ? 10 : x * y * 13 % 256,
                                  x < 3 ? 255 : (x * 40 + y * 20) % 256};
            for (int c : texel)
                rgba += static_cast<char>(c);
        }
    return rgba;
}

bool shell(const std::string& command) {
    return std::system((command + " 2>&1").c_str()) == 0;
}

} // namespace

TEST(PictureReader, pngAndSgiReadTexelExact) {
    const std::vector<unsigned char> picture = testPicture(5, 3);
    const std::string png = pngBytes(5, 3, picture);
    const std::vector<unsigned char> sgi = SgiWriter::encode(5, 3, picture, "test");
    // the format allows data chunks of no bytes; one before the first real one
    std::string emptyDataFirst = png;
    emptyDataFirst.insert(emptyDataFirst.find("IDAT") - 4, std::string("\0\0\0\0IDAT\x35\xAF\x06\x1E", 12));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {{"png", png},
                 {"png with an empty data chunk first", emptyDataFirst},
                 {"sgi", std::string(sgi.begin(), sgi.end())}};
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

// ImageMagick writes each file from the same texels and decodes it again; our
// texels must be its texels, the top row first, whatever the file's row order
// (ffmpeg's decoder agrees with both on the bottom-left TGA files).
TEST(PictureReader, losslessKindsMatchImageMagickTexelForTexel) {
    if (!haveImageMagick())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    Scratch folder;
    writeBytes(folder / "in.rgba", sourceTexels());
    const std::string source = "convert -size 7x5 -depth 8 rgba:'" + (folder / "in.rgba") + "' ";
    const struct {
        const char* file;
        const char* options; // what ImageMagick writes
        size_t header[2];    // bytes checked to be sure the file is of that kind: offset, value
    } cases[] = {
        {"raw-bottom-left.tga", "-orient BottomLeft -compress None", {2, 2}},
        {"raw-top-left.tga", "-orient TopLeft -compress None", {2, 2}},
        {"rle-bottom-left.tga", "-orient BottomLeft -compress RLE", {2, 10}},
        {"rle-top-left.tga", "-orient TopLeft -compress RLE", {2, 10}},
        {"bgr24.bmp", "-alpha off -type TrueColor bmp3:", {28, 24}},
        {"bgra32.bmp", "-type TrueColorAlpha bmp:", {28, 32}},
        {"palette.gif", "", {0, 'G'}},
        {"merged.psd", "-alpha off", {0, '8'}},
        {"binary.ppm", "-alpha off", {1, '6'}},
        {"grey.pgm", "-colorspace Gray", {1, '5'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string options = c.options;
        std::string prefix;
        const size_t colon = options.find(':');
        if (colon != std::string::npos) { // "bmp3:" prefixes the output name
            const size_t blank = options.rfind(' ', colon);
            prefix = options.substr(blank == std::string::npos ? 0 : blank + 1);
            options = options.substr(0, blank == std::string::npos ? 0 : blank);
        }
        const std::string file = folder / c.file;
        ASSERT_TRUE(shell(source + options + " " + prefix + "'" + file + "'"));
        // ImageMagick keeps a TGA's rows as stored and tags their order: -auto-orient shows them as meant
        ASSERT_TRUE(shell("convert '" + file + "[0]' -auto-orient -depth 8 rgba:'" + file + ".rgba'"));
        const std::string bytes = readBytes(file);
        ASSERT_GT(bytes.size(), c.header[0]);
        ASSERT_EQ(static_cast<unsigned char>(bytes[c.header[0]]), c.header[1]) << "not the kind of file meant";
        const std::string expected = readBytes(file + ".rgba");
        PictureReader reader;
        ASSERT_TRUE(reader.readFile(file)) << reader.error;
        EXPECT_EQ(reader.width, 7);
        EXPECT_EQ(reader.height, 5);
        EXPECT_EQ(std::string(reader.rgba.begin(), reader.rgba.end()), expected);
    }
}

// A bottom-up BMP is stored last row first: its first texel in the file is
// the bottom left one, which must come out last but six.
TEST(PictureReader, bottomUpBmpComesOutTopRowFirst) {
    if (!haveImageMagick())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    Scratch folder;
    ASSERT_TRUE(shell("convert -size 7x5 xc:blue -fill red -draw 'point 0,4' -type TrueColor bmp3:'" +
                      (folder / "up.bmp") + "'"));
    const std::string bytes = readBytes(folder / "up.bmp");
    ASSERT_GT(bytes.size(), 60u);
    ASSERT_GT(static_cast<int>(bytes[22]), 0) << "a positive height: rows stored bottom-up";
    PictureReader reader;
    ASSERT_TRUE(reader.readFile(folder / "up.bmp")) << reader.error;
    const size_t bottomLeft = (4 * 7) * 4;
    EXPECT_EQ(reader.rgba[bottomLeft], 255);
    EXPECT_EQ(reader.rgba[bottomLeft + 2], 0);
    EXPECT_EQ(reader.rgba[0], 0);
    EXPECT_EQ(reader.rgba[2], 255);
}

TEST(PictureReader, hdrIsReadToneMapped) {
    if (!haveImageMagick())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    Scratch folder;
    ASSERT_TRUE(shell("convert -size 4x2 xc:'rgb(255,0,0)' '" + (folder / "red.hdr") + "'"));
    PictureReader reader;
    ASSERT_TRUE(reader.readFile(folder / "red.hdr")) << reader.error;
    ASSERT_EQ(reader.width, 4);
    ASSERT_EQ(reader.height, 2);
    EXPECT_GT(reader.rgba[0], 200);
    EXPECT_LT(reader.rgba[1], 20);
    EXPECT_EQ(reader.rgba[3], 255);
}

// ImageMagick writes the JPEG; a flat colour survives its compression within a step or two.
TEST(PictureReader, jpegFromAnIndependentEncoder) {
    if (!haveImageMagick())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    Scratch folder;
    ASSERT_TRUE(shell("convert -size 24x10 xc:'rgb(200,100,30)' -quality 95 '" + (folder / "flat.jpg") + "'"));
    PictureReader reader;
    ASSERT_TRUE(reader.readFile(folder / "flat.jpg")) << reader.error;
    EXPECT_EQ(reader.width, 24);
    EXPECT_EQ(reader.height, 10);
    const int expected[4] = {200, 100, 30, 255};
    for (size_t i = 0; i < reader.rgba.size(); i++)
        ASSERT_NEAR(reader.rgba[i], expected[i % 4], 3) << "byte " << i;
}

TEST(PictureReader, damagedAndHostilePicturesAreRefused) {
    const std::string png = pngBytes(4, 4, testPicture(4, 4));
    // an uncompressed true-colour TGA header claiming 60000 x 60000 texels, and no texels
    const std::string hugeTga = std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x60\xEA\x60\xEA\x20\0", 18);
    // a Huffman table whose code counts add up to 320, past the 256 a table holds
    const std::string wideTable =
        std::string("\xFF\xD8\xFF\xC4\x00\x13\x00", 7) + std::string(16, '\x14') + std::string("\xFF\xD9", 2);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut png", png.substr(0, png.size() / 2)},
        {"jpeg with a Huffman table of 320 codes", wideTable},
        {"png whose chunk promises 2 GB", png.substr(0, 33) + std::string("\x7F\xFF\xFF\xF0IDAT", 8) + "xx"},
        {"jpeg header only", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10)},
        {"sgi header only", std::string("\x01\xDA\0\x01\0\x03\0\x40\0\x40\0\x04", 12)},
        {"tga of 60000 x 60000", hugeTga},
        {"pnm whose width has 13 digits", std::string("P6\n3444444444444 2\n255\n") + std::string(24, 'x')},
        {"tga of 4000 x 4000 without texels", std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\xA0\x0F\xA0\x0F\x20\0", 18)},
        {"text", std::string("not a picture")},
        {"nothing", std::string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PictureReader reader;
        EXPECT_FALSE(reader.readBytes(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()));
        EXPECT_FALSE(reader.error.empty());
    }
}

// Files cut short: the decoder reads zeros past the end rather than past the
// buffer (the fuzz target and the sanitizer builds watch the reading itself).
TEST(PictureReader, picturesCutShortGiveTheirSizeOrNothing) {
    // a BMP promising 4 x 4 texels of 24 bits and holding none
    std::string cutBmp = std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x04\0\0\0\x04\0\0\0\x01\0\x18\0", 30);
    cutBmp += std::string(24, '\0');
    // a run-length TGA of 8 x 8 whose first packet promises 128 texels and the file ends
    const std::string cutTga = std::string("\0\0\x0A\0\0\0\0\0\0\0\0\0\x08\0\x08\0\x18\0\xFF\x01\x02", 21);
    for (const std::string& bytes : {cutBmp, cutTga}) {
        PictureReader reader;
        if (reader.readBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
            EXPECT_EQ(reader.rgba.size(), static_cast<size_t>(reader.width) * reader.height * 4);
        else
            EXPECT_FALSE(reader.error.empty());
    }
}

// Inputs that once made the decoder read or write past its buffers (found by
// the picture fuzz target): each is read or refused cleanly.
TEST(PictureReader, fuzzFindingsAreReadOrRefusedCleanly) {
    const fs::path folder = fs::path(DEMOPLAY_SOURCE_DIR) / "tests/import/data/fuzz-regressions";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("picture-", 0) != 0)
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        files++;
        PictureReader reader;
        if (reader.readFile(entry.path().string()))
            EXPECT_EQ(reader.rgba.size(), static_cast<size_t>(reader.width) * reader.height * 4);
        else
            EXPECT_FALSE(reader.error.empty());
    }
    EXPECT_GT(files, 0);
}

// 16 bits a sample: the decoder keeps the high byte of each.
TEST(PictureReader, sixteenBitPnmReads) {
    if (!haveImageMagick())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    Scratch folder;
    ASSERT_TRUE(shell("convert -size 5x4 xc:'rgb(200,100,30)' -depth 16 '" + (folder / "deep.ppm") + "'"));
    PictureReader reader;
    ASSERT_TRUE(reader.readFile(folder / "deep.ppm")) << reader.error;
    ASSERT_EQ(reader.width, 5);
    ASSERT_EQ(reader.height, 4);
    const int expected[4] = {200, 100, 30, 255};
    for (size_t i = 0; i < reader.rgba.size(); i++)
        ASSERT_NEAR(reader.rgba[i], expected[i % 4], 1) << "byte " << i;
}

// A PSD's merged picture with an alpha plane: its colour planes, opaque (the
// alpha plane is left out, see PictureReader). ImageMagick stores the colours
// it was given there.
TEST(PictureReader, psdWithAlphaGivesItsColourPlanes) {
    if (!haveImageMagick())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    Scratch folder;
    const std::string source = sourceTexels();
    writeBytes(folder / "in.rgba", source);
    for (const char* compression : {"None", "RLE"}) {
        SCOPED_TRACE(compression);
        const std::string file = folder / (std::string(compression) + ".psd");
        ASSERT_TRUE(shell("convert -size 7x5 -depth 8 rgba:'" + (folder / "in.rgba") + "' -compress " + compression +
                          " '" + file + "'"));
        PictureReader reader;
        ASSERT_TRUE(reader.readFile(file)) << reader.error;
        ASSERT_EQ(reader.rgba.size(), source.size());
        for (size_t i = 0; i < source.size(); i++)
            ASSERT_EQ(reader.rgba[i], i % 4 == 3 ? 255 : static_cast<unsigned char>(source[i])) << "byte " << i;
    }
}
