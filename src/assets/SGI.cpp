// Texture images: SGI decoding, the binary and compressed caches, the displacement settings.
#include "assets/SGI.h"

#include "assets/Loader.h"
#include "assets/SgiImageFile.h"
#include "core/ProblemReport.h"
#include "core/Binary.h"
#include "core/BinaryInput.h"
#include "core/FileTools.h"
#include "core/Parse.h"
#include "core/Properties.h"
#include "core/StringTools.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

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
unsigned int* allocateTexels(int width, int height) {
    const size_t words = static_cast<size_t>(width) * static_cast<size_t>(height + 1);
    return static_cast<unsigned int*>(std::calloc(words, sizeof(unsigned int)));
}

// Copies width*height little-endian texels out of a raw chunk; null when the
// chunk is shorter than that (a truncated cache) or the size is not positive.
unsigned int* texelsFromChunk(const char* chunk, int chunkLength, int width, int height) {
    if (!chunk || width <= 0 || height <= 0)
        return nullptr;
    const int64_t count = static_cast<int64_t>(width) * height;
    if (count * 4 > chunkLength)
        return nullptr;
    unsigned int* texels = allocateTexels(width, height);
    if (!texels)
        return nullptr;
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

// The part of name after its last '/', or no text when there is no '/'.
String fileNamePart(const String& name) {
    return StringTools::partAfterLast(name, '/');
}

} // namespace

SGI::SGI() {
    initFields(-3);
}

SGI::SGI(String givenName) {
    initFields(-2);
    name = givenName;
    readAndLoadSoftware();
}

SGI::SGI(String givenName, bool writeCacheFile) {
    initFields(-2);
    name = givenName;
    writeCache = writeCacheFile;
    readAndLoadSoftware();
}

SGI::SGI(String givenName, int givenMode) {
    initFields(givenMode);
    name = givenName;
    String part = fileNamePart(name);
    if (StringTools::checkFront(part.getBuffer(), part.getLength(), "Bump", 4))
        mode = 1;
}

SGI::~SGI() {
    std::free(buffer);
    delete input;
}

void SGI::initFields(int givenMode) {
    firstWord = 0;
    resetDisplacementMapping();
    buffer = nullptr;
    width = 0;
    height = 0;
    input = nullptr;
    mode = givenMode;
    compressed = false;
    compressedValue1 = 0;
    compressedValue2 = 9;
    source = SOURCE_NONE;
    writeCache = true;
}

int SGI::getWidth() const {
    return width;
}

int SGI::getHeight() const {
    return height;
}

unsigned int* SGI::getBuffer() const {
    return buffer;
}

int SGI::getSource() const {
    return source;
}

const String& SGI::getName() const {
    return name;
}

void SGI::resetDisplacementMapping() {
    heightMapScale = 0.02f;
    lodBias = 0.01f;
    textureWidth = 256.0f;
    textureHeight = 256.0f;
    maxSamples = 12;
    minSamples = 24;
    shadowSoftening = 0.58f;
    heightBiasP = -0.005f;
    heightMapScaleP = 0.01f;
    numberOfP = 3;
}

bool SGI::readCompressedTextureAndConvert(String, String) {
    return false;
}

