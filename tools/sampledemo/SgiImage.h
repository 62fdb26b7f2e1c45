// SgiImage: an RGBA picture written as an uncompressed SGI image, the texture format the player decodes:
// a 512-byte header, then four planes (red, green, blue, alpha), each holding the rows bottom to top.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class SgiImage {
public:
    SgiImage(int width, int height) : w(width), h(height), texels(size_t(width) * height * 4, 0) {}

    int width() const { return w; }
    int height() const { return h; }
    void set(int x, int y, float r, float g, float b, float a = 1.0f) // y = 0 is the top row; channels 0..1
    {
        uint8_t* t = &texels[(size_t(y) * w + x) * 4];
        t[0] = toByte(r);
        t[1] = toByte(g);
        t[2] = toByte(b);
        t[3] = toByte(a);
    }
    const uint8_t* at(int x, int y) const { return &texels[(size_t(y) * w + x) * 4]; }
    uint32_t meanColour() const // 0x00RRGGBB average of all texels
    {
        uint64_t sum[3] = {0, 0, 0};
        for (size_t i = 0; i < texels.size(); i += 4)
            for (int c = 0; c < 3; c++)
                sum[c] += texels[i + c];
        uint64_t n = uint64_t(w) * h;
        return uint32_t((sum[0] / n) << 16 | (sum[1] / n) << 8 | (sum[2] / n));
    }
    bool write(const std::string& path, const char* imageName) const; // false when the file cannot be written

private:
    static uint8_t toByte(float v) {
        float c = v < 0 ? 0 : (v > 1 ? 1 : v);
        return uint8_t(c * 255.0f + 0.5f);
    }

    int w, h;                    // size in texels
    std::vector<uint8_t> texels; // r, g, b, a per texel, top row first
};

inline bool SgiImage::write(const std::string& path, const char* imageName) const {
    std::vector<uint8_t> file(512 + texels.size(), 0);
    auto put16 = [&](int offset, int v) {
        file[offset] = uint8_t(v >> 8);
        file[offset + 1] = uint8_t(v);
    };
    auto put32 = [&](int offset, uint32_t v) {
        for (int i = 0; i < 4; i++)
            file[offset + i] = uint8_t(v >> (24 - 8 * i));
    };
    put16(0, 474); // magic
    file[2] = 0;   // storage: verbatim (the player reads no run-length images)
    file[3] = 1;   // one byte per sample
    put16(4, 3);   // dimension: several channels
    put16(6, w);
    put16(8, h);
    put16(10, 4);   // channels: red, green, blue, alpha
    put32(12, 0);   // smallest sample
    put32(16, 255); // largest sample
    for (int i = 0; imageName[i] && i < 79; i++)
        file[24 + i] = uint8_t(imageName[i]);
    put32(104, 0); // colour map: normal

    size_t plane = size_t(w) * h;
    for (int c = 0; c < 4; c++)
        for (int row = 0; row < h; row++) {
            int y = h - 1 - row; // planes store the bottom row first
            for (int x = 0; x < w; x++)
                file[512 + c * plane + size_t(row) * w + x] = at(x, y)[c];
        }

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}
