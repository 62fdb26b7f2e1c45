// Tests of SGI: pictures decoded against ImageMagick's own decode, alpha companions and caches.
#include "assets/SGI.h"

#include "AssetFixtures.h"
#include "assets/FileLookup.h"
#include "core/Binary.h"

#include <gtest/gtest.h>

#include "core/FileTools.h"

#include <unistd.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using fixtures::ScratchFolder;

namespace {

// The 2 x 1 picture (R: 10, 20; G: 30, 40; B: 50, 60; A: 70, 80), left to right.
std::string twoByOneImage() {
    // Pixels are given interleaved as R, G, B, A, so this is pixel 0 = (10, 30, 50, 70) and pixel
    // 1 = (20, 40, 60, 80). The decode tests expect texel 0 as 0x000A1E32: red in bits 16 to 23,
    // green in 8 to 15, blue in 0 to 7.
    return fixtures::sgiImage(2, 1, {10, 30, 50, 70, 20, 40, 60, 80});
}

// Gives the same pseudo-random RGBA bytes for the same seed, so a failing pixel index points at
// the same data on every run.
std::vector<unsigned char> randomRgba(int width, int height, unsigned seed) {
    // Width is widened to size_t before the multiplication, so the byte count is worked out in
    // size_t rather than in int.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (unsigned char& byte : rgba) {
        // One linear congruential step on an unsigned value wraps modulo 2^32, which is defined
        // behaviour; each byte is taken from bits 16 to 23 of the new state.
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(seed >> 16);
    }
    return rgba;
}

// Packs pixel number `pixel` of an interleaved RGBA array into the decoder's 0x00RRGGBB layout and
// drops alpha. For example, (10, 30, 50, 70) becomes 0x000A1E32.
unsigned int texelOf(const std::vector<unsigned char>& rgba, size_t pixel) {
    return (static_cast<unsigned int>(rgba[pixel * 4]) << 16) | (static_cast<unsigned int>(rgba[pixel * 4 + 1]) << 8) |
           rgba[pixel * 4 + 2];
}

// Reference files are read from the source tree, not from a scratch folder, so DEMOPLAY_SOURCE_DIR
// must be defined when this file is compiled.
std::string fixturePath(const char* name) {
    return std::string(DEMOPLAY_SOURCE_DIR) + "/tests/assets/data/" + name;
}

// The ASSERTs stop at the first difference. Width and height are checked before the loop so that
// it never indexes past the smaller buffer.
void expectSameTexels(const SGI& a, const SGI& b) {
    ASSERT_EQ(a.getWidth(), b.getWidth());
    ASSERT_EQ(a.getHeight(), b.getHeight());
    ASSERT_NE(a.getBuffer(), nullptr);
    ASSERT_NE(b.getBuffer(), nullptr);
    // Only the width x height picture texels are compared; the spare row a decoded buffer carries
    // after the picture (see emptyAndInMemoryTextures) is left out.
    for (int i = 0; i < a.getWidth() * a.getHeight(); i++)
        ASSERT_EQ(a.getBuffer()[i], b.getBuffer()[i]) << "texel " << i;
}

} // namespace

TEST(SGI, decodesTwoByOneImage) {
    FileLookup files;
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::writeFile(folder, "data/texturer/pair.rgb", twoByOneImage());
    SGI texture(folder.at("data/texturer/pair.rgb"), &files);
    ASSERT_EQ(texture.getWidth(), 2);
    ASSERT_EQ(texture.getHeight(), 1);
    // red, green and blue from planes 1, 2 and 3: (10, 30, 50) and (20, 40, 60)
    EXPECT_EQ(texture.getBuffer()[0], 0x000A1E32u);
    EXPECT_EQ(texture.getBuffer()[1], 0x0014283Cu);
    EXPECT_EQ(texture.getSource(), SGI::SOURCE_IMAGE);
}