void SGI::releaseTexels() {
    std::free(buffer);
    buffer = nullptr;
    width = 0;
    height = 0;
    source = SOURCE_NONE;
    compressed = false;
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

String SGI::getDdsPath() const {
    return getRoot() + "/texturerdds/" + getBase() + ".dds";
}

String SGI::getBinaryCachePath() const {
    return getRoot() + "/texturerbin/" + getBase() + ".bin";
}

String SGI::getSettingsPath() const {
    return getRoot() + "/DisplacementData/" + getBase() + ".txt";
}

// ---------------------------------------------------------------- loading

bool SGI::readAndLoadSoftware() {
    if (name.getLength() == 0)
        return false;
    const bool result = readFileAndConvertToRaw32();
    delete input;
    input = nullptr;
    return result;
}

// Sources in a fixed order: compressed cache, DDS (unsupported), binary cache,
// image. A cache that does not hold what its own counts promise is skipped like
// a missing one; a stale but complete cache is used as it is.
bool SGI::readFileAndConvertToRaw32() {
    releaseTexels();
    if (!input)
        input = new BinaryInput();

    const bool cachesUsable = getBase().getLength() > 0;
    // A run that does not read caches (--fresh) decodes the image, which writes
    // the binary cache anew; the caches then only stand in for a missing image.
    const bool preferCaches = Loader::cacheReading();
    if (cachesUsable && preferCaches && readCaches())
        return true;

    const bool decoded = readImageFile(name);
    if (decoded && cachesUsable) {
        loadDisplacementData();
        if (writeCache)
            writeBinaryCache();
    }
    // a cache stands in for an image that cannot be read, not for one that cannot be decoded
    const bool imageRead = input->getFileStatus() == FileTools::Result::DONE;
    if (!imageRead && cachesUsable && !preferCaches && readCaches())
        return true;
    if (!decoded)
        reportUnusable();
    return decoded;
}

bool SGI::readCaches() {
    if (readCompressedCacheFile(getCompressedCachePath()))
        return true;
    readCompressedTextureAndConvert(getDdsPath(), getCompressedCachePath());
    return readBinaryCacheFile(getBinaryCachePath());
}

// Tells the author once why this texture has no texels and what to do.
void SGI::reportUnusable() const {
    const std::string file = name.getBuffer() != nullptr ? name.getBuffer() : "";
    if (!input || input->getFileStatus() != FileTools::Result::DONE) {
        ProblemReport::add(file, "texture missing: add it as an SGI image, or correct the TextureName line "
                                 "that names it (the polygons using it are not drawn)");
        return;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(input->getInternBuffer());
    ProblemReport::add(file,
                       "texture unusable: " + SgiImageFile::whyUnreadable(bytes, input->getInternBufferSize(), file));
}

namespace {

// A texture cache's stream and its texels: the first raw chunk holds width x height
// texels, the first two int chunks the size. Null texels when the file cannot be
// read, holds fewer chunks of a type than wanted (by chunk type), or its
// texels are cut short.
unsigned int* readCacheTexels(const String& path, Binary* stream, const int wanted[4], int* width, int* height) {
    if (stream->readFile(Loader::findFile(path)) != FileTools::Result::DONE)
        return nullptr;
    int counts[4];
    stream->countChunks(counts);
    for (int type = 0; type < 4; type++)
        if (counts[type] < wanted[type])
            return nullptr;
    int chunkLength = 0;
    const char* chunk = stream->getCharBuffer(0, &chunkLength);
    *width = stream->getInt(0);
    *height = stream->getInt(1);
    return texelsFromChunk(chunk, chunkLength, *width, *height);
}

} // namespace

bool SGI::readCompressedCacheFile(String path) {
    releaseTexels();
    Binary stream;
    int wanted[4] = {};
    wanted[kIntChunk] = 4;
    int w = 0;
    int h = 0;
    unsigned int* texels = readCacheTexels(path, &stream, wanted, &w, &h);
    if (!texels)
        return false;
    buffer = texels;
    width = w;
    height = h;
    compressedValue1 = stream.getInt(2);
    compressedValue2 = stream.getInt(3);
    compressed = true;
    source = SOURCE_COMPRESSED_CACHE;
    return true;
}

bool SGI::readBinaryCacheFile(String path) {
    releaseTexels();
    Binary stream;
    int wanted[4] = {};
    wanted[kFloatChunk] = 7;
    wanted[kIntChunk] = 5;
    wanted[kRawChunk] = 1;
    int w = 0;
    int h = 0;
    unsigned int* texels = readCacheTexels(path, &stream, wanted, &w, &h);
    if (!texels)
        return false;
    buffer = texels;
    width = w;
    height = h;
    maxSamples = stream.getInt(2);
    minSamples = stream.getInt(3);
    numberOfP = stream.getInt(4);
    heightMapScale = stream.getFloat(0);
    lodBias = stream.getFloat(1);
    textureWidth = stream.getFloat(2);
    textureHeight = stream.getFloat(3);
    shadowSoftening = stream.getFloat(4);
    heightBiasP = stream.getFloat(5);
    heightMapScaleP = stream.getFloat(6);
    source = SOURCE_BINARY_CACHE;
    return true;
}

bool SGI::readImageFile(String path) {
    releaseTexels();
    BinaryInput* reader = input ? input : new BinaryInput();
    if (reader->readFile(Loader::findFile(path)) == FileTools::Result::DONE) {
        int w = 0;
        int h = 0;
        buffer = decodeSgi(reinterpret_cast<const unsigned char*>(reader->getInternBuffer()),
                           reader->getInternBufferSize(), endsWith(path, "_ALFA.rgb"), &w, &h);
        if (buffer) {
            width = w;
            height = h;
            source = SOURCE_IMAGE;
        }
    }
    if (reader != input)
        delete reader;
    return buffer != nullptr;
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
unsigned int* SGI::decodeSgi(const unsigned char* file, int fileSize, bool alphaImage, int* width, int* height) {
    if (SgiImageFile::headerDecides(file, fileSize))
        return SgiImageFile::decode(file, fileSize, alphaImage, width, height);
    unsigned int* texels = decodeFourPlanes(file, fileSize, alphaImage, width, height);
    if (texels == nullptr) // the four-plane rule cannot be right: the header may still say how
        texels = SgiImageFile::decode(file, fileSize, alphaImage, width, height);
    return texels;
}

unsigned int* SGI::decodeFourPlanes(const unsigned char* file, int fileSize, bool alphaImage, int* width, int* height) {
    *width = 0;
    *height = 0;
    if (!file || fileSize < kHeaderBytes)
        return nullptr;
    const int w = readBigEndianShort(file + 6);
    const int h = readBigEndianShort(file + 8);
    const int64_t plane = (static_cast<int64_t>(fileSize) - kHeaderBytes) / kPlaneCount;
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > plane)
        return nullptr;
    unsigned int* texels = allocateTexels(w, h);
    if (!texels)
        return nullptr;

    const unsigned char* red = file + kHeaderBytes + plane - 1; // each plane's last byte
    const unsigned char* green = red + plane;
    const unsigned char* blue = green + plane;
    const unsigned char* alpha = blue + plane;
    int64_t back = 0;
    for (int row = 0; row < h; row++) {
        unsigned int* texel = texels + static_cast<int64_t>(row) * w + (w - 1);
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

bool SGI::loadDisplacementData() {
    Properties settings;
    if (settings.readFile(Loader::findFile(getSettingsPath())) == FileTools::Result::CANNOT_OPEN)
        return false;
    heightMapScale = Parse::stringToFloat(settings.getData(String("heightMapScale")));
    lodBias = Parse::stringToFloat(settings.getData(String("lodBias")));
    textureWidth = Parse::stringToFloat(settings.getData(String("textureWidth")));
    textureHeight = Parse::stringToFloat(settings.getData(String("textureHeight")));
    maxSamples = truncateToInt(Parse::stringToFloat(settings.getData(String("maxSamples"))));
    minSamples = truncateToInt(Parse::stringToFloat(settings.getData(String("minSamples"))));
    shadowSoftening = Parse::stringToFloat(settings.getData(String("shadowSoftening")));
    heightBiasP = Parse::stringToFloat(settings.getData(String("heightBiasP")));
    heightMapScaleP = Parse::stringToFloat(settings.getData(String("heightMapScaleP")));
    numberOfP = truncateToInt(Parse::stringToFloat(settings.getData(String("numberOfP"))));
    return true;
}

// Layout (chunk order): int width, int height, raw texels as little-endian
// words, floats heightMapScale, lodBias, textureWidth, textureHeight, ints
// maxSamples, minSamples, float shadowSoftening, heightBiasP, heightMapScaleP,
// int numberOfP. readBinaryCacheFile reads it back by type; change both together.
// The file goes to a temporary name first and is renamed into place, so an
// interrupted write never leaves a half cache; a failed write is ignored.
void SGI::writeBinaryCache() {
    const int64_t count = static_cast<int64_t>(width) * height;
    unsigned char* bytes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(count) * 4));
    if (!bytes)
        return;
    for (int64_t i = 0; i < count; i++) {
        const unsigned int texel = buffer[i];
        bytes[i * 4] = static_cast<unsigned char>(texel);
        bytes[i * 4 + 1] = static_cast<unsigned char>(texel >> 8);
        bytes[i * 4 + 2] = static_cast<unsigned char>(texel >> 16);
        bytes[i * 4 + 3] = static_cast<unsigned char>(texel >> 24);
    }
    Binary* stream = new Binary();
    stream->addInt(width);
    stream->addInt(height);
    stream->addCharBuffer(reinterpret_cast<char*>(bytes), static_cast<int>(count * 4));
    std::free(bytes);
    stream->addFloat(heightMapScale);
    stream->addFloat(lodBias);
    stream->addFloat(textureWidth);
    stream->addFloat(textureHeight);
    stream->addInt(maxSamples);
    stream->addInt(minSamples);
    stream->addFloat(shadowSoftening);
    stream->addFloat(heightBiasP);
    stream->addFloat(heightMapScaleP);
    stream->addInt(numberOfP);
    Loader::writeCache(stream, getBinaryCachePath());
    delete stream;
}
