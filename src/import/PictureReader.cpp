// Pictures for the importer: SGI by our decoder, the common kinds through stb_image, all to RGBA.
#include "import/PictureReader.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "assets/SGI.h"

// stb_image (Debian's libstb-dev) is compiled here, private to this file, so that
// the fuzz and sanitizer builds see into it. Its decoders keep no state between
// calls; the vertical flip setting, its one global, is never touched.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO          // bytes come from us, never from a file it opens
#define STBI_NO_LINEAR         // no float interface: HDR pictures come through tone-mapped to 8 bits
#define STBI_MAX_DIMENSIONS (1 << 16)
#include <stb_image.h>

namespace {

// Pictures larger than this are refused rather than decoded into gigabytes.
const long long kMostTexels = 64LL * 1024 * 1024;

std::string kindOf(const unsigned char* bytes, size_t size) {
    auto starts = [&](const char* magic, size_t length) {
        return size >= length && std::equal(bytes, bytes + length, reinterpret_cast<const unsigned char*>(magic));
    };
    if (starts("\x89PNG", 4))
        return "PNG";
    if (starts("\xFF\xD8\xFF", 3))
        return "JPEG";
    if (starts("GIF8", 4))
        return "GIF";
    if (starts("BM", 2))
        return "BMP";
    if (starts("8BPS", 4))
        return "PSD";
    if (starts("#?", 2))
        return "HDR";
    if (size >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6'))
        return "PNM";
    return "TGA"; // TGA has no magic number: it is what is left to try
}

} // namespace

bool PictureReader::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return readBytes(bytes.data(), bytes.size());
}

bool PictureReader::readBytes(const unsigned char* bytes, size_t size) {
    width = height = 0;
    rgba.clear();
    error.clear();
    if (size >= 2 && bytes[0] == 0x01 && bytes[1] == 0xDA)
        return readSgi(bytes, size);
    return readCommon(bytes, size);
}

bool PictureReader::readCommon(const unsigned char* bytes, size_t size) {
    const std::string kind = kindOf(bytes, size);
    if (size == 0 || size > static_cast<size_t>(INT_MAX)) {
        error = "not a picture of a kind read here (PNG, JPEG, TGA, BMP, GIF, PSD, HDR, PNM, SGI)";
        return false;
    }
    const int length = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, length, &w, &h, &channels)) {
        error = kind == "TGA" ? "not a picture of a kind read here (PNG, JPEG, TGA, BMP, GIF, PSD, HDR, PNM, SGI)"
                              : kind + ": " + stbi_failure_reason();
        return false;
    }
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMostTexels) {
        error = kind + ": picture too large (" + std::to_string(w) + " x " + std::to_string(h) + ")";
        return false;
    }
    // The texels come in the picture's own channels: stb_image's conversion to
    // another count reads a 16-bit PNM as 8-bit and runs past its buffer.
    unsigned char* texels = stbi_load_from_memory(bytes, length, &w, &h, &channels, 0);
    if (texels == nullptr) {
        error = kind + ": " + stbi_failure_reason();
        return false;
    }
    if (channels < 1 || channels > 4) {
        stbi_image_free(texels);
        error = kind + ": " + std::to_string(channels) + " channels";
        return false;
    }
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    rgba.resize(count * 4);
    for (size_t i = 0; i < count; i++) {
        const unsigned char* from = texels + i * static_cast<size_t>(channels);
        unsigned char* to = &rgba[i * 4];
        const bool grey = channels < 3;
        to[0] = from[0];
        to[1] = grey ? from[0] : from[1];
        to[2] = grey ? from[0] : from[2];
        to[3] = channels == 2 ? from[1] : channels == 4 ? from[3] : 255;
    }
    stbi_image_free(texels);
    width = w;
    height = h;
    return true;
}

bool PictureReader::readSgi(const unsigned char* bytes, size_t size) {
    int w = 0, h = 0;
    if (size > 0x7fffffff) {
        error = "SGI: file too large";
        return false;
    }
    unsigned int* texels = SGI::decodeSgi(bytes, static_cast<int>(size), false, &w, &h);
    if (texels == nullptr) {
        error = "SGI: cannot decode";
        return false;
    }
    rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); i++) {
        rgba[i * 4] = static_cast<unsigned char>(texels[i] >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(texels[i] >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(texels[i]);
        rgba[i * 4 + 3] = 255;
    }
    std::free(texels);
    width = w;
    height = h;
    return true;
}