TEST(SGI, decodesAlphaCompanionImage) {
    FileLookup files;
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    // The name ends in _ALFA, and the expected texel differs from the plain decode of the same
    // bytes.
    fixtures::writeFile(folder, "data/texturer/pair_ALFA.rgb", twoByOneImage());
    SGI texture(folder.at("data/texturer/pair_ALFA.rgb"), &files);
    ASSERT_EQ(texture.getWidth(), 2);
    // 0x46461E46 puts alpha (70 = 0x46) in the top, third and lowest bytes and green (30 = 0x1E)
    // in the second byte; red and blue are not used.
    EXPECT_EQ(texture.getBuffer()[0], 0x46461E46u);
    EXPECT_EQ(texture.getBuffer()[1], 0x50502850u);
}

// Files written by ImageMagick (convert x.png -compress None -type TrueColorAlpha sgi:x.rgb),
// beside ImageMagick's own decode of each (convert sgi:x.rgb -depth 8 rgba:x.rgba).
TEST(SGI, matchesImageMagickDecodeOfItsOwnFiles) {
    FileLookup files;
    struct Case {
        const char* image;
        const char* reference;
        int width, height;
    };
    static const Case kCases[] = {
        {"im_small_4x3.rgb", "im_small_4x3.rgba", 4, 3},
        {"im_odd_7x5.rgb", "im_odd_7x5.rgba", 7, 5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.image);
        SGI texture;
        // readImageFile decodes straight from the fixture path and reports success as a bool, with
        // no cache folder around it.
        ASSERT_TRUE(texture.readImageFile(String(fixturePath(c.image).c_str()), &files));
        const std::string reference = fixtures::readFile(fixturePath(c.reference));
        const std::vector<unsigned char> rgba(reference.begin(), reference.end());
        ASSERT_EQ(texture.getWidth(), c.width);
        ASSERT_EQ(texture.getHeight(), c.height);
        // The reference size is checked first, so texelOf never reads past the end of the
        // reference bytes; texelOf also drops alpha, so only RGB is compared.
        ASSERT_EQ(rgba.size(), static_cast<size_t>(c.width) * c.height * 4);
        for (size_t i = 0; i < static_cast<size_t>(c.width) * c.height; i++)
            ASSERT_EQ(texture.getBuffer()[i], texelOf(rgba, i)) << "pixel " << i;
    }
}

