#pragma once

#include <string>
#include <vector>

// PictureReader: decodes a picture, from a file or from bytes held in memory,
// into 8-bit RGBA texels, the top row first. The kind is taken from the bytes,
// not the file name: SGI by our own decoder, every other common kind (PNG,
// JPEG, TGA, BMP, GIF's first frame, PSD's merged picture without its alpha,
// HDR, PNM, PIC) by stb_image. Pictures of more than 64 million texels are
// refused before they are decoded.
class PictureReader {
public:
    bool readFile(const std::string& path);                  // false with error set
    bool readBytes(const unsigned char* bytes, size_t size); // the same for bytes in memory

    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba; // width * height * 4
    std::string error;

private:
    bool readSgi(const unsigned char* bytes, size_t size);
    bool readCommon(const unsigned char* bytes, size_t size);
};
