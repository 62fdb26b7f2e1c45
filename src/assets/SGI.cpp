// Texture images: SGI decoding, the binary and compressed caches, the displacement settings.
#include "assets/SGI.h"

#include "assets/FileLookup.h"
#include "assets/SgiImageFile.h"
#include "core/ProblemReport.h"
#include "core/Binary.h"
#include "core/BinaryInput.h"
#include "core/FileTools.h"
#include "core/Parse.h"
#include "core/Properties.h"
#include "core/StringTools.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

const int kHeaderBytes = 512; // SGI header before the planes
const int kPlaneCount = 4;    // red, green, blue, alpha

// Chunk types of the cache streams, as Binary::countChunks counts them.
const int kFloatChunk = 0;
const int kIntChunk = 1;
const int kRawChunk = 3;

int readBigEndianShort(const unsigned char* at) {
    return static_cast<int16_t>(static_cast<uint16_t>((at[0] << 8) | at[1]));
}

// A texel array of width x height words plus one spare zero row, so that a
// mapper fetching the texel just past the last row still reads our storage.
std::vector<unsigned int> allocateTexels(int width, int height) {
    return std::vector<unsigned int>(static_cast<size_t>(width) * static_cast<size_t>(height + 1), 0u);
}

// Copies width*height little-endian texels out of a raw chunk; nothing when the
// chunk is shorter than that (a truncated cache) or the size is not positive.
std::vector<unsigned int> texelsFromChunk(const char* chunk, int chunkLength, int width, int height) {
    if (!chunk || width <= 0 || height <= 0)
        return {};
    const int64_t count = static_cast<int64_t>(width) * height;
    if (count * 4 > chunkLength)
        return {};
    std::vector<unsigned int> texels = allocateTexels(width, height);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(chunk);
    for (int64_t i = 0; i < count; i++)
        texels[i] = Binary::readLittleEndian(bytes + i * 4); // byte by byte: the raw payload is unaligned
    return texels;
}

bool endsWith(const String& text, const char* suffix) {
    const int suffixLength = static_cast<int>(std::strlen(suffix));
    return StringTools::checkBack(text.getBuffer(), text.getLength(), suffix, suffixLength);
}

// A settings number truncated toward zero. Mended: a value outside the int
// range (or not a number) made the conversion undefined; it now saturates
// (0 for not a number). Pinned by SGITest.settingsWithoutFileKeepDefaultsAndTruncateIntegers.
int truncateToInt(float value) {
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

} // namespace

SGI::SGI() {}

SGI::SGI(String givenName, FileLookup* files) : name(givenName) {
    load(files);
}

SGI::SGI(String givenName, FileLookup* files, bool writeCacheFile) : name(givenName), writeCache(writeCacheFile) {
    load(files);
}

SGI::SGI(int givenWidth, int givenHeight, std::vector<unsigned int> givenTexels) {
    if (givenWidth <= 0 || givenHeight <= 0 ||
        givenTexels.size() < static_cast<size_t>(givenWidth) * static_cast<size_t>(givenHeight))
        return;
    texels = std::move(givenTexels);
    texels.resize(static_cast<size_t>(givenWidth) * static_cast<size_t>(givenHeight + 1), 0u); // the spare row
    width = givenWidth;
    height = givenHeight;
}

int SGI::getWidth() const {
    return width;
}

int SGI::getHeight() const {
    return height;
}

const unsigned int* SGI::getBuffer() const {
    return texels.empty() ? nullptr : texels.data();
}

SGI::Source SGI::getSource() const {
    return source;
}

const String& SGI::getName() const {
    return name;
}

const SGI::DisplacementSettings& SGI::getSettings() const {
    return settings;
}

int SGI::getCompressedValue(int n) const {
    return n == 0 || n == 1 ? compressedValues[n] : 0;
}

void SGI::releaseTexels() {
    texels.clear();
    texels.shrink_to_fit();
    width = 0;
    height = 0;
    source = SOURCE_NONE;
}

// ---------------------------------------------------------------- derived paths

String SGI::getBase() const {
    // The part after the last '/' of the name cut before its last '.' (a dot in
    // a folder's name does not count). A name without a folder or an extension
    // has no base, and then no cache is used: otherwise all such textures would
    // share the one file "/texturerbin/.bin".
    return StringTools::partBeforeLast(StringTools::partAfterLast(name, '/'), '.');
}

String SGI::getRoot() const {
    return StringTools::partBeforeLast(StringTools::partBeforeLast(name, '/'), '/');
}

String SGI::getCompressedCachePath() const {
    return getRoot() + "/texturercompressed/" + getBase() + ".comp";
}

String SGI::getBinaryCachePath() const {
    return getRoot() + "/texturerbin/" + getBase() + ".bin";
}

String SGI::getSettingsPath() const {
    return getRoot() + "/DisplacementData/" + getBase() + ".txt";
}

// ---------------------------------------------------------------- loading