// The same comparison on a fresh, larger picture when ImageMagick is installed.
TEST(SGI, matchesImageMagickDecodeOfFreshFile) {
    FileLookup files;
    // The test is skipped rather than failed when /usr/bin/convert cannot run, because the test
    // shells out to that fixed path.
    if (std::system("/usr/bin/convert -version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    const int width = 33;
    const int height = 17;
    fixtures::writeFile(folder, "in.rgba", [&] {
        std::vector<unsigned char> rgba = randomRgba(width, height, 99);
        // This touches every fourth byte starting at index 3, which is the alpha byte of each
        // pixel, and makes it odd and so never 0.
        for (size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] |= 1; // no fully transparent pixel
        return std::string(rgba.begin(), rgba.end());
    }());
    // Raw RGBA goes to PNG, then to uncompressed SGI, then back to raw RGBA. The decode is
    // compared with ImageMagick's own decode of out.rgb, not with in.rgba, so any change the
    // conversions make shows up on both sides. The size 33x17 must match width and height.
    ASSERT_EQ(std::system(("cd '" + folder.file("") +
                           "' && /usr/bin/convert -size 33x17 -depth 8 rgba:in.rgba in.png"
                           " && /usr/bin/convert in.png -compress None -type TrueColorAlpha sgi:out.rgb"
                           " && /usr/bin/convert sgi:out.rgb -depth 8 rgba:back.rgba")
                              .c_str()),
              0);
    SGI texture;
    ASSERT_TRUE(texture.readImageFile(folder.at("out.rgb"), &files));
    const std::string back = fixtures::readFile(folder, "back.rgba");
    const std::vector<unsigned char> rgba(back.begin(), back.end());
    ASSERT_EQ(texture.getWidth(), width);
    ASSERT_EQ(texture.getHeight(), height);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; i++)
        ASSERT_EQ(texture.getBuffer()[i], texelOf(rgba, i)) << "pixel " << i;
}

TEST(SGI, firstLoadWritesBinaryCacheThatSecondLoadReads) {
    FileLookup files;
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    // The cache folder is made beforehand, and the test then checks that wood.bin appears in it
    // after the first load.
    fixtures::makeFolders(folder, "data/texturerbin");
    fixtures::writeFile(folder, "data/texturer/wood.rgb", fixtures::sgiImage(5, 3, randomRgba(5, 3, 7)));
    SGI first(folder.at("data/texturer/wood.rgb"), &files);
    EXPECT_EQ(first.getSource(), SGI::SOURCE_IMAGE);
    ASSERT_TRUE(fixtures::fileExists(folder, "data/texturerbin/wood.bin"));

    // The image file is still present, so SOURCE_BINARY_CACHE shows that the cache is preferred
    // over the image when both exist.
    SGI second(folder.at("data/texturer/wood.rgb"), &files);
    EXPECT_EQ(second.getSource(), SGI::SOURCE_BINARY_CACHE);
    expectSameTexels(first, second);
    // There is no settings file, so the defaults (heightMapScale 0.02, numberOfP 3) must pass
    // through the cache unchanged.
    EXPECT_FLOAT_EQ(second.getSettings().heightMapScale, 0.02f);
    EXPECT_EQ(second.getSettings().numberOfP, 3);
}

// The raw texel chunk holds little-endian words: 0x000A1E32 is stored 32 1E 0A 00.
TEST(SGI, binaryCacheStoresTexelsLittleEndian) {
    FileLookup files;
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::makeFolders(folder, "data/texturerbin");
    fixtures::writeFile(folder, "data/texturer/pair.rgb", twoByOneImage());
    SGI texture(folder.at("data/texturer/pair.rgb"), &files);
    Binary cache;
    // The cache begins with width and height ints (2 and 1), followed by the raw texel block.
    ASSERT_EQ(cache.readFile(folder.at("data/texturerbin/pair.bin")), FileTools::Result::DONE);
    EXPECT_EQ(cache.getInt(0), 2);
    EXPECT_EQ(cache.getInt(1), 1);
    int length = 0;
    // Index 0 is the first character-buffer chunk; its byte length comes back through `length`. It
    // should be 2 x 1 texels x 4 bytes = 8.
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(cache.getCharBuffer(0, &length));
    ASSERT_EQ(length, 8);
    const unsigned char expected[8] = {0x32, 0x1E, 0x0A, 0x00, 0x3C, 0x28, 0x14, 0x00};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(raw[i], expected[i]) << "byte " << i;
}

TEST(SGI, settingsFileWithOnlyLodBiasZeroesTheOthers) {
    FileLookup files;
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::makeFolders(folder, "data/texturerbin");
    fixtures::writeFile(folder, "data/texturer/wood.rgb", twoByOneImage());
    // The settings file lies at data/DisplacementData/<base>.txt, beside the texturer folder (see
    // derivedPaths).
    fixtures::writeFile(folder, "data/DisplacementData/wood.txt", "lodBias 0.5\n");
    SGI texture(folder.at("data/texturer/wood.rgb"), &files);
    // The second load reads the cache that the first one wrote, so the same expectations check
    // that the settings are stored in the cache too.
    SGI cached(folder.at("data/texturer/wood.rgb"), &files);
    for (const SGI* t : {&texture, &cached}) {
        SCOPED_TRACE(t == &texture ? "from the image" : "from the cache");
        EXPECT_FLOAT_EQ(t->getSettings().lodBias, 0.5f);
        // When a settings file exists, any key it does not name reads as 0, not as the default
        // shown in the next test.
        EXPECT_EQ(t->getSettings().heightMapScale, 0.0f);
        EXPECT_EQ(t->getSettings().textureWidth, 0.0f);
        EXPECT_EQ(t->getSettings().textureHeight, 0.0f);
        EXPECT_EQ(t->getSettings().maxSamples, 0);
        EXPECT_EQ(t->getSettings().minSamples, 0);
        EXPECT_EQ(t->getSettings().shadowSoftening, 0.0f);
        EXPECT_EQ(t->getSettings().heightBiasP, 0.0f);
        EXPECT_EQ(t->getSettings().heightMapScaleP, 0.0f);
        EXPECT_EQ(t->getSettings().numberOfP, 0);
    }
    EXPECT_EQ(cached.getSource(), SGI::SOURCE_BINARY_CACHE);
}

TEST(SGI, settingsWithoutFileKeepDefaultsAndTruncateIntegers) {
    FileLookup files;
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::writeFile(folder, "data/texturer/a.rgb", twoByOneImage());
    fixtures::writeFile(folder, "data/texturer/b.rgb", twoByOneImage());
    // Values are read as numbers and then turned into int fields. 7.9 gives 7 and -2.5 gives -2,
    // which is truncation toward zero. 99999999999 does not fit in an int and is expected to clamp
    // to 2147483647.
    fixtures::writeFile(folder, "data/DisplacementData/b.txt",
                        "maxSamples 7.9 numberOfP -2.5 heightBiasP -0.25 minSamples 99999999999\n");
    SGI withoutSettings(folder.at("data/texturer/a.rgb"), &files);
    EXPECT_FLOAT_EQ(withoutSettings.getSettings().heightMapScale, 0.02f);
    EXPECT_FLOAT_EQ(withoutSettings.getSettings().lodBias, 0.01f);
    EXPECT_FLOAT_EQ(withoutSettings.getSettings().textureWidth, 256.0f);
    EXPECT_FLOAT_EQ(withoutSettings.getSettings().textureHeight, 256.0f);
    EXPECT_EQ(withoutSettings.getSettings().maxSamples, 12);
    EXPECT_EQ(withoutSettings.getSettings().minSamples, 24);
    EXPECT_FLOAT_EQ(withoutSettings.getSettings().shadowSoftening, 0.58f);
    EXPECT_FLOAT_EQ(withoutSettings.getSettings().heightBiasP, -0.005f);
    EXPECT_FLOAT_EQ(withoutSettings.getSettings().heightMapScaleP, 0.01f);
    EXPECT_EQ(withoutSettings.getSettings().numberOfP, 3);
    SGI withSettings(folder.at("data/texturer/b.rgb"), &files);
    EXPECT_EQ(withSettings.getSettings().maxSamples, 7);
    EXPECT_EQ(withSettings.getSettings().numberOfP, -2);
    EXPECT_EQ(withSettings.getSettings().minSamples, 2147483647); // saturated, not an undefined conversion
    EXPECT_FLOAT_EQ(withSettings.getSettings().heightBiasP, -0.25f);
}

TEST(SGI, derivedPaths) {
    FileLookup files;
    struct Case {
        const char* name;
        const char* base;
        const char* binaryCache;
        const char* settings;
    };
    // Cache and settings paths go under the parent of the image's folder. For a/b/c/stone.sgi the
    // folder is a/b/c and the parent is a/b, which gives a/b/texturerbin/stone.bin. When there is
    // no parent folder, the paths start with "/".
    static const Case kCases[] = {
        {"data/texturer/wood.rgb", "wood", "data/texturerbin/wood.bin", "data/DisplacementData/wood.txt"},
        {"a/b/c/stone.sgi", "stone", "a/b/texturerbin/stone.bin", "a/b/DisplacementData/stone.txt"},
        {"texturer/wood.rgb", "wood", "/texturerbin/wood.bin", "/DisplacementData/wood.txt"},
        {"wood.rgb", "", "/texturerbin/.bin", "/DisplacementData/.txt"},
    };
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The third argument false turns off cache writing (see writeCacheFalseWritesNothing).
        // None of these images exist, so only the path derivation is checked.
        SGI texture(String(c.name), &files, false);
        // An empty expected base is compared against a default-constructed String rather than
        // String("").
        EXPECT_EQ(texture.getBase(), String(c.base).getLength() ? String(c.base) : String());
        EXPECT_EQ(texture.getBinaryCachePath(), String(c.binaryCache));
        EXPECT_EQ(texture.getSettingsPath(), String(c.settings));
    }
    SGI wood(folder.at("data/texturer/wood.rgb"), &files, false);
    // The root is the parent of the texturer folder, and the compressed cache lives under
    // root/texturercompressed/<base>.comp.
    EXPECT_EQ(wood.getRoot(), folder.at("data"));
    EXPECT_EQ(wood.getCompressedCachePath(), folder.at("data/texturercompressed/wood.comp"));
}

