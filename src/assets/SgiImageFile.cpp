// SGI images read by their header, and what to tell an author about files that are not.
#include "assets/SgiImageFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const long kHeaderBytes = 512;
const int kMagic = 474;
const int kStorageVerbatim = 0;
const int kStorageRunLength = 1;
// A run-length row of n samples takes at least 2 bytes per 127 of them: a file
// claiming more samples than that is hostile, and no texels are allocated for it.
const long kMostSamplesPerByte = 64;

struct Header {
    int magic = 0;
    int storage = 0;
    int bytesPerSample = 0;
    int dimension = 0;
    int width = 0;
    int height = 0;
    int channels = 0;
};

unsigned readShort(const unsigned char* at) {
    return (static_cast<unsigned>(at[0]) << 8) | at[1];
}

uint32_t readWord(const unsigned char* at) {
    return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
           (static_cast<uint32_t>(at[2]) << 8) | at[3];
}

bool readHeader(const unsigned char* file, long size, Header* header) {
    if (file == nullptr || size < kHeaderBytes)
        return false;
    header->magic = static_cast<int>(readShort(file));
    header->storage = file[2];
    header->bytesPerSample = file[3];
    header->dimension = static_cast<int>(readShort(file + 4));
    header->width = static_cast<int>(readShort(file + 6));
    header->height = header->dimension >= 2 ? static_cast<int>(readShort(file + 8)) : 1;
    header->channels = header->dimension >= 3 ? static_cast<int>(readShort(file + 10)) : 1;
    return header->magic == kMagic;
}

bool readableKind(const Header& h) {
    return h.bytesPerSample == 1 && h.dimension >= 1 && h.dimension <= 3 && h.channels >= 1 && h.channels <= 4 &&
           h.width > 0 && h.height > 0 && (h.storage == kStorageVerbatim || h.storage == kStorageRunLength);
}

long long sampleCount(const Header& h) {
    return static_cast<long long>(h.width) * h.height * h.channels;
}

// One run-length row into out (width bytes); false when a run leaves the file
// or the row, or the row ends before it is full.
bool unpackRow(const unsigned char* file, long size, uint32_t offset, uint32_t length, unsigned char* out, int width) {
    if (offset < kHeaderBytes || offset > static_cast<uint64_t>(size) || length > static_cast<uint64_t>(size) - offset)
        return false;
    const unsigned char* in = file + offset;
    const unsigned char* end = in + length;
    int filled = 0;
    while (in < end) {
        const int control = *in++;
        const int count = control & 0x7F;
        if (count == 0)
            break;
        if (count > width - filled)
            return false;
        if (control & 0x80) {
            if (end - in < count)
                return false;
            std::memcpy(out + filled, in, static_cast<size_t>(count));
            in += count;
        } else {
            if (in >= end)
                return false;
            std::memset(out + filled, *in++, static_cast<size_t>(count));
        }
        filled += count;
    }
    return filled == width;
}

// All channels as planes of width x height bytes, rows bottom to top as stored.
bool readPlanes(const unsigned char* file, long size, const Header& h, std::vector<unsigned char>& planes) {
    const size_t plane = static_cast<size_t>(h.width) * h.height;
    if (h.storage == kStorageVerbatim) {
        if (static_cast<long long>(size) - kHeaderBytes < static_cast<long long>(plane) * h.channels)
            return false;
        planes.assign(file + kHeaderBytes, file + kHeaderBytes + plane * h.channels);
        return true;
    }
    const long long rows = static_cast<long long>(h.height) * h.channels;
    if (kHeaderBytes + rows * 8 > size || sampleCount(h) > kMostSamplesPerByte * size)
        return false;
    planes.assign(plane * h.channels, 0);
    const unsigned char* starts = file + kHeaderBytes;
    const unsigned char* lengths = starts + rows * 4;
    for (long long r = 0; r < rows; r++) {
        if (!unpackRow(file, size, readWord(starts + r * 4), readWord(lengths + r * 4), planes.data() + r * h.width,
                       h.width))
            return false;
    }
    return true;
}

bool startsWith(const unsigned char* file, long size, const char* bytes, long count) {
    return size >= count && std::memcmp(file, bytes, static_cast<size_t>(count)) == 0;
}

// A TGA file has no magic number: its optional footer, else a header whose
// colour map flag, image type and pixel depth take the values TGA allows.
bool looksLikeTga(const unsigned char* file, long size) {
    static const char footer[] = "TRUEVISION-XFILE.";
    if (size >= 26 && std::memcmp(file + size - 18, footer, 17) == 0)
        return true;
    if (size < 18)
        return false;
    const int type = file[2];
    const int depth = file[16];
    const bool knownType = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    return file[1] <= 1 && knownType && knownDepth && (file[12] | file[13]) != 0 && (file[14] | file[15]) != 0;
}