// Sources in a fixed order: compressed cache, binary cache, image. A cache that
// does not hold what its own counts promise is skipped like a missing one; a
// stale but complete cache is used as it is.
void SGI::load(FileLookup* files) {
    if (name.getLength() == 0)
        return;
    const bool cachesUsable = getBase().getLength() > 0;
    // A run that does not read caches (--fresh) decodes the image, which writes
    // the binary cache anew; the caches then only stand in for a missing image.
    const bool preferCaches = files->cacheReading();
    if (cachesUsable && preferCaches && readCaches(files))
        return;

    BinaryInput reader;
    const bool fileRead = decodeImage(name, reader, files);
    if (!texels.empty() && cachesUsable) {
        loadDisplacementData(files);
        if (writeCache)
            writeBinaryCache(files);
    }
    if (!fileRead && cachesUsable && !preferCaches && readCaches(files))
        return;
    if (texels.empty())
        reportUnusable(fileRead ? &reader : nullptr, files->problems());
}

bool SGI::readCaches(FileLookup* files) {
    return readCompressedCacheFile(getCompressedCachePath(), files) || readBinaryCacheFile(getBinaryCachePath(), files);
}

// Tells the author once why this texture has no texels and what to do.
void SGI::reportUnusable(const BinaryInput* readFile, ProblemReport& report) const {
    const std::string file = name.getBuffer() != nullptr ? name.getBuffer() : "";
    if (readFile == nullptr) {
        report.add(file, "texture missing: add it as an SGI image, or correct the TextureName line "
                         "that names it (the polygons using it are not drawn)");
        return;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(readFile->getInternBuffer());
    report.add(file, "texture unusable: " + SgiImageFile::whyUnreadable(bytes, readFile->getInternBufferSize(), file));
}

namespace {

// A texture cache's stream and its texels: the first raw chunk holds width x height
// texels, the first two int chunks the size. No texels when the file cannot be
// read, holds fewer chunks of a type than wanted (by chunk type), or its
// texels are cut short.
std::vector<unsigned int> readCacheTexels(const String& path, FileLookup* files, Binary* stream, const int wanted[4],
                                          int* width, int* height) {
    if (stream->readFile(files->findFile(path)) != FileTools::Result::DONE)
        return {};
    int counts[4];
    stream->countChunks(counts);
    for (int type = 0; type < 4; type++)
        if (counts[type] < wanted[type])
            return {};
    int chunkLength = 0;
    const char* chunk = stream->getCharBuffer(0, &chunkLength);
    *width = stream->getInt(0);
    *height = stream->getInt(1);
    return texelsFromChunk(chunk, chunkLength, *width, *height);
}

} // namespace

bool SGI::readCompressedCacheFile(const String& path, FileLookup* files) {
    releaseTexels();
    Binary stream;
    int wanted[4] = {};
    wanted[kIntChunk] = 4;
    int w = 0;
    int h = 0;
    texels = readCacheTexels(path, files, &stream, wanted, &w, &h);
    if (texels.empty())
        return false;
    width = w;
    height = h;
    compressedValues[0] = stream.getInt(2);
    compressedValues[1] = stream.getInt(3);
    source = SOURCE_COMPRESSED_CACHE;
    return true;
}

bool SGI::readBinaryCacheFile(const String& path, FileLookup* files) {
    releaseTexels();
    Binary stream;
    int wanted[4] = {};
    wanted[kFloatChunk] = 7;
    wanted[kIntChunk] = 5;
    wanted[kRawChunk] = 1;
    int w = 0;
    int h = 0;
    texels = readCacheTexels(path, files, &stream, wanted, &w, &h);
    if (texels.empty())
        return false;
    width = w;
    height = h;
    settings.maxSamples = stream.getInt(2);
    settings.minSamples = stream.getInt(3);
    settings.numberOfP = stream.getInt(4);
    settings.heightMapScale = stream.getFloat(0);
    settings.lodBias = stream.getFloat(1);
    settings.textureWidth = stream.getFloat(2);
    settings.textureHeight = stream.getFloat(3);
    settings.shadowSoftening = stream.getFloat(4);
    settings.heightBiasP = stream.getFloat(5);
    settings.heightMapScaleP = stream.getFloat(6);
    source = SOURCE_BINARY_CACHE;
    return true;
}

bool SGI::readImageFile(const String& path, FileLookup* files) {
    BinaryInput reader;
    decodeImage(path, reader, files);
    return !texels.empty();
}

bool SGI::decodeImage(const String& path, BinaryInput& reader, FileLookup* files) {
    releaseTexels();
    if (reader.readFile(files->findFile(path)) != FileTools::Result::DONE)
        return false;
    int w = 0;
    int h = 0;
    texels = decodeSgi(reinterpret_cast<const unsigned char*>(reader.getInternBuffer()), reader.getInternBufferSize(),
                       endsWith(path, "_ALFA.rgb"), &w, &h);
    if (!texels.empty()) {
        width = w;
        height = h;
        source = SOURCE_IMAGE;
    }
    return true;
}

// Planes start at offset 512, each (file size - 512) / 4 bytes. Texels are
// filled from the top row down and, within a row, from the last column to the
// first, each taking the next byte of every plane read backwards from the
// plane's end: with planes of exactly width x height bytes (rows stored bottom
// to top) this gives the top row first in left-to-right order.
//
// Mended: a header whose width or height is not positive, or planes smaller
// than width x height (a truncated or run-length compressed file), used to read
// before the planes and write past the texel array. Such a file now gives no
// texels. Pinned by SGITest.decodeRejectsPlanesSmallerThanImage.
std::vector<unsigned int> SGI::decodeSgi(const unsigned char* file, int fileSize, bool alphaImage, int* width,
                                         int* height) {
    if (SgiImageFile::headerDecides(file, fileSize))
        return SgiImageFile::decode(file, fileSize, alphaImage, width, height);
    std::vector<unsigned int> texels = decodeFourPlanes(file, fileSize, alphaImage, width, height);
    if (texels.empty()) // the four-plane rule cannot be right: the header may still say how
        texels = SgiImageFile::decode(file, fileSize, alphaImage, width, height);
    return texels;
}

std::vector<unsigned int> SGI::decodeFourPlanes(const unsigned char* file, int fileSize, bool alphaImage, int* width,
                                                int* height) {
    *width = 0;
    *height = 0;
    if (!file || fileSize < kHeaderBytes)
        return {};
    const int w = readBigEndianShort(file + 6);
    const int h = readBigEndianShort(file + 8);
    const int64_t plane = (static_cast<int64_t>(fileSize) - kHeaderBytes) / kPlaneCount;
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > plane)
        return {};
    std::vector<unsigned int> texels = allocateTexels(w, h);

    const unsigned char* red = file + kHeaderBytes + plane - 1; // each plane's last byte
    const unsigned char* green = red + plane;
    const unsigned char* blue = green + plane;
    const unsigned char* alpha = blue + plane;
    int64_t back = 0;
    for (int row = 0; row < h; row++) {
        unsigned int* texel = texels.data() + static_cast<int64_t>(row) * w + (w - 1);
        for (int column = 0; column < w; column++, back++, texel--) {
            const unsigned int r = red[-back];
            const unsigned int g = green[-back];
            const unsigned int b = blue[-back];
            const unsigned int a = alpha[-back];
            *texel = alphaImage ? (a << 24) | (a << 16) | (g << 8) | a : (r << 16) | (g << 8) | b;
        }
    }
    *width = w;
    *height = h;
    return texels;
}

