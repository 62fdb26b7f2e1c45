// Pictures for the importer: SGI by our decoder, the common kinds through stb_image, all to RGBA.
#include "import/PictureReader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "assets/SGI.h"

// stb_image's decoders are compiled in StbImage.cpp, with the settings they need.
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#include <stb_image.h>

namespace {

// Pictures larger than this are refused rather than decoded into gigabytes.
const long long kMostTexels = 64LL * 1024 * 1024;
// No picture packs more texels into a byte of its file than this (a flat
// 1-bit PNG comes nearest, at about 8000); a header promising more describes
// texels that are not there, which the decoder would make up as zeros.
const long long kMostTexelsPerByte = 16384;

std::string kindOf(const unsigned char* bytes, size_t size) {
    auto starts = [&](const char* magic, size_t length) {
        return size >= length && std::equal(bytes, bytes + length, reinterpret_cast<const unsigned char*>(magic));
    };
    if (starts("\x89PNG", 4))
        return "PNG";
    size_t fill = 0; // stb_image takes FF bytes before a JPEG's start marker as fill
    while (fill < size && bytes[fill] == 0xFF)
        fill++;
    if (fill > 0 && fill < size && bytes[fill] == 0xD8)
        return "JPEG";
    if (starts("\x53\x80\xF6\x34", 4))
        return "PIC";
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

uint32_t littleEndian(const unsigned char* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; i--)
        value = value << 8 | at[i];
    return value;
}

// Whether a TGA or BMP holds the texels its header promises. stb_image reads
// zeros past the end of such a file, so a header of a few bytes would have it
// fill hundreds of megabytes: a file cut short is refused instead. A run-length
// TGA packs at most 128 texels into a packet of two bytes or more.
bool texelsPresent(const std::string& kind, const unsigned char* bytes, size_t size, int width, int height) {
    const unsigned long long texels = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
    if (kind == "TGA" && size >= 18) {
        const unsigned long long start =
            18ULL + bytes[0] + (bytes[1] != 0 ? littleEndian(bytes + 5, 2) * ((bytes[7] + 7ULL) / 8) : 0);
        const unsigned type = bytes[2], texelBytes = (bytes[16] + 7u) / 8;
        if (start > size)
            return false;
        if (type >= 9)
            return texels <= 64ULL * (size - start);
        return texels * texelBytes <= size - start;
    }
    if (kind == "BMP" && size >= 34) {
        const bool core = littleEndian(bytes + 14, 4) == 12; // the oldest header: no compression word
        const uint32_t compression = core ? 0 : littleEndian(bytes + 30, 4);
        if (compression != 0 && compression != 3)
            return true; // run-length or other: nothing to check ahead
        const unsigned long long bits = littleEndian(bytes + (core ? 24 : 28), 2);
        const unsigned long long rowBytes = (static_cast<unsigned long long>(width) * bits + 31) / 32 * 4;
        const unsigned long long start = littleEndian(bytes + 10, 4);
        return start <= size && rowBytes * static_cast<unsigned long long>(height) <= size - start;
    }
    return true;
}

// Whether the three numbers of a PNM header (width, height, largest value)
// have at most nine digits each: stb_image reads them into an int without a
// check, and more digits overflow it. Read as it reads them: blanks and
// comments ("#" to the end of the line) between them.
bool pnmNumbersFit(const unsigned char* bytes, size_t size) {
    size_t at = 2;
    for (int number = 0; number < 3; number++) {
        for (;;) {
            while (at < size && std::isspace(bytes[at]))
                at++;
            if (at >= size || bytes[at] != '#')
                break;
            while (at < size && bytes[at] != '\n' && bytes[at] != '\r')
                at++;
        }
        int digits = 0;
        for (; at < size && bytes[at] >= '0' && bytes[at] <= '9'; at++)
            digits++;
        if (digits > 9)
            return false;
    }
    return true;
}

// Whether every chunk of a PNG ends within the file: stb_image makes room for
// a data chunk's declared length before it reads it, gigabytes for a few
// hostile bytes.
bool pngChunksInside(const unsigned char* bytes, size_t size) {
    size_t at = 8;
    while (at + 8 <= size) {
        const size_t length = bigEndian(bytes + at, 4);
        if (length > size - at - 8)
            return false;
        if (std::equal(bytes + at + 4, bytes + at + 8, "IEND"))
            break; // what follows the end is not read
        at += 12 + length;
    }
    return true;
}

// A PNG without its empty data chunks (IDAT of length 0, which the format
// allows and which hold nothing): stb_image copies an empty first one into a
// buffer it has not made yet, a null pointer. False when there are none.
bool pngWithoutEmptyData(const unsigned char* bytes, size_t size, std::vector<unsigned char>& out) {
    bool found = false;
    for (size_t at = 8; at + 12 <= size;) {
        const size_t length = bigEndian(bytes + at, 4);
        found = found || (length == 0 && std::equal(bytes + at + 4, bytes + at + 8, "IDAT"));
        if (length > size - at - 12)
            break;
        at += 12 + length;
    }
    if (!found)
        return false;
    out.assign(bytes, bytes + 8);
    size_t at = 8;
    while (at + 12 <= size) {
        const size_t length = bigEndian(bytes + at, 4);
        const size_t end = length > size - at - 12 ? size : at + 12 + length;
        if (length != 0 || !std::equal(bytes + at + 4, bytes + at + 8, "IDAT"))
            out.insert(out.end(), bytes + at, bytes + end);
        at = end;
    }
    out.insert(out.end(), bytes + at, bytes + size);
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
    if (kind == "PNM" && !pnmNumbersFit(bytes, size)) {
        error = "PNM: a number of more than nine digits in the header";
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
    if (!texelsPresent(kind, bytes, size, w, h) ||
        static_cast<long long>(w) * h > kMostTexelsPerByte * static_cast<long long>(size)) {
        error = kind + ": cut short (" + std::to_string(w) + " x " + std::to_string(h) + " texels promised)";
        return false;
    }
    if (kind == "PNG" && !pngChunksInside(bytes, size)) {
        error = "PNG: cut short (a chunk runs past the end of the file)";
        return false;
    }
    std::vector<unsigned char> rewritten; // the bytes with what stb_image trips on taken out
    if (kind == "PNG" && pngWithoutEmptyData(bytes, size, rewritten)) {
        bytes = rewritten.data();
        length = static_cast<int>(rewritten.size());
    }
    if (kind == "PSD" && size >= 14 && bigEndian(bytes + 12, 2) >= 4) {
        if (!psdColourPlanes(bytes, size, rewritten)) {
            error = "PSD: cut short";
            return false;
        }
        bytes = rewritten.data();
        length = static_cast<int>(rewritten.size());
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
