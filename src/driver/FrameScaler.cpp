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

void FrameScaler::copySwapped(const unsigned int* frame, int width, int height, int scale, unsigned char* destination,
                              std::size_t pitch) {
    const std::size_t rowBytes = (std::size_t)width * (std::size_t)scale * 4;
    for (int y = 0; y < height; y++) {
        const unsigned int* source = frame + (std::size_t)y * (std::size_t)width;
        unsigned char* first = destination + (std::size_t)y * (std::size_t)scale * pitch;
        unsigned char* out = first;
        for (int x = 0; x < width; x++) {
            const unsigned int p = source[x];
            for (int k = 0; k < scale; k++, out += 4) {
                out[0] = (unsigned char)(p >> 16);
                out[1] = (unsigned char)(p >> 8);
                out[2] = (unsigned char)p;
                out[3] = 0xFF;
            }
        }
        for (int k = 1; k < scale; k++)
            std::memcpy(first + (std::size_t)k * pitch, first, rowBytes);
    }
}
