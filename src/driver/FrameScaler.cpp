// FrameScaler: the frame widened to an integer scale, and the red-blue swapped copy for the browser's canvas.
#include "driver/FrameScaler.h"

#include <cstring>

int FrameScaler::fitScale(int width, int height, int frameWidth, int frameHeight) {
    if (frameWidth <= 0 || frameHeight <= 0 || width <= 0 || height <= 0)
        return 0;
    int across = width / frameWidth, down = height / frameHeight;
    return across < down ? across : down;
}

void FrameScaler::copy(const unsigned int* frame, int width, int height, int scale, unsigned char* destination,
                       std::size_t pitch) {
    const std::size_t rowBytes = (std::size_t)width * (std::size_t)scale * 4;
    for (int y = 0; y < height; y++) {
        const unsigned int* source = frame + (std::size_t)y * (std::size_t)width;
        unsigned char* first = destination + (std::size_t)y * (std::size_t)scale * pitch;
        if (scale == 1) {
            std::memcpy(first, source, rowBytes);
            continue;
        }
        unsigned int* out = reinterpret_cast<unsigned int*>(first);
        if (scale == 2) {
            for (int x = 0; x < width; x++) {
                out[2 * x] = source[x];
                out[2 * x + 1] = source[x];
            }
        } else {
            for (int x = 0; x < width; x++)
                for (int k = 0; k < scale; k++)
                    *out++ = source[x];
        }
        for (int k = 1; k < scale; k++)
            std::memcpy(first + (std::size_t)k * pitch, first, rowBytes);
    }
}

namespace {

// 0x00RRGGBB as the word whose bytes in memory are R, G, B, 255: one 32-bit store per pixel (four byte
// stores cost a browser's build about 2 ms a frame at 1280 x 960), written for the byte order at hand.
inline unsigned int canvasWord(unsigned int p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return (p << 8) | 0xFFu;
#else
    return 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
#endif
}

} // namespace

void FrameScaler::copySwapped(const unsigned int* frame, int width, int height, int scale, unsigned char* destination,
                              std::size_t pitch) {
    const std::size_t rowBytes = (std::size_t)width * (std::size_t)scale * 4;
    for (int y = 0; y < height; y++) {
        const unsigned int* source = frame + (std::size_t)y * (std::size_t)width;
        unsigned char* first = destination + (std::size_t)y * (std::size_t)scale * pitch;
        unsigned char* out = first;
        if (scale == 1) {
            for (int x = 0; x < width; x++) {
                const unsigned int word = canvasWord(source[x]);
                std::memcpy(out + (std::size_t)x * 4, &word, 4);
            }
            continue;
        }
        for (int x = 0; x < width; x++) {
            const unsigned int word = canvasWord(source[x]);
            for (int k = 0; k < scale; k++, out += 4)
                std::memcpy(out, &word, 4);
        }
        for (int k = 1; k < scale; k++)
            std::memcpy(first + (std::size_t)k * pitch, first, rowBytes);
    }
}