// What to do with an image in another format. One place, so that the advice
// can name the importer once the player ships one.
std::string convertHint(const std::string& path) {
    return "convert it to SGI (for example: convert IMAGE sgi:" + path +
           "), or import the model that uses it with demoplay-import, which converts its pictures";
}

} // namespace

bool SgiImageFile::headerDecides(const unsigned char* file, long size) {
    Header h;
    if (!readHeader(file, size, &h))
        return false;
    if (h.storage == kStorageRunLength)
        return true; // whatever else the header says, planes of raw bytes it has not
    if (h.storage == kStorageVerbatim && h.bytesPerSample == 2 && size == kHeaderBytes + 2 * sampleCount(h))
        return true; // 16-bit samples, not read: the four-plane rule would show their high and low bytes
    return readableKind(h) && h.channels < 4 && size == kHeaderBytes + sampleCount(h);
}

std::vector<unsigned int> SgiImageFile::decode(const unsigned char* file, long size, bool alphaImage, int* width,
                                               int* height) {
    *width = 0;
    *height = 0;
    Header h;
    if (!readHeader(file, size, &h) || !readableKind(h))
        return {};
    std::vector<unsigned char> planes;
    if (!readPlanes(file, size, h, planes))
        return {};
    const size_t plane = static_cast<size_t>(h.width) * h.height;
    std::vector<unsigned int> texels(static_cast<size_t>(h.width) * (h.height + 1), 0u);
    const bool grey = h.channels <= 2;
    const int alphaChannel = h.channels == 2 ? 1 : h.channels == 4 ? 3 : -1;
    for (int row = 0; row < h.height; row++) {
        const size_t from = static_cast<size_t>(h.height - 1 - row) * h.width; // stored bottom row first
        unsigned int* out = texels.data() + static_cast<size_t>(row) * h.width;
        for (int x = 0; x < h.width; x++) {
            const size_t at = from + x;
            const unsigned r = planes[at];
            const unsigned g = grey ? r : planes[plane + at];
            const unsigned b = grey ? r : planes[2 * plane + at];
            unsigned a = alphaChannel >= 0 ? planes[alphaChannel * plane + at] : 0xFFu;
            if (alphaImage && alphaChannel < 0)
                a = r; // a companion without alpha: its grey is the alpha
            out[x] = alphaImage ? (a << 24) | (a << 16) | (g << 8) | a : (r << 16) | (g << 8) | b;
        }
    }
    *width = h.width;
    *height = h.height;
    return texels;
}

std::string SgiImageFile::otherImageFormat(const unsigned char* file, long size) {
    if (file == nullptr)
        return std::string();
    if (startsWith(file, size, "\x89PNG", 4))
        return "PNG";
    if (startsWith(file, size, "\xFF\xD8\xFF", 3))
        return "JPEG";
    if (startsWith(file, size, "GIF8", 4))
        return "GIF";
    if (startsWith(file, size, "BM", 2) && size >= 26)
        return "BMP";
    if (size >= 2 && readShort(file) == kMagic)
        return std::string();
    if (looksLikeTga(file, size))
        return "TGA";
    return std::string();
}

std::string SgiImageFile::whyUnreadable(const unsigned char* file, long size, const std::string& path) {
    const std::string other = otherImageFormat(file, size);
    if (!other.empty())
        return "a " + other + " image, not SGI: " + convertHint(path);
    Header h;
    if (!readHeader(file, size, &h))
        return size < kHeaderBytes ? "not an SGI image (shorter than the 512-byte SGI header): " + convertHint(path)
                                   : "not an SGI image (no SGI magic number 474; ImageMagick writes raw RGB for a "
                                     "plain .rgb name): " +
                                         convertHint(path);
    if (h.bytesPerSample != 1)
        return "an SGI image with " + std::to_string(h.bytesPerSample) +
               " bytes per sample, which the player does not read: save it with 8 bits per channel "
               "(convert IMAGE -depth 8 " +
               path + ")";
    if (!readableKind(h))
        return "an SGI image of a kind the player does not read (" + std::to_string(h.channels) +
               " channels, storage " + std::to_string(h.storage) + ", " + std::to_string(h.width) + " x " +
               std::to_string(h.height) + "): save it with 1 to 4 channels of 8 bits";
    if (h.storage == kStorageRunLength)
        return "a run-length SGI image whose tables or runs point outside the file or its rows (damaged or cut "
               "short): write it again";
    return "an SGI image cut short: " + std::to_string(size) + " bytes where " +
           std::to_string(kHeaderBytes + sampleCount(h)) + " are needed: write it again";
}
