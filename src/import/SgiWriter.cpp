// Pictures written as uncompressed four-channel SGI images.
#include "import/SgiWriter.h"

#include "core/FileTools.h"

std::vector<unsigned char> SgiWriter::encode(int width, int height, const std::vector<unsigned char>& rgba,
                                             const std::string& imageName) {
    std::vector<unsigned char> file;
    // Returns an empty vector, which write reports as failure, for non-positive sizes, for sizes
    // above 65535 (the header keeps each in 16 bits) and for any buffer that is not exactly width
    // * height * 4 bytes.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return file;
    const size_t plane = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The layout is a zero-filled 512-byte header followed by four planes of width * height bytes
    // each, so a 2 x 3 picture gives 512 + 4 * 6 = 536 bytes; header fields left unset stay zero.
    file.assign(512 + plane * 4, 0);
    // Stores a 16-bit value big-endian, the high byte first.
    auto put16 = [&](size_t at, unsigned value) {
        file[at] = static_cast<unsigned char>(value >> 8);
        file[at + 1] = static_cast<unsigned char>(value);
    };
    put16(0, 474); // magic
    file[2] = 0;   // storage: verbatim
    file[3] = 1;   // bytes per sample
    put16(4, 3);   // dimensions: several channels
    put16(6, static_cast<unsigned>(width));
    put16(8, static_cast<unsigned>(height));
    put16(10, 4);   // channels
    // Only the low byte of the 32-bit largest sample is set because its three high bytes are
    // already zero.
    file[19] = 255; // largest sample (big-endian 32 bits at 16)
    // The name field starts at offset 24, and at most 79 characters are copied, so at least one
    // zero byte always follows the name.
    for (size_t i = 0; i < imageName.size() && i < 79; i++)
        file[24 + i] = static_cast<unsigned char>(imageName[i]);
    for (size_t channel = 0; channel < 4; channel++)
        for (size_t row = 0; row < static_cast<size_t>(height); row++) {
            // With height 3, plane row 0 takes source row 2, because the source's top row comes
            // first.
            const size_t sourceRow = static_cast<size_t>(height) - 1 - row; // planes start at the bottom row
            unsigned char* target = &file[512 + channel * plane + row * static_cast<size_t>(width)];
            // Stepping 4 bytes per pixel from the channel's offset picks one channel out of the
            // interleaved RGBA bytes.
            const unsigned char* source = &rgba[sourceRow * static_cast<size_t>(width) * 4 + channel];
            for (size_t x = 0; x < static_cast<size_t>(width); x++)
                target[x] = source[x * 4];
        }
    return file;
}

bool SgiWriter::write(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
                      const std::string& imageName) {
    const std::vector<unsigned char> file = encode(width, height, rgba, imageName);
    if (file.empty())
        return false;
    FileTools files;
    return files.replaceFile(path.c_str(), reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size())) ==
           FileTools::Result::DONE;
}
