// PngWriter: writes a frame buffer of 0x00RRGGBB words as an 8-bit RGB PNG,
// top row first. Used by the headless capture and by the inspector's --png.
#pragma once

class PngWriter {
public:
    // Writes width x height pixels; false when the file cannot be written.
    static bool write(const char* path, const unsigned int* pixels, int width, int height);
};