// Mended: a name without folder or extension has an empty base; it used to read
// and write the one shared cache "/texturerbin/.bin" at the file system's root.
TEST(SGI, nameWithoutFolderUsesNoCache) {
    FileLookup files;
    // a bare name is a file of the working folder: made there under a name of this process's own
    const std::string name = "plain-" + std::to_string(::getpid()) + ".rgb";
    fixtures::writeFile(name, twoByOneImage());
    // The test records beforehand whether either cache file existed, so it only checks that this
    // load created neither, whatever the machine already holds.
    const bool rootCacheExisted = fixtures::fileExists("/texturerbin/.bin");
    const bool localCacheExisted = fixtures::fileExists("texturerbin/.bin");
    SGI texture(String(name.c_str()), &files);
    // The file is removed before the assertions so that a failing ASSERT, which returns early,
    // still leaves no file behind; the texture already holds its texels.
    std::remove(name.c_str());
    EXPECT_EQ(texture.getSource(), SGI::SOURCE_IMAGE);
    ASSERT_NE(texture.getBuffer(), nullptr);
    EXPECT_EQ(texture.getBuffer()[0], 0x000A1E32u);
    EXPECT_EQ(fixtures::fileExists("/texturerbin/.bin"), rootCacheExisted);
    EXPECT_EQ(fixtures::fileExists("texturerbin/.bin"), localCacheExisted);
}

