// Pictures for the importer: SGI by our decoder, the common kinds through stb_image, all to RGBA.
#include "import/PictureReader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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

uint32_t bigEndian(const unsigned char* at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; i++)
        value = value << 8 | at[i];
    return value;
}

// A PSD's merged picture with its colour planes only. stb_image takes a fourth
// plane as alpha and takes the colours, which PSD keeps matted against white,
// off the white again, converting floats out of a byte's range: undefined
// behaviour, whatever it gives. Without the alpha plane the picture is what
// the file shows on white. The header's channel count becomes 3 and, in a
// run-length picture, the table of row lengths loses the planes after the
// third. False when the file is cut short before its texels.
bool psdColourPlanes(const unsigned char* bytes, size_t size, std::vector<unsigned char>& out) {
    if (size < 26)
        return false;
    const uint32_t channels = bigEndian(bytes + 12, 2), height = bigEndian(bytes + 14, 4);
    size_t at = 26;
    for (int section = 0; section < 3; section++) { // colour mode data, image resources, layers and masks
        if (at + 4 > size)
            return false;
        at += 4 + static_cast<size_t>(bigEndian(bytes + at, 4));
    }
    if (at + 2 > size)
        return false;
    const uint32_t compression = bigEndian(bytes + at, 2);
    at += 2;
    out.assign(bytes, bytes + at);
    out[12] = 0;
    out[13] = 3;
    if (compression == 1) {
        const size_t table = static_cast<size_t>(height) * channels * 2;
        if (table > size - at)
            return false;
        out.insert(out.end(), bytes + at, bytes + at + static_cast<size_t>(height) * 3 * 2);
        at += table;
    }
    out.insert(out.end(), bytes + at, bytes + size);
    return true;
}

// Whether every Huffman table of a JPEG holds at most 256 codes. stb_image
// builds each table into room for 256 and writes past it when the counts add
// up to more. A table is found by its marker, FF C4, which entropy-coded data
// never holds (an FF byte there is followed by 00 or a restart marker).
bool jpegTablesFit(const unsigned char* bytes, size_t size) {
    for (size_t at = 0; at + 4 <= size; at++) {
        if (bytes[at] != 0xFF || bytes[at + 1] != 0xC4)
            continue;
        // as stb_image reads them: tables while the segment's length lasts,
        // their counts read past its end (and as 0 past the file's)
        long left = static_cast<long>(bigEndian(bytes + at + 2, 2)) - 2;
        for (size_t table = at + 4; left > 0;) {
            size_t codes = 0;
            for (size_t length = 1; length <= 16; length++)
                codes += table + length < size ? bytes[table + length] : 0;
            if (codes > 256)
                return false;
            table += 17 + codes;
            left -= static_cast<long>(17 + codes);
        }
    }
    return true;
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
    if (kind == "JPEG" && !jpegTablesFit(bytes, size)) {
        error = "JPEG: a Huffman table of more than 256 codes";
        return false;
    }
    int length = static_cast<int>(size);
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
    std::vector<unsigned char> colours;
    if (kind == "PSD" && size >= 14 && bigEndian(bytes + 12, 2) >= 4) {
        if (!psdColourPlanes(bytes, size, colours)) {
            error = "PSD: cut short";
            return false;
        }
        bytes = colours.data();
        length = static_cast<int>(colours.size());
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
    const std::vector<unsigned int> texels = SGI::decodeSgi(bytes, static_cast<int>(size), false, &w, &h);
    if (texels.empty()) {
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
    width = w;
    height = h;
    return true;
}
