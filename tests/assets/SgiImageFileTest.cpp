// SGI images read by their header: every variant ImageMagick writes (run-length
// and verbatim, 1, 3 and 4 channels) and hand-made 2-channel images, texel for
// texel against ImageMagick's own decoding; the four-plane files of the sample
// demo decode exactly as before; hostile run-length tables give no texels; the
// messages for files that are not SGI images.
#include "assets/FileLookup.h"
#include "assets/SGI.h"
#include "assets/SgiImageFile.h"

#include "AssetFixtures.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using fixtures::ScratchFolder;

namespace {

// Tests the SGI image decoder against real and hand-built files. Header, verbatim and run-length
// builders assemble big-endian SGI files byte by byte, and ImageMagick's convert supplies an
// independent decode when it is installed. Decoded wraps SGI::decodeSgi, and expectPlainTexels
// compares its output with ImageMagick's RGBA. The tests cover the texture loader's binary cache,
// the demo's own textures against decodeFourPlanes, corrupted run-length tables, and the
// format-naming messages of SgiImageFile. Tests that need ImageMagick skip when /usr/bin/convert
// cannot report its version.
bool haveImageMagick() {
    return std::system("/usr/bin/convert -version > /dev/null 2>&1") == 0;
}

std::vector<unsigned char> bytesOf(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

// The texels of an image file as the player decodes it (empty: none).
struct Decoded {
    std::vector<unsigned int> texels;
    // Width and height start at zero, so a failed decode that leaves them untouched reads as a 0
    // by 0 image; the hostile-file test checks width for this.
    int width = 0;
    int height = 0;
    Decoded(const std::string& file, bool alpha) {
        // The string's bytes are handed over as unsigned bytes with an int size, and the result is
        // moved into texels.
        texels = SGI::decodeSgi(reinterpret_cast<const unsigned char*>(file.data()), static_cast<int>(file.size()),
                                alpha, &width, &height);
    }
};

void putShort(std::string& file, size_t at, unsigned value) {
    // Stores the low 16 bits big-endian, high byte first; for example 474 becomes 0x01 then 0xDA.
    file[at] = static_cast<char>((value >> 8) & 0xFF);
    file[at + 1] = static_cast<char>(value & 0xFF);
}

void putWord(std::string& file, size_t at, uint32_t value) {
    // Big-endian: i = 0 takes bits 24 to 31, i = 3 takes bits 0 to 7.
    for (int i = 0; i < 4; i++)
        file[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

std::string header(int storage, int width, int height, int channels) {
    // A zero-filled 512-byte header; only the fields written below are set, and pixel data or
    // run-length tables follow from offset 512.
    std::string file(512, '\0');
    // Offset 0 holds the magic number, 2 the storage (0 verbatim, 1 run-length), 3 the bytes per
    // sample, 4 the dimension, and 6, 8, 10 the width, height and channel count.
    putShort(file, 0, 474);
    file[2] = static_cast<char>(storage);
    file[3] = 1;
    putShort(file, 4, 3);
    putShort(file, 6, static_cast<unsigned>(width));
    putShort(file, 8, static_cast<unsigned>(height));
    putShort(file, 10, static_cast<unsigned>(channels));
    return file;
}

// planes[c] holds channel c, rows bottom to top as the file stores them.
std::string verbatimImage(int width, int height, const std::vector<std::vector<unsigned char>>& planes) {
    std::string file = header(0, width, height, static_cast<int>(planes.size()));
    // Planes go one after another with no padding, so each must hold exactly width * height bytes.
    for (const auto& plane : planes)
        file.append(plane.begin(), plane.end());
    return file;
}

// Run-length image: each row one repeat run of its first byte then literal runs.
std::string runLengthImage(int width, int height, const std::vector<std::vector<unsigned char>>& planes) {
    const int channels = static_cast<int>(planes.size());
    const int rows = height * channels;
    std::string file = header(1, width, height, channels);
    // Reserves room for two tables of one 32-bit word per row of each channel: first the row
    // offsets, then the row byte lengths, both filled in below.
    file.append(static_cast<size_t>(rows) * 8, '\0');
    for (int c = 0; c < channels; c++) {
        for (int y = 0; y < height; y++) {
            const unsigned char* row = planes[c].data() + static_cast<size_t>(y) * width;
            const size_t start = file.size();
            // A count byte with the high bit clear means repeat the next byte; with 0x80 set, the
            // low 7 bits count literal bytes that follow.
            file += static_cast<char>(1); // repeat run of one
            file += static_cast<char>(row[0]);
            for (int x = 1; x < width;) {
                // Literal runs are capped at 127, the most a 7-bit count holds; a 130-wide row
                // gives one repeat byte, a literal run of 127 and one of 2.
                const int count = width - x < 127 ? width - x : 127;
                file += static_cast<char>(0x80 | count);
                file.append(reinterpret_cast<const char*>(row + x), static_cast<size_t>(count));
                x += count;
            }
            // A zero count ends the row. For width 5 a row record is 8 bytes: 0x01, the first
            // byte, 0x84, four bytes, 0x00.
            file += static_cast<char>(0);
            // Tables are ordered channel by channel, so row y of channel c is entry y + c *
            // height.
            const int index = y + c * height;
            // The length covers the row's whole record, terminator included.
            putWord(file, 512 + static_cast<size_t>(index) * 4, static_cast<uint32_t>(start));
            putWord(file, 512 + static_cast<size_t>(rows + index) * 4, static_cast<uint32_t>(file.size() - start));
        }
    }
    return file;
}

std::vector<unsigned char> pattern(size_t count, unsigned seed) {
    std::vector<unsigned char> bytes(count);
    for (unsigned char& b : bytes) {
        // A linear congruential step gives a repeatable byte sequence for each seed, so failures
        // reproduce exactly.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 16);
    }
    return bytes;
}

// ImageMagick's decoding of in as 8-bit RGBA, top row first.
std::vector<unsigned char> imageMagickRgba(const std::string& in, const std::string& out) {
    // On a failed convert the result is empty, and the size assertion in expectPlainTexels then
    // fails for that variant.
    if (std::system(("/usr/bin/convert 'sgi:" + in + "' -depth 8 'rgba:" + out + "'").c_str()) != 0)
        return {};
    return bytesOf(fixtures::readFile(out));
}

void expectPlainTexels(const Decoded& d, const std::vector<unsigned char>& rgba, const std::string& what) {
    ASSERT_FALSE(d.texels.empty()) << what;
    ASSERT_EQ(rgba.size(), static_cast<size_t>(d.width) * d.height * 4) << what;
    for (size_t i = 0; i < static_cast<size_t>(d.width) * d.height; i++) {
        // Plain texels are 0x00RRGGBB with a zero top byte; texel i and RGBA pixel i both run top
        // row first.
        const unsigned expected = (rgba[i * 4] << 16) | (rgba[i * 4 + 1] << 8) | rgba[i * 4 + 2];
        ASSERT_EQ(d.texels[i], expected) << what << " pixel " << i;
    }
}

} // namespace

TEST(SgiImageFile, everyImageMagickVariantMatchesItsOwnDecode) {
    // Passed to each SGI load below.
    FileLookup files;
    if (!haveImageMagick())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    struct Variant {
        const char* source; // ImageMagick arguments making the picture
        int channels;       // channels ImageMagick writes for it
    } variants[] = {
        {"gradient:black-white -colorspace Gray", 1},
        {"plasma:fractal", 3},
        {"plasma:fractal -alpha set -channel A -fx 'j/h' +channel", 4},
    };
    const char* sizes[] = {"33x17", "1x1", "130x3"};
    const char* storages[] = {"RLE", "None"};
    for (const Variant& v : variants) {
        for (const char* size : sizes) {
            for (const char* storage : storages) {
                const std::string what = std::string(v.source) + " " + size + " " + storage;
                // The fixed -seed makes plasma:fractal draw the same picture on every run.
                const std::string make = std::string("/usr/bin/convert -seed 7 -size ") + size + " " + v.source +
                                         " -depth 8 -compress " + storage + " 'sgi:" + folder.file("image.rgb") + "'";
                ASSERT_EQ(std::system(make.c_str()), 0) << what;
                const std::string file = fixtures::readFile(folder, "image.rgb");
                // Byte 11 is the low byte of the big-endian channel count, which the cases below
                // keep under 256.
                ASSERT_EQ(static_cast<unsigned char>(file[11]), v.channels) << what;
                // Byte 2 is the storage byte; -compress RLE must give 1 and None must give 0.
                ASSERT_EQ(file[2], std::string(storage) == "RLE" ? 1 : 0) << what;
                const std::vector<unsigned char> rgba =
                    imageMagickRgba(folder.file("image.rgb"), folder.file("back.rgba"));
                Decoded plain(file, false);
                expectPlainTexels(plain, rgba, what);
                // through the texture loader too: the binary cache is written for the new kinds as for the old
                fixtures::writeFile(folder, "data/texturer/im.rgb", file);
                fixtures::makeFolders(folder, "data/texturerbin");
                // Removing any earlier cache file makes the first load read the image, so it
                // reports SOURCE_IMAGE, and the second load, after that first load, reports
                // SOURCE_BINARY_CACHE.
                std::remove(folder.file("data/texturerbin/im.bin").c_str());
                SGI first(folder.at("data/texturer/im.rgb"), &files);
                ASSERT_EQ(first.getSource(), SGI::SOURCE_IMAGE) << what;
                SGI cached(folder.at("data/texturer/im.rgb"), &files);
                ASSERT_EQ(cached.getSource(), SGI::SOURCE_BINARY_CACHE) << what;
                ASSERT_EQ(cached.getWidth() * cached.getHeight(), plain.width * plain.height) << what;
                for (int i = 0; i < plain.width * plain.height; i++)
                    ASSERT_EQ(cached.getBuffer()[i], plain.texels[i]) << what;
            }
        }
    }
}

// ImageMagick writes grey with alpha as four channels, and reads a two-channel
// file's grey but not its alpha: the grey is checked against ImageMagick, the
// alpha against the plane written.
TEST(SgiImageFile, twoChannelGreyAlphaMatchesImageMagick) {
    if (!haveImageMagick())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    const int width = 33;
    const int height = 17;
    // Different seeds give the grey and alpha planes different bytes, so a decoder that takes one
    // plane for the other fails.
    const std::vector<std::vector<unsigned char>> planes = {pattern(width * height, 3), pattern(width * height, 5)};
    const std::string files[] = {verbatimImage(width, height, planes), runLengthImage(width, height, planes)};
    for (const std::string& file : files) {
        fixtures::writeFile(folder, "grey.sgi", file);
        const std::vector<unsigned char> rgba = imageMagickRgba(folder.file("grey.sgi"), folder.file("back.rgba"));
        Decoded plain(file, false);
        // Byte 2 is 0 for the verbatim file and 1 for the run-length one, which picks the label.
        expectPlainTexels(plain, rgba, file[2] ? "RLE" : "verbatim");
        Decoded alpha(file, true);
        ASSERT_FALSE(alpha.texels.empty());
        for (int i = 0; i < width * height; i++) {
            // The file stores rows bottom to top and texels run top to bottom; with width 33 and
            // height 17, texel 0 reads stored byte 16 * 33 + 0 = 528.
            const size_t stored = static_cast<size_t>(height - 1 - i / width) * width + i % width;
            const unsigned g = rgba[i * 4 + 1];
            const unsigned a = planes[1][stored];
            // With alpha, a texel is alpha in bits 24 to 31 and 16 to 23, grey in 8 to 15 and
            // alpha again in 0 to 7.
            ASSERT_EQ(alpha.texels[i], (a << 24) | (a << 16) | (g << 8) | a) << "pixel " << i;
        }
    }
}

// The _ALFA rule on the header's channels: a missing alpha plane counts as 0xFF
// in a texture, but a grey companion is the alpha its author painted.
TEST(SgiImageFile, alphaCompanionRuleOnEveryChannelCount) {
    // One-pixel planes with distinct values: 10 (0x0A), 20 (0x14), 30 (0x1E), 40 (0x28).
    const std::vector<unsigned char> r = {10}, g = {20}, b = {30}, a = {40};
    struct Case {
        std::vector<std::vector<unsigned char>> planes;
        unsigned plain, alpha;
    } cases[] = {
        {{r}, 0x000A0A0Au, 0x0A0A0A0Au},
        {{r, a}, 0x000A0A0Au, 0x28280A28u},
        {{r, g, b}, 0x000A141Eu, 0x0A0A140Au},
        {{r, g, b, a}, 0x000A141Eu, 0x28281428u},
    };
    for (const Case& c : cases) {
        for (int storage = 0; storage < 2; storage++) {
            // Each case is built both ways, so verbatim and run-length decoding must agree for
            // every channel count.
            const std::string file = storage ? runLengthImage(1, 1, c.planes) : verbatimImage(1, 1, c.planes);
            Decoded plain(file, false);
            Decoded alpha(file, true);
            ASSERT_FALSE(plain.texels.empty()) << c.planes.size() << " channels, storage " << storage;
            ASSERT_FALSE(alpha.texels.empty());
            EXPECT_EQ(plain.texels[0], c.plain) << c.planes.size() << " channels, storage " << storage;
            EXPECT_EQ(alpha.texels[0], c.alpha) << c.planes.size() << " channels, storage " << storage;
        }
    }
}

// Every texture of the sample demo is a four-plane file: the header never
// decides, and the decode is the plain four-plane rule's, texel for texel.
TEST(SgiImageFile, sampleDemoTexturesDecodeAsBefore) {
    const std::string folder = std::string(DEMOPLAY_SOURCE_DIR) + "/data/texturer/";
    DIR* dir = ::opendir(folder.c_str());
    ASSERT_NE(dir, nullptr);
    int checked = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Keeps only names ending in .rgb that have at least one character before the suffix.
        if (name.size() < 5 || name.substr(name.size() - 4) != ".rgb")
            continue;
        const std::string file = fixtures::readFile(folder + name);
        const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
        // Only textures whose names contain _ALFA.rgb are decoded with alpha, in both decoders.
        const bool alpha = name.find("_ALFA.rgb") != std::string::npos;
        EXPECT_FALSE(SgiImageFile::headerDecides(bytes, static_cast<long>(file.size()))) << name;
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        const std::vector<unsigned int> now = SGI::decodeSgi(bytes, static_cast<int>(file.size()), alpha, &w1, &h1);
        const std::vector<unsigned int> before =
            SGI::decodeFourPlanes(bytes, static_cast<int>(file.size()), alpha, &w2, &h2);
        ASSERT_FALSE(now.empty()) << name;
        ASSERT_FALSE(before.empty()) << name;
        ASSERT_EQ(w1, w2);
        ASSERT_EQ(h1, h2);
        for (int i = 0; i < w1 * h1; i++)
            ASSERT_EQ(now[i], before[i]) << name << " texel " << i;
        checked++;
    }
    ::closedir(dir);
    // At least one texture must have been compared, so an empty or renamed folder cannot pass
    // silently.
    EXPECT_GT(checked, 0);
}

// Hostile headers and tables give no texels and never read outside the file
// (run under the sanitizers in CI).
TEST(SgiImageFile, hostileRunLengthFilesGiveNoTexels) {
    const int width = 5;
    const int height = 3;
    const std::vector<std::vector<unsigned char>> planes = {pattern(15, 1), pattern(15, 2), pattern(15, 3)};
    const std::string good = runLengthImage(width, height, planes);
    ASSERT_FALSE(Decoded(good, false).texels.empty());
    // Three channels of three rows each give nine entries in each table; the offset table starts
    // at 512 and the length table at 512 + 36.
    const size_t rows = height * 3;
    struct Case {
        const char* why;
        std::string file;
    };
    std::vector<Case> cases;
    auto edited = [&](const char* why, auto edit) {
        std::string file = good;
        edit(file);
        cases.push_back({why, file});
    };
    // Offset 512 holds the offset of the first row of channel 0; each edit below changes one field
    // of the valid file.
    edited("offset past the end", [&](std::string& f) { putWord(f, 512, static_cast<uint32_t>(f.size() + 10)); });
    edited("offset inside the header", [&](std::string& f) { putWord(f, 512, 4); });
    edited("huge offset", [&](std::string& f) { putWord(f, 512, 0xFFFFFFF0u); });
    // A length of 0xFFFFFFFF would overflow a 32-bit offset-plus-length sum.
    edited("length past the end", [&](std::string& f) { putWord(f, 512 + rows * 4, 0xFFFFFFFFu); });
    // The last row's record is 8 bytes long, so this is its leading repeat count, changed from 1
    // to 127, far more than the 5 texels of a row.
    edited("run longer than the row", [&](std::string& f) { f[f.size() - 8] = static_cast<char>(0x7F); });
    edited("literal run past the row's data", [&](std::string& f) {
        uint32_t start = 0;
        for (int i = 0; i < 4; i++)
            start = (start << 8) | static_cast<unsigned char>(f[512 + i]);
        // Rewrites the literal marker of the first row with a run of 4, then cuts the row length
        // to 4, so the record ends just after the marker while the run still needs 4 more bytes.
        f[start + 2] = static_cast<char>(0x80 | 4);
        putWord(f, 512 + rows * 4, 4);
    });
    // A length of 2 keeps only the repeat run, which covers 1 of the row's 5 texels.
    edited("row ends early", [&](std::string& f) { putWord(f, 512 + rows * 4, 2); });
    // Keeps the offset table and drops the whole length table and all row data.
    edited("tables cut off", [&](std::string& f) { f.resize(512 + rows * 4); });
    edited("huge size, tiny file", [&](std::string& f) {
        // Claims 65535 by 65535 texels in a file of only a few hundred bytes.
        putShort(f, 6, 65535);
        putShort(f, 8, 65535);
    });
    edited("sixteen-bit samples", [&](std::string& f) { f[3] = 2; });
    edited("five channels", [&](std::string& f) { putShort(f, 10, 5); });
    for (const Case& c : cases) {
        Decoded d(c.file, false);
        EXPECT_TRUE(d.texels.empty()) << c.why;
        // A refused file must leave the reported size at 0 as well as give no texels.
        EXPECT_EQ(d.width, 0) << c.why;
        const std::string message = SgiImageFile::whyUnreadable(reinterpret_cast<const unsigned char*>(c.file.data()),
                                                                static_cast<long>(c.file.size()), "t.rgb");
        // Every refused file must also have a non-empty explanation from whyUnreadable.
        EXPECT_FALSE(message.empty()) << c.why;
    }
    // sixteen-bit verbatim samples: the four-plane rule would read their bytes as colours
    std::string deep = header(0, width, height, 3);
    deep[3] = 2;
    // 5 * 3 texels * 3 channels * 2 bytes is 90 bytes, so the file is long enough for 16-bit
    // samples and only the sample size refuses it.
    deep += std::string(static_cast<size_t>(width) * height * 3 * 2, '\x40');
    EXPECT_TRUE(Decoded(deep, false).texels.empty());
    EXPECT_NE(SgiImageFile::whyUnreadable(reinterpret_cast<const unsigned char*>(deep.data()),
                                          static_cast<long>(deep.size()), "t.rgb")
                  .find("2 bytes per sample"),
              std::string::npos);
    // verbatim files cut short
    std::string cut = verbatimImage(width, height, planes);
    // One byte short of the 45 verbatim bytes that 5 * 3 texels * 3 planes need.
    cut.resize(cut.size() - 1);
    EXPECT_TRUE(Decoded(cut, false).texels.empty());
    EXPECT_NE(SgiImageFile::whyUnreadable(reinterpret_cast<const unsigned char*>(cut.data()),
                                          static_cast<long>(cut.size()), "t.rgb")
                  .find("cut short"),
              std::string::npos);
}

TEST(SgiImageFile, otherImageFormatsAreRecognisedByTheirFirstBytes) {
    std::string tga(18, '\0');
    tga[2] = 2;
    // A minimal TGA header: image type 2 at byte 2, width 4 at 12, height 4 at 14 and 24 bits per
    // pixel at 16; the 48 bytes then hold 4 * 4 * 3 bytes of pixels.
    tga[12] = 4;
    tga[14] = 4;
    tga[16] = 24;
    tga += std::string(48, 'x');
    struct Case {
        std::string bytes;
        const char* kind;
    } cases[] = {
        {std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0'), "PNG"},
        {std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, '\0'), "JPEG"},
        {"GIF89a" + std::string(40, '\0'), "GIF"},
        {"BM" + std::string(60, '\0'), "BMP"},
        {tga, "TGA"},
        {header(1, 4, 4, 3), ""},
        {"plain text, nothing of an image", ""},
    };
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        const long size = static_cast<long>(c.bytes.size());
        EXPECT_EQ(SgiImageFile::otherImageFormat(bytes, size), c.kind) << c.kind;
        const std::string why = SgiImageFile::whyUnreadable(bytes, size, "data/texturer/wood.rgb");
        // Only named formats are checked for the convert-it-to-SGI hint; the two empty-kind cases
        // are checked only through otherImageFormat.
        if (*c.kind) {
            EXPECT_NE(why.find(std::string("a ") + c.kind + " image, not SGI: convert it to SGI"), std::string::npos)
                << why;
        }
    }
}