// Without the mend, two names without an extension shared "data/texturerbin/.bin"
// and the second texture showed the first one's texels.
TEST(SGI, namesWithoutExtensionDoNotShareACache) {
    FileLookup files;
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::makeFolders(folder, "data/texturerbin");
    fixtures::writeFile(folder, "data/texturer/wood", twoByOneImage());
    // RGBA (1, 2, 3, 4) decodes to 0x00010203. Had stone read the cache wood wrote, its width
    // would be 2.
    fixtures::writeFile(folder, "data/texturer/stone", fixtures::sgiImage(1, 1, {1, 2, 3, 4}));
    SGI wood(folder.at("data/texturer/wood"), &files);
    SGI stone(folder.at("data/texturer/stone"), &files);
    EXPECT_EQ(wood.getWidth(), 2);
    ASSERT_EQ(stone.getWidth(), 1);
    EXPECT_EQ(stone.getBuffer()[0], 0x00010203u);
    EXPECT_EQ(stone.getSource(), SGI::SOURCE_IMAGE);
    EXPECT_FALSE(fixtures::fileExists(folder, "data/texturerbin/.bin"));
}

TEST(SGI, emptyAndInMemoryTextures) {
    SGI empty;
    // On an empty texture, compressed value 1 reads 9. The settings already hold their defaults
    // without any file.
    EXPECT_EQ(empty.getCompressedValue(1), 9);
    EXPECT_EQ(empty.getBuffer(), nullptr);
    EXPECT_FLOAT_EQ(empty.getSettings().shadowSoftening, 0.58f);

    // The in-memory constructor stores width x (height + 1) texels. Here that is 2 x 2 = 4, and
    // index 3 lies in the zeroed spare row.
    SGI made(2, 1, {0x010203u, 0x040506u});
    ASSERT_EQ(made.getWidth(), 2);
    EXPECT_EQ(made.getBuffer()[1], 0x040506u);
    EXPECT_EQ(made.getBuffer()[3], 0u); // the spare row
    // Three texels cannot fill 2 x 2, so the texture is left empty, with width 0 and no buffer.
    SGI tooFew(2, 2, {1u, 2u, 3u});
    EXPECT_EQ(tooFew.getBuffer(), nullptr);
    EXPECT_EQ(tooFew.getWidth(), 0);
}

