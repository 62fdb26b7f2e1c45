#pragma once

#include <string>
#include <vector>

// SgiWriter: writes a picture as an SGI image every reader takes: verbatim
// (not run-length) storage, one byte per sample, four channels (red, green,
// blue, alpha), each plane holding the rows bottom to top after the 512-byte
// header.
class SgiWriter {
public:
    // rgba: width * height * 4 bytes, the top row first. False when the size is
    // out of the format's range or the file cannot be written.
    static bool write(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
                      const std::string& imageName);
    static std::vector<unsigned char> encode(int width, int height, const std::vector<unsigned char>& rgba,
                                             const std::string& imageName); // empty when out of range
};
