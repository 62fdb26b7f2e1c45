// Small files the importer's tests write themselves: IFF chunks of LightWave
// objects, PNG pictures, scratch folders, and runs of the tools.
#pragma once

#include "TestData.h"
#include "CommandRun.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "import/PictureReader.h"
#include "../TestFolders.h"

namespace importfixtures {

namespace fs = std::filesystem;

const std::string kImporter = std::string(DEMOPLAY_BINARY_DIR) + "/demoplay-import";
const std::string kPlayer = std::string(DEMOPLAY_BINARY_DIR) + "/demoplay";
const std::string kShared = testdata::root();

// A fresh folder below the working directory (absolute path), removed afterwards.
class Scratch : public TempFolder {
public:
    Scratch() : TempFolder("import") {}
    std::string operator/(const std::string& name) const { return file(name); }
};

inline void writeBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

using testrun::run;
using testrun::RunResult;

// Big-endian IFF pieces of LightWave object files.
struct Bytes {
    std::string data;
    Bytes& u1(unsigned v) {
        data += static_cast<char>(v & 0xFF);
        return *this;
    }
    Bytes& u2(unsigned v) { return u1(v >> 8).u1(v); }
    Bytes& u4(uint32_t v) { return u2(v >> 16).u2(v & 0xFFFF); }
    Bytes& f4(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return u4(v);
    }
    Bytes& id(const char* text) {
        data.append(text, 4);
        return *this;
    }
    Bytes& s0(const std::string& text) {
        data += text;
        data += '\0';
        if ((text.size() + 1) % 2 != 0)
            data += '\0';
        return *this;
    }
    Bytes& raw(const std::string& bytes) {
        data += bytes;
        return *this;
    }
    // a chunk with a 4-byte size (file level) or 2-byte size (inside SURF, CLIP, BLOK)
    Bytes& chunk(const char* name, const Bytes& body) {
        id(name).u4(static_cast<uint32_t>(body.data.size())).raw(body.data);
        if (body.data.size() % 2 != 0)
            u1(0);
        return *this;
    }
    Bytes& sub(const char* name, const Bytes& body) {
        id(name).u2(static_cast<unsigned>(body.data.size())).raw(body.data);
        if (body.data.size() % 2 != 0)
            u1(0);
        return *this;
    }
};

inline std::string form(const char* type, const Bytes& chunks) {
    Bytes file;
    file.id("FORM").u4(static_cast<uint32_t>(4 + chunks.data.size())).id(type).raw(chunks.data);
    return file.data;
}

// A picture of distinct texels: texel (x, y) = (x * 40 + 10, y * 60 + 20, x * y * 7 + 5, 255).
inline std::vector<unsigned char> testPicture(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            unsigned char* t = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            t[0] = static_cast<unsigned char>(x * 40 + 10);
            t[1] = static_cast<unsigned char>(y * 60 + 20);
            t[2] = static_cast<unsigned char>(x * y * 7 + 5);
            t[3] = 255;
        }
    return rgba;
}

inline std::string pngBytes(int width, int height, const std::vector<unsigned char>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::string bytes(size, '\0');
    png_image_write_to_memory(&image, &bytes[0], &size, 0, rgba.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

// The frame's pixels whose colour passes keep(r, g, b): their count and mean x.
template <class Keep> inline int pixelsWhere(const PictureReader& frame, Keep keep, double* meanX = nullptr) {
    int count = 0;
    double sum = 0.0;
    for (int y = 0; y < frame.height; y++)
        for (int x = 0; x < frame.width; x++) {
            const unsigned char* p = &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
            if (keep(p[0], p[1], p[2])) {
                count++;
                sum += x;
            }
        }
    if (meanX != nullptr)
        *meanX = count > 0 ? sum / count : -1.0;
    return count;
}

// A box 0.6 units wide with an orange material, for the scenes to move.
inline void writeBox(const Scratch& folder) {
    std::string obj = "mtllib box.mtl\nusemtl orange\n";
    for (int i = 0; i < 8; i++)
        obj += "v " + std::string(i & 1 ? "0.3" : "-0.3") + (i & 2 ? " 0.3" : " -0.3") + (i & 4 ? " 0.3" : " -0.3") +
               "\n";
    obj += "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
    writeBytes(folder / "in/box.obj", obj);
    writeBytes(folder / "in/box.mtl", "newmtl orange\nKd 1 0.5 0\n");
}

// The SGI texture the importer wrote, decoded by the player's reader, equals
// the picture (rgba, top row first) texel for texel in its colour channels.
inline void expectSameTexels(const std::string& sgiPath, const std::vector<unsigned char>& rgba, int width,
                             int height) {
    PictureReader texture;
    ASSERT_TRUE(texture.readFile(sgiPath)) << texture.error;
    ASSERT_EQ(texture.width, width);
    ASSERT_EQ(texture.height, height);
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < 3; c++)
            ASSERT_EQ(texture.rgba[i + c], rgba[i + c]) << "texel " << i / 4 << " channel " << c;
}

inline bool toolsBuilt() {
    return fs::exists(kImporter) && fs::exists(kPlayer);
}

} // namespace importfixtures