TEST(SGI, missingImageLeavesNoTexels) {
    FileLookup files;
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    // No image exists at this path, so the load leaves no buffer, a zero size and SOURCE_NONE.
    SGI texture(folder.at("data/texturer/missing.rgb"), &files);
    EXPECT_EQ(texture.getBuffer(), nullptr);
    EXPECT_EQ(texture.getWidth(), 0);
    EXPECT_EQ(texture.getHeight(), 0);
    EXPECT_EQ(texture.getSource(), SGI::SOURCE_NONE);
}

TEST(SGI, compressedCacheWinsOverEverything) {
    FileLookup files;
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::makeFolders(folder, "data/texturerbin");
    fixtures::writeFile(folder, "data/texturer/wood.rgb", twoByOneImage());
    Binary comp;
    // The compressed cache is laid out as four ints (1, 2, 33, 44) followed by a texel block. The
    // expectations read these as width 1, height 2 and compressed values 0 and 1.
    comp.addInt(1);
    comp.addInt(2);
    comp.addInt(33);
    comp.addInt(44);
    const unsigned char texels[8] = {0x01, 0x02, 0x03, 0x04, 0xAA, 0xBB, 0xCC, 0xDD};
    comp.addCharBuffer(reinterpret_cast<const char*>(texels), 8);
    fixtures::makeFolders(folder, "data/texturercompressed");
    ASSERT_EQ(comp.writeToFile(folder.at("data/texturercompressed/wood.comp")), FileTools::Result::DONE);

    SGI texture(folder.at("data/texturer/wood.rgb"), &files);
    EXPECT_EQ(texture.getSource(), SGI::SOURCE_COMPRESSED_CACHE);
    EXPECT_EQ(texture.getCompressedValue(0), 33);
    EXPECT_EQ(texture.getCompressedValue(1), 44);
    ASSERT_EQ(texture.getWidth(), 1);
    ASSERT_EQ(texture.getHeight(), 2);
    // Texel bytes are read little-endian, so 01 02 03 04 becomes 0x04030201.
    EXPECT_EQ(texture.getBuffer()[0], 0x04030201u);
    EXPECT_EQ(texture.getBuffer()[1], 0xDDCCBBAAu);
    // The compressed cache is taken before the image is decoded, so no binary cache is written.
    EXPECT_FALSE(fixtures::fileExists(folder, "data/texturerbin/wood.bin"));
}

