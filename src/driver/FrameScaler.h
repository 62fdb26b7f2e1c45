// FrameScaler: the frame buffer shown at an integer scale, nearest neighbour, so every frame-buffer pixel
// becomes an N x N block of exactly its colour. Each source row is widened once into the first of its N
// destination rows and that row is copied N - 1 times, so the cost is one pass over the window's pixels.
#pragma once

#include <cstddef>

class FrameScaler {
public:
    // Largest N >= 0 with frameWidth x N <= width and frameHeight x N <= height (0 when not even 1 fits).
    static int fitScale(int width, int height, int frameWidth, int frameHeight);

    // Copies a width x height frame of 0x00RRGGBB words into 32-bit destination rows `pitch` bytes apart,
    // each pixel as a scale x scale block; the destination holds at least width x scale by height x scale.
    static void copy(const unsigned int* frame, int width, int height, int scale, unsigned char* destination,
                     std::size_t pitch);
    // The same for a destination that stores R, G, B, A bytes (a browser's canvas): red and blue change
    // places and every pixel is opaque.
    static void copySwapped(const unsigned int* frame, int width, int height, int scale, unsigned char* destination,
                            std::size_t pitch);
};
