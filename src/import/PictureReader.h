#ifndef DEMOPLAY_IMPORT_PICTUREREADER_H
#define DEMOPLAY_IMPORT_PICTUREREADER_H

#include <string>
#include <vector>

// PictureReader: decodes a PNG (libpng), JPEG (libjpeg) or SGI picture, from a
// file or from bytes held in memory, into 8-bit RGBA texels, the top row first.
// The kind is taken from the bytes, not the file name.
class PictureReader {
public:
    bool readFile(const std::string& path);                  // false with error set
    bool readBytes(const unsigned char* bytes, size_t size); // the same for bytes in memory

    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba; // width * height * 4
    std::string error;

private:
    bool readPng(const unsigned char* bytes, size_t size);
    bool readJpeg(const unsigned char* bytes, size_t size);
    bool readSgi(const unsigned char* bytes, size_t size);
};

#endif