// Mended: images whose header or planes cannot give width x height texels used
// to make the decoder read before the planes and write past the texel array.
TEST(SGI, decodeRejectsPlanesSmallerThanImage) {
    struct Case {
        int width, height, planeBytes;
        const char* why;
    };
    static const Case kCases[] = {
        {4, 4, 4 * 4 * 4 - 4, "planes one pixel short"},
        {2, 2, 0, "header only"},
        {0, 3, 64, "zero width"},
        {3, 0, 64, "zero height"},
        {-3, 2, 64, "negative width"},
        {2, -3, 64, "negative height"},
        {32767, 32767, 100, "huge size, tiny file"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const std::string file = fixtures::sgiHeaderWithPlanes(c.width, c.height, c.planeBytes);
        // Width and height start at -1, so that a result of 0 proves the decoder wrote both
        // out-parameters even when it rejects the input.
        int width = -1;
        int height = -1;
        const std::vector<unsigned int> texels = SGI::decodeSgi(reinterpret_cast<const unsigned char*>(file.data()),
                                                                static_cast<int>(file.size()), false, &width, &height);
        EXPECT_TRUE(texels.empty());
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
    }
    int width = -1;
    int height = -1;
    // Five bytes cannot hold even a header, and the result is still an empty vector.
    EXPECT_TRUE(SGI::decodeSgi(reinterpret_cast<const unsigned char*>("short"), 5, false, &width, &height).empty());
}

// Planes larger than width x height are read from their ends, as the format
// is read everywhere; the spare row after the picture is zero.
TEST(SGI, decodeReadsPlanesFromTheirEndsAndZeroesTheSpareRow) {
    // Four planes of 3 bytes for 2 pixels means each plane has one more byte than the picture
    // needs.
    const std::string file = fixtures::sgiHeaderWithPlanes(2, 1, 4 * 3); // planes of 3 bytes for 2 pixels
    int width = 0;
    int height = 0;
    const std::vector<unsigned int> texels = SGI::decodeSgi(reinterpret_cast<const unsigned char*>(file.data()),
                                                            static_cast<int>(file.size()), false, &width, &height);
    // The result holds 2 x (1 + 1) = 4 texels: the picture plus its spare row.
    ASSERT_EQ(texels.size(), 4u);
    ASSERT_EQ(width, 2);
    // plane k holds bytes i*7+1 for i = 3k ... 3k+2; texel 1 takes the last byte of each plane
    auto byte = [](int i) { return static_cast<unsigned int>(static_cast<unsigned char>(i * 7 + 1)); };
    // The first byte of each plane is skipped. With byte(2) = 15, byte(5) = 36 and byte(8) = 57,
    // texel 1 is 0x000F2439.
    EXPECT_EQ(texels[1], (byte(2) << 16) | (byte(5) << 8) | byte(8));
    // With byte(1) = 8, byte(4) = 29 and byte(7) = 50, texel 0 is 0x00081D32.
    EXPECT_EQ(texels[0], (byte(1) << 16) | (byte(4) << 8) | byte(7));
    EXPECT_EQ(texels[2], 0u);
    EXPECT_EQ(texels[3], 0u);
}

// Mended: a cache whose raw texel block is shorter than width x height x 4, or
// that misses chunks, was trusted; it is now skipped like a missing cache, the
// image is decoded and the cache rewritten.
TEST(SGI, incompleteBinaryCacheFallsBackToImageAndIsRewritten) {
    FileLookup files;
    struct Case {
        int chunksToKeep;
        int rawBytes;
        const char* why;
    };
    static const Case kCases[] = {
        {13, 7, "raw block one byte short"},
        {2, 8, "texels and settings missing"},
        {12, 8, "last setting missing"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        ScratchFolder folder;
        ASSERT_TRUE(folder.ok());
        fixtures::makeFolders(folder, "data/texturerbin");
        fixtures::writeFile(folder, "data/texturer/pair.rgb", twoByOneImage());
        Binary broken;
        // These bytes differ from pair.rgb, so a cache that was wrongly used would give texel 0 as
        // 0x00090909 instead of 0x000A1E32.
        const unsigned char texels[8] = {9, 9, 9, 0, 9, 9, 9, 0};
        int chunks = 0;
        // Each call counts one chunk and returns true only for the first chunksToKeep calls, so
        // the cache is cut after that many of its 13 chunks.
        auto keep = [&] { return chunks++ < c.chunksToKeep; };
        if (keep())
            broken.addInt(2);
        if (keep())
            broken.addInt(1);
        if (keep())
            broken.addCharBuffer(reinterpret_cast<const char*>(texels), c.rawBytes);
        for (int i = 0; i < 4; i++)
            if (keep())
                broken.addFloat(1.0f);
        for (int i = 0; i < 2; i++)
            if (keep())
                broken.addInt(1);
        for (int i = 0; i < 3; i++)
            if (keep())
                broken.addFloat(1.0f);
        if (keep())
            broken.addInt(1);
        ASSERT_EQ(broken.writeToFile(folder.at("data/texturerbin/pair.bin")), FileTools::Result::DONE);

        SGI texture(folder.at("data/texturer/pair.rgb"), &files);
        EXPECT_EQ(texture.getSource(), SGI::SOURCE_IMAGE);
        ASSERT_EQ(texture.getWidth(), 2);
        EXPECT_EQ(texture.getBuffer()[0], 0x000A1E32u);
        // This second load reads the cache that the first load rewrote from the image, and its
        // texels must match that image.
        SGI again(folder.at("data/texturer/pair.rgb"), &files);
        EXPECT_EQ(again.getSource(), SGI::SOURCE_BINARY_CACHE);
        expectSameTexels(texture, again);
    }
}

// A complete cache written from another image is still used as it is.
TEST(SGI, staleCompleteCacheIsUsed) {
    FileLookup files;
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::makeFolders(folder, "data/texturerbin");
    fixtures::writeFile(folder, "data/texturer/pair.rgb", twoByOneImage());
    { SGI first(folder.at("data/texturer/pair.rgb"), &files); }
    fixtures::writeFile(folder, "data/texturer/pair.rgb", fixtures::sgiImage(1, 1, {1, 2, 3, 4}));
    SGI texture(folder.at("data/texturer/pair.rgb"), &files);
    EXPECT_EQ(texture.getSource(), SGI::SOURCE_BINARY_CACHE);
    // The image is now 1 x 1 but the width is still 2, because a complete cache is read without
    // checking it against the image.
    EXPECT_EQ(texture.getWidth(), 2);
}

// Mended: a cache write cut short (here by the file size limit) must not leave a
// half-written cache that the next load would prefer.
TEST(SGI, interruptedCacheWriteLeavesNoHalfCache) {
    FileLookup files;
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::makeFolders(folder, "data/texturerbin");
    // 40 x 40 texels x 4 bytes = 6400 bytes of texels alone, which is well over the 2048-byte
    // limit set below.
    const int side = 40; // cache of about 6.4 KB
    fixtures::writeFile(folder, "data/texturer/big.rgb", fixtures::sgiImage(side, side, randomRgba(side, side, 3)));

    struct rlimit previous;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Going over RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
    // makes the write fail instead, and the old handler is kept so it can be restored.
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    small.rlim_cur = 2048;
    // The limit applies to the whole process, so the image is written before the limit is set.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    {
        SGI texture(folder.at("data/texturer/big.rgb"), &files);
        EXPECT_EQ(texture.getSource(), SGI::SOURCE_IMAGE);
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(fixtures::fileExists(folder, "data/texturerbin/big.bin"));

    // No cache is left, so this load decodes the image again and, without the limit, writes the
    // whole cache.
    SGI again(folder.at("data/texturer/big.rgb"), &files);
    EXPECT_EQ(again.getSource(), SGI::SOURCE_IMAGE);
    ASSERT_EQ(again.getWidth(), side);
    EXPECT_TRUE(fixtures::fileExists(folder, "data/texturerbin/big.bin"));
}

TEST(SGI, writeCacheFalseWritesNothing) {
    FileLookup files;
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::makeFolders(folder, "data/texturerbin");
    fixtures::writeFile(folder, "data/texturer/pair.rgb", twoByOneImage());
    // The third argument false means the image is decoded but no cache file is written, even
    // though texturerbin exists.
    SGI texture(folder.at("data/texturer/pair.rgb"), &files, false);
    EXPECT_EQ(texture.getSource(), SGI::SOURCE_IMAGE);
    EXPECT_FALSE(fixtures::fileExists(folder, "data/texturerbin/pair.bin"));
}

// Mended: data authored on case-insensitive file systems names files in other
// letter case; the path is looked up ignoring case, folder by folder.
TEST(SGI, findsImageAndCacheFoldersInOtherLetterCase) {
    FileLookup files;
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    // The folders exist only in mixed case, while the texture is named below in lower case.
    fixtures::makeFolders(folder, "Data/TexturerBin");
    fixtures::writeFile(folder, "Data/Texturer/Pair.RGB", twoByOneImage());
    SGI texture(folder.at("data/texturer/pair.rgb"), &files);
    EXPECT_EQ(texture.getSource(), SGI::SOURCE_IMAGE);
    ASSERT_EQ(texture.getWidth(), 2);
    // The cache goes into the folder that already exists, Data/TexturerBin, and its file name is
    // built from the requested name in lower case.
    EXPECT_TRUE(fixtures::fileExists(folder, "Data/TexturerBin/pair.bin"));
    SGI again(folder.at("data/texturer/pair.rgb"), &files);
    EXPECT_EQ(again.getSource(), SGI::SOURCE_BINARY_CACHE);
}