// ---------------------------------------------------------------- settings and cache

// A file that exists but cannot be read (or is empty) sets every setting it
// lacks to 0; only a missing file keeps the defaults.
bool SGI::loadDisplacementData(FileLookup* files) {
    Properties file;
    if (file.readFile(files->findFile(getSettingsPath())) == FileTools::Result::CANNOT_OPEN)
        return false;
    auto number = [&file](const char* key) { return Parse::stringToFloat(file.getData(String(key))); };
    settings.heightMapScale = number("heightMapScale");
    settings.lodBias = number("lodBias");
    settings.textureWidth = number("textureWidth");
    settings.textureHeight = number("textureHeight");
    settings.maxSamples = truncateToInt(number("maxSamples"));
    settings.minSamples = truncateToInt(number("minSamples"));
    settings.shadowSoftening = number("shadowSoftening");
    settings.heightBiasP = number("heightBiasP");
    settings.heightMapScaleP = number("heightMapScaleP");
    settings.numberOfP = truncateToInt(number("numberOfP"));
    return true;
}

// Layout (chunk order): int width, int height, raw texels as little-endian
// words, floats heightMapScale, lodBias, textureWidth, textureHeight, ints
// maxSamples, minSamples, float shadowSoftening, heightBiasP, heightMapScaleP,
// int numberOfP. readBinaryCacheFile reads it back by type; change both together.
// The file goes to a temporary name first and is renamed into place, so an
// interrupted write never leaves a half cache; a failed write is ignored.
void SGI::writeBinaryCache(FileLookup* files) {
    const int64_t count = static_cast<int64_t>(width) * height;
    std::vector<char> bytes(static_cast<size_t>(count) * 4);
    for (int64_t i = 0; i < count; i++) {
        const unsigned int texel = texels[i];
        bytes[i * 4] = static_cast<char>(texel & 0xFF);
        bytes[i * 4 + 1] = static_cast<char>((texel >> 8) & 0xFF);
        bytes[i * 4 + 2] = static_cast<char>((texel >> 16) & 0xFF);
        bytes[i * 4 + 3] = static_cast<char>(texel >> 24);
    }
    Binary stream;
    stream.addInt(width);
    stream.addInt(height);
    stream.addCharBuffer(bytes.data(), static_cast<int>(count * 4));
    stream.addFloat(settings.heightMapScale);
    stream.addFloat(settings.lodBias);
    stream.addFloat(settings.textureWidth);
    stream.addFloat(settings.textureHeight);
    stream.addInt(settings.maxSamples);
    stream.addInt(settings.minSamples);
    stream.addFloat(settings.shadowSoftening);
    stream.addFloat(settings.heightBiasP);
    stream.addFloat(settings.heightMapScaleP);
    stream.addInt(settings.numberOfP);
    files->writeCache(&stream, getBinaryCachePath());
}
