// Meshes: the three cache file formats, texture registration, and the mesh
// preparation and per-frame transforms.
#include "assets/Mesh.h"

#include "assets/Loader.h"
#include "core/ProblemReport.h"
#include "assets/SGI.h"
#include "core/Binary.h"
#include "core/FileTools.h"
#include "core/FloatArrayList.h"
#include "core/IntArrayList.h"
#include "core/ObjectLinkedList.h"
#include "core/Parse.h"
#include "core/StringInput.h"
#include "core/StringLinkedList.h"
#include "core/StringTools.h"
#include "math/Matrix4.h"
#include "math/Normal.h"
#include "math/Rotations.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Words per record of the text formats; a count from a header is capped by
// how many such records the rest of the file could hold at all.
const int kVertexRecordWords = 7;  // "Vertex" "X:" x "Y:" y "Z:" z
const int kPolygonRecordWords = 7; // "Points" "Point1:" a "Point2:" b "Point3:" c
const int kTextureRecordWords = 2; // "TextureName" name
const int kWeightRecordWords = 3;  // index ":" weight

// Hands out the words of a text mesh and keeps a lower bound of the characters
// consumed (each word and at least one separator), so that a count can be
// checked against the characters that remain.
struct WordReader {
    StringInput input;
    int64_t consumed = 0;

    const char* next() {
        const char* word = input.scanWord();
        ended = ended || word == nullptr;
        if (word) {
            const char* end = word;
            while (*end != '\0') // words are short: no library call
                end++;
            consumed += (end - word) + 1;
        }
        return word;
    }
    void skip(int words) {
        for (int i = 0; i < words; i++)
            next();
    }
    // The first word of a record: skips count words and notes, for the author,
    // the first place where the file ends or another word stands instead.
    void label(const char* expected, int count) {
        const char* word = next();
        if (fault.empty() && word == nullptr)
            fault = std::string("it ends where a \"") + expected + "\" record was due (cut short?)";
        else if (fault.empty() && std::strcmp(word, expected) != 0)
            fault = std::string("\"") + word + "\" stands where a \"" + expected + "\" record was due";
        skip(count - 1);
    }
    int nextInt() { return Parse::stringToInt(next()); }
    float nextFloat() { return Parse::stringToFloat(next()); }
    // n records of wordsPerRecord words need at least 2 * n * wordsPerRecord - 1
    // characters; a negative count reads as 0.
    int cappedCount(int count, int wordsPerRecord) {
        if (count <= 0)
            return 0;
        const int64_t remaining = input.getSize() - consumed;
        const int64_t most = remaining > 0 ? (remaining + 1) / (2 * wordsPerRecord) : 0;
        if (count > most && fault.empty())
            fault = "a count of " + std::to_string(count) + " records is more than the rest of the file can hold";
        return count < most ? count : static_cast<int>(most);
    }
    std::string fault;  // first mismatch met, for the author
    bool ended = false; // a word was asked for past the end

    // After the last record: a file that ended inside the records is cut short.
    void checkRecordsComplete() {
        if (ended && fault.empty())
            fault = "it ends inside its last record (cut short?)";
    }
};

// A text mesh whose counts and records disagree still loads as read; the
// author hears once what the reader met.
void reportMeshFault(const String& path, const WordReader& words, int polygons, int vertices) {
    if (words.fault.empty())
        return;
    ProblemReport::add(path.getBuffer() != nullptr ? path.getBuffer() : "",
                       "mesh cut short or its counts disagree with its contents (NumberOfPolygons " +
                           std::to_string(polygons) + ", NumberOfVertices " + std::to_string(vertices) +
                           "): " + words.fault + "; correct the counts or write the mesh again");
}

int nonNegative(int count) {
    return count > 0 ? count : 0;
}

FloatArrayList* firstArray(ObjectLinkedList<FloatArrayList>* list) {
    return list ? list->getObject(0) : nullptr;
}

ObjectLinkedList<FloatArrayList>* listWithOneArray(int count, const char* name) {
    ObjectLinkedList<FloatArrayList>* list = new ObjectLinkedList<FloatArrayList>();
    list->addLast(new FloatArrayList(count), String(name));
    return list;
}

template <class T> void release(T*& pointer) {
    delete pointer;
    pointer = nullptr;
}

bool holdsAtLeast(const FloatArrayList* array, int count) {
    return array && array->size >= count && (count == 0 || array->buffer);
}

// Registry lookups go through a hash of the names: a mesh may list as many
// texture names as its file has lines, and a search of the list per name (or
// per polygon) made loading such a file take minutes.
std::string registryKey(const String& name) {
    // "no text" and "" are different names
    return name.getBuffer() ? "=" + std::string(name.getBuffer(), static_cast<size_t>(name.getLength())) : "-";
}

// Table number (as read from a file) -> registry position, from the positions
// of Mesh::textureTablePositions.
int resolveTexture(const std::vector<int>& positions, int number) {
    if (number == -1 || positions.empty())
        return -1;
    const int tableSize = static_cast<int>(positions.size()) - 1;
    return positions[static_cast<size_t>(number >= 0 && number < tableSize ? number : tableSize)];
}

} // namespace

Mesh::Mesh(ObjectLinkedList<SGI>* textureRegistry, ObjectLinkedList<SGI>* surfaceImageRegistry,
           const DataFolder& dataFolder)
    : data(dataFolder) {
    reset();
    textures = textureRegistry;
    surfaceImages = surfaceImageRegistry;
}

Mesh::~Mesh() {
    remove(0);
    release(rotatedX);
    release(rotatedY);
    release(rotatedZ);
    release(boneX);
    release(boneY);
    release(boneZ);
    release(boneWeights);
}

void Mesh::reset() {
    layerCount = 0;
    surfaceImages = nullptr;
    textures = nullptr;
    vertexX = vertexY = vertexZ = nullptr;
    polygonVertex1 = polygonVertex2 = polygonVertex3 = nullptr;
    polygonTexture = nullptr;
    polygonValid = nullptr;
    polygonColours = nullptr;
    layerU1 = layerV1 = layerU2 = layerV2 = layerU3 = layerV3 = nullptr;
    polygonNormalX = polygonNormalY = polygonNormalZ = polygonDistance = nullptr;
    layerNormalX = layerNormalY = layerNormalZ = nullptr;
    boneWeights = nullptr;
    textureNames = nullptr;
    format = FORMAT_UNLOADED;
    Matrix4::clear4x4Matrix(rotationMatrix);
    collisionX = collisionY = collisionZ = nullptr;
    collisionNormalX = collisionNormalY = collisionNormalZ = collisionDistance = nullptr;
    rotatedX = rotatedY = rotatedZ = nullptr;
    boneX = boneY = boneZ = nullptr;
    cornerU1 = cornerV1 = cornerU2 = cornerV2 = cornerU3 = cornerV3 = nullptr;
    writeCaches = true;
}

// Mode 0 (the loader's) releases everything a load creates. Mended: it also
// releases the per-frame arrays and the bone weights, which
// are sized for (and point into) the arrays released here; kept, a second load
// of another mesh into the same object made the per-frame transform run over
// the old vertex count. Pinned by MeshTest.reloadResizesWorkingArrays.
void Mesh::remove(int mode) {
    release(layerNormalX);
    release(layerNormalY);
    release(layerNormalZ);
    release(polygonNormalX);
    release(polygonNormalY);
    release(polygonNormalZ);
    release(polygonDistance);
    release(polygonColours);
    release(layerU1);
    release(layerV1);
    release(layerU2);
    release(layerV2);
    release(layerU3);
    release(layerV3);
    cornerU1 = cornerV1 = cornerU2 = cornerV2 = cornerU3 = cornerV3 = nullptr;
    release(textureNames);
    if (mode != 2)
        release(polygonTexture);
    if (mode != 0)
        return;
    release(vertexX);
    release(vertexY);
    release(vertexZ);
    release(polygonVertex1);
    release(polygonVertex2);
    release(polygonVertex3);
    release(polygonValid);
    release(collisionX);
    release(collisionY);
    release(collisionZ);
    release(collisionNormalX);
    release(collisionNormalY);
    release(collisionNormalZ);
    release(collisionDistance);
    release(rotatedX);
    release(rotatedY);
    release(rotatedZ);
    release(boneX);
    release(boneY);
    release(boneZ);
    release(boneWeights);
    layerCount = 0;
}

void Mesh::setCacheWriting(bool enabled) {
    writeCaches = enabled;
}

// ---------------------------------------------------------------- finding the files

// folder + kind + base + extension: a scene naming tens of thousands of meshes
// derives four such paths for each.
static String cachePath(const String& folder, const char* kind, const String& base, const char* extension) {
    return String::join({folder.getBuffer(), kind, base.getBuffer(), extension});
}

void Mesh::derivePaths(const String& name) {
    fileName = name;
    const String folder = StringTools::partBeforeLast(name, '/');
    baseName = StringTools::partBeforeLast(StringTools::partAfterLast(name, '/'), '.');
    binPath = cachePath(folder, "/bin/", baseName, ".bin");
    vertexPath = cachePath(folder, "/vertex/", baseName, ".vertex");
    vertexePath = cachePath(folder, "/vertexe/", baseName, ".vertexe");
    vertbinPath = cachePath(folder, "/vertbin/", baseName, ".vertbin");
}

void Mesh::load(const String& name) {
    derivePaths(name);
    remove(0);
    readVertexList();
}

// Each kind's file is looked up (case-forgiving) before its reader is made, and a
// file the lookup did not find is not opened: a scene naming thousands of absent
// meshes tries three kinds for each.
void Mesh::readVertexList() {
    format = FORMAT_COLLISION;
    if (readCollisionMesh(vertexPath))
        return;
    // The binary cache is preferred to the text mesh; a run that does not read
    // caches (--fresh) reads the text mesh, which writes the cache anew.
    format = FORMAT_RENDER;
    const bool preferCache = Loader::cacheReading();
    if (preferCache && readBinList(vertbinPath))
        return;
    if (readRenderMesh(vertexePath))
        return;
    if (!preferCache && readBinList(vertbinPath))
        return;
    format = FORMAT_NONE;
    ProblemReport::add(vertexePath.getBuffer() != nullptr ? vertexePath.getBuffer() : "",
                       std::string("mesh missing: object ") + (fileName.getBuffer() ? fileName.getBuffer() : "") +
                           " is not drawn; add this file (or fix the object's name in the scene)");
}

// ---------------------------------------------------------------- text meshes

void Mesh::allocateGeometry(int vertexCount, int polygonCount) {
    vertexX = new FloatArrayList(vertexCount);
    vertexY = new FloatArrayList(vertexCount);
    vertexZ = new FloatArrayList(vertexCount);
    polygonVertex1 = new IntArrayList(polygonCount);
    polygonVertex2 = new IntArrayList(polygonCount);
    polygonVertex3 = new IntArrayList(polygonCount);
}

void Mesh::allocateCollisionArrays(int vertexCount, int polygonCount) {
    collisionX = new FloatArrayList(vertexCount);
    collisionY = new FloatArrayList(vertexCount);
    collisionZ = new FloatArrayList(vertexCount);
    collisionNormalX = new FloatArrayList(polygonCount);
    collisionNormalY = new FloatArrayList(polygonCount);
    collisionNormalZ = new FloatArrayList(polygonCount);
    collisionDistance = new FloatArrayList(polygonCount);
}

void Mesh::allocateSurfaces(int polygonCount) {
    layerU1 = listWithOneArray(polygonCount, "texture");
    layerV1 = listWithOneArray(polygonCount, "texture");
    layerU2 = listWithOneArray(polygonCount, "texture");
    layerV2 = listWithOneArray(polygonCount, "texture");
    layerU3 = listWithOneArray(polygonCount, "texture");
    layerV3 = listWithOneArray(polygonCount, "texture");
    polygonTexture = new IntArrayList(polygonCount);
    polygonColours = new ObjectLinkedList<IntArrayList>();
    polygonColours->addLast(new IntArrayList(polygonCount), String("0"));
}

// The header shared by both text formats: P before V, each capped by what the
// rest of the file could hold.
static void readHeader(WordReader& words, int* polygonCount, int* vertexCount) {
    words.label("VertexList", 2); // "VertexList" "NumberOfPolygons:"
    *polygonCount = words.cappedCount(words.nextInt(), kPolygonRecordWords);
    words.skip(1); // "NumberOfVertices:"
    *vertexCount = words.cappedCount(words.nextInt(), kVertexRecordWords);
}

// The polygon records, then the vertex records, into the allocated arrays.
static void readGeometryRecords(WordReader& words, Mesh* mesh) {
    const int polygonCount = mesh->getPolygonCount();
    const int vertexCount = mesh->getVertexCount();
    for (int i = 0; i < polygonCount; i++) {
        words.label("Points", 2);
        mesh->polygonVertex1->setInt(words.nextInt(), i);
        words.skip(1);
        mesh->polygonVertex2->setInt(words.nextInt(), i);
        words.skip(1);
        mesh->polygonVertex3->setInt(words.nextInt(), i);
    }
    for (int i = 0; i < vertexCount; i++) {
        words.label("Vertex", 2);
        mesh->vertexX->setFloat(words.nextFloat(), i);
        words.skip(1);
        mesh->vertexY->setFloat(words.nextFloat(), i);
        words.skip(1);
        mesh->vertexZ->setFloat(words.nextFloat(), i);
    }
}

bool Mesh::readCollisionMesh(const String& path) {
    String found;
    if (!Loader::locateFile(path, &found))
        return false;
    WordReader words;
    words.input.storeWordsInOneBlock(1); // one shared word array, sized by readFile
    if (words.input.readFile(found) != FileTools::Result::DONE)
        return false;
    remove(0);
    int polygonCount = 0;
    int vertexCount = 0;
    readHeader(words, &polygonCount, &vertexCount);
    allocateGeometry(vertexCount, polygonCount);
    readGeometryRecords(words, this);
    words.checkRecordsComplete();
    reportMeshFault(path, words, polygonCount, vertexCount);
    allocateCollisionArrays(vertexCount, polygonCount);
    markValidPolygons();
    makeNormalsWithDistanceCollision(polygonCount);
    format = FORMAT_COLLISION;
    return true;
}

// Reads a text render mesh and, unless cache writing is off, writes the same
// content as a .vertbin chunk stream (layout in readBinList) for the next run.
// The importer writes this format (VertexeWriter, src/import): the reader and
// that writer change together.
bool Mesh::readRenderMesh(const String& path) {
    String found;
    if (!Loader::locateFile(path, &found))
        return false;
    WordReader words;
    words.input.storeWordsInOneBlock(1);
    if (words.input.readFile(found) != FileTools::Result::DONE)
        return false;
    remove(0);
    int polygonCount = 0;
    int vertexCount = 0;
    readHeader(words, &polygonCount, &vertexCount);
    allocateGeometry(vertexCount, polygonCount);
    readGeometryRecords(words, this);
    markValidPolygons();
    makeNormalsWithDistanceCollision(polygonCount);
    allocateSurfaces(polygonCount);

    words.label("TextureSize", 1);
    const int textureCount = words.cappedCount(words.nextInt(), kTextureRecordWords);
    textureNames = new StringLinkedList();
    for (int i = 0; i < textureCount; i++) {
        words.label("TextureName", 1);
        textureNames->addLast(String(words.next()));
    }
    registerTextureNames();
    const std::vector<int> tablePositions = textureTablePositions();

    // Texture numbers as read (table index, -1 none) go to the cache; the mesh
    // keeps registry positions.
    IntArrayList readTextures(polygonCount);
    FloatArrayList* u1 = firstArray(layerU1);
    FloatArrayList* v1 = firstArray(layerV1);
    FloatArrayList* u2 = firstArray(layerU2);
    FloatArrayList* v2 = firstArray(layerV2);
    FloatArrayList* u3 = firstArray(layerU3);
    FloatArrayList* v3 = firstArray(layerV3);
    IntArrayList* colours = polygonColours->getObject(0);
    for (int i = 0; i < polygonCount; i++) {
        words.label("Polygon", 2);
        u1->setFloat(words.nextFloat(), i);
        words.skip(1);
        v1->setFloat(words.nextFloat(), i);
        words.skip(1);
        u2->setFloat(words.nextFloat(), i);
        words.skip(1);
        v2->setFloat(words.nextFloat(), i);
        words.skip(1);
        u3->setFloat(words.nextFloat(), i);
        words.skip(1);
        v3->setFloat(words.nextFloat(), i);
        words.skip(1);
        colours->setInt(words.nextInt(), i);
        words.skip(1);
        const int number = words.nextInt(); // a missing word reads as 0
        readTextures.setInt(number, i);
        polygonTexture->setInt(resolveTexture(tablePositions, number), i);
    }

    int weightCount = 0;
    IntArrayList* weightIndices = nullptr;
    FloatArrayList* weightValues = nullptr;
    words.checkRecordsComplete();
    const char* word = words.next();
    if (word && std::strcmp(word, "BoneSize") != 0 && words.fault.empty())
        words.fault = std::string("\"") + word + "\" follows the last \"Polygon\" record";
    reportMeshFault(path, words, polygonCount, vertexCount);
    if (word && std::strcmp(word, "BoneSize") == 0) {
        weightCount = words.cappedCount(words.nextInt(), kWeightRecordWords);
        weightIndices = new IntArrayList(weightCount);
        weightValues = new FloatArrayList(weightCount);
        for (int i = 0; i < weightCount; i++) {
            weightIndices->setInt(words.nextInt(), i);
            words.skip(1); // ":"
            weightValues->setFloat(words.nextFloat(), i);
        }
        setBoneWeights(weightCount, weightIndices->buffer, weightValues->buffer);
    }

    if (writeCaches && data.holds(vertbinPath)) {
        // Layout of a .vertbin, by type (readBinList reads it back; change both together):
        // ints   V, P, P x (corner 1, 2, 3), T, P x (colour, texture number), bone flag, [W, W x index]
        // floats V x (x, y, z), P x (U1, V1, U2, V2, U3, V3), [W x weight]
        // texts  T texture names
        Binary cache;
        cache.addInt(vertexCount);
        cache.addInt(polygonCount);
        for (int i = 0; i < polygonCount; i++) {
            cache.addInt(polygonVertex1->buffer[i]);
            cache.addInt(polygonVertex2->buffer[i]);
            cache.addInt(polygonVertex3->buffer[i]);
        }
        cache.addInt(textureCount);
        for (int i = 0; i < polygonCount; i++) {
            cache.addInt(colours->buffer[i]);
            cache.addInt(readTextures.buffer[i]);
        }
        cache.addInt(weightIndices ? 1 : 0);
        if (weightIndices) {
            cache.addInt(weightCount);
            for (int i = 0; i < weightCount; i++)
                cache.addInt(weightIndices->buffer[i]);
        }
        for (int i = 0; i < vertexCount; i++) {
            cache.addFloat(vertexX->buffer[i]);
            cache.addFloat(vertexY->buffer[i]);
            cache.addFloat(vertexZ->buffer[i]);
        }
        for (int i = 0; i < polygonCount; i++) {
            cache.addFloat(u1->buffer[i]);
            cache.addFloat(v1->buffer[i]);
            cache.addFloat(u2->buffer[i]);
            cache.addFloat(v2->buffer[i]);
            cache.addFloat(u3->buffer[i]);
            cache.addFloat(v3->buffer[i]);
        }
        for (int i = 0; i < weightCount; i++)
            cache.addFloat(weightValues->buffer[i]);
        for (int i = 0; i < textureCount; i++)
            cache.addString(textureNames->getString(i));
        // written to a temporary file and renamed into place; a failure is ignored
        Loader::writeCache(&cache, vertbinPath);
    }
    delete weightIndices;
    delete weightValues;

    finishRenderMesh();
    return true;
}

// ---------------------------------------------------------------- binary cache

// Mended: a cache that holds fewer values than its own counts call for (a
// truncated file, a chunk missing) used to load as a mesh of zeros. It is now
// rejected before anything is allocated, so the loader falls back to the text
// mesh and rewrites the cache. A complete cache written from another source is
// still used as it is. Pinned by MeshTest.truncatedCacheFallsBackToText.
bool Mesh::readBinList(const String& path) {
    String found;
    if (!Loader::locateFile(path, &found))
        return false;
    Binary cache;
    if (cache.readFile(found) != FileTools::Result::DONE)
        return false;
    // One sequential walk splits the stream into its int, float and text
    // sequences; the values are then taken in order, as with the per-type cursors.
    IntArrayList* intValues = nullptr;
    FloatArrayList* floatValues = nullptr;
    StringLinkedList* textValues = nullptr;
    cache.splitChunks(&intValues, &floatValues, &textValues);
    const bool loaded = loadFromSequences(intValues, floatValues, textValues);
    delete intValues;
    delete floatValues;
    delete textValues;
    return loaded;
}

bool Mesh::loadFromSequences(const IntArrayList* intValues, const FloatArrayList* floatValues,
                             StringLinkedList* textValues) {
    const int intCount = intValues->size;
    const int floatCount = floatValues->size;
    const int* ints = intValues->buffer;
    const float* floats = floatValues->buffer;
    if (intCount < 2)
        return false;
    const int vertexCount = nonNegative(ints[0]);
    const int polygonCount = nonNegative(ints[1]);
    // 64-bit sums: counts near 2^31 must not wrap into a small requirement
    const int64_t polygons = polygonCount;
    const int64_t intsBeforeBones = 2 + 3 * polygons + 1 + 2 * polygons + 1;
    const int64_t floatsBeforeBones = 3 * static_cast<int64_t>(vertexCount) + 6 * polygons;
    if (intCount < intsBeforeBones || floatCount < floatsBeforeBones)
        return false;
    const int* corners = ints + 2;
    const int textureCount = nonNegative(corners[3 * polygonCount]);
    const int* surfaceInts = corners + 3 * polygonCount + 1;
    const bool hasBones = surfaceInts[2 * polygonCount] == 1;
    int weightCount = 0;
    if (hasBones) {
        if (intCount < intsBeforeBones + 1)
            return false;
        weightCount = nonNegative(ints[intsBeforeBones]);
        if (intCount < intsBeforeBones + 1 + weightCount || floatCount < floatsBeforeBones + weightCount)
            return false;
    }
    if (textValues->getSize() < textureCount)
        return false;

    remove(0);
    allocateGeometry(vertexCount, polygonCount);
    for (int i = 0; i < polygonCount; i++) {
        polygonVertex1->buffer[i] = corners[3 * i];
        polygonVertex2->buffer[i] = corners[3 * i + 1];
        polygonVertex3->buffer[i] = corners[3 * i + 2];
    }
    const float* positions = floats;
    for (int i = 0; i < vertexCount; i++) {
        vertexX->buffer[i] = positions[3 * i];
        vertexY->buffer[i] = positions[3 * i + 1];
        vertexZ->buffer[i] = positions[3 * i + 2];
    }
    markValidPolygons();
    makeNormalsWithDistanceCollision(polygonCount);
    allocateSurfaces(polygonCount);

    textureNames = new StringLinkedList();
    StringElement* name = textValues->count > 0 ? textValues->first : nullptr;
    for (int i = 0; i < textureCount && name; i++, name = name->next)
        textureNames->addLast(name->value);
    registerTextureNames();
    const std::vector<int> tablePositions = textureTablePositions();

    const float* coordinates = floats + 3 * static_cast<int64_t>(vertexCount);
    float* u1 = firstArray(layerU1)->buffer;
    float* v1 = firstArray(layerV1)->buffer;
    float* u2 = firstArray(layerU2)->buffer;
    float* v2 = firstArray(layerV2)->buffer;
    float* u3 = firstArray(layerU3)->buffer;
    float* v3 = firstArray(layerV3)->buffer;
    int* colours = polygonColours->getObject(0)->buffer;
    for (int i = 0; i < polygonCount; i++) {
        const float* corner = coordinates + 6 * static_cast<int64_t>(i);
        u1[i] = corner[0];
        v1[i] = corner[1];
        u2[i] = corner[2];
        v2[i] = corner[3];
        u3[i] = corner[4];
        v3[i] = corner[5];
        colours[i] = surfaceInts[2 * i];
        const int number = surfaceInts[2 * i + 1];
        polygonTexture->buffer[i] = resolveTexture(tablePositions, number);
    }

    if (hasBones)
        setBoneWeights(weightCount, ints + intsBeforeBones + 1, floats + floatsBeforeBones);
    format = FORMAT_RENDER;
    finishRenderMesh();
    return true;
}

// ---------------------------------------------------------------- shared load steps

void Mesh::finishRenderMesh() {
    layerCount = 1;
    layerNormalX = listWithOneArray(getVertexCount(), "0");
    layerNormalY = listWithOneArray(getVertexCount(), "0");
    layerNormalZ = listWithOneArray(getVertexCount(), "0");
    prepareFrameArrays();
    makeNormals();
}

void Mesh::markValidPolygons() {
    const int polygonCount = getPolygonCount();
    const int vertexCount = getVertexCount();
    delete polygonValid;
    polygonValid = new IntArrayList(polygonCount);
    for (int i = 0; i < polygonCount; i++) {
        const int a = polygonVertex1->buffer[i];
        const int b = polygonVertex2->buffer[i];
        const int c = polygonVertex3->buffer[i];
        const bool valid = a >= 0 && a < vertexCount && b >= 0 && b < vertexCount && c >= 0 && c < vertexCount;
        polygonValid->buffer[i] = valid ? 1 : 0;
    }
}

// Mended: a weight map with fewer entries than the mesh has vertices is kept in
// an array of at least the vertex count (zeros beyond), so that skinning can
// read one weight per vertex. Records whose index lies outside 0 ... count-1
// still change nothing. Pinned by MeshTest.shortWeightMapCoversEveryVertex.
void Mesh::setBoneWeights(int count, const int* indices, const float* weights) {
    const int vertexCount = getVertexCount();
    FloatArrayList* map = new FloatArrayList(count > vertexCount ? count : vertexCount);
    for (int i = 0; i < count; i++) {
        const int index = indices[i];
        if (index >= 0 && index < count)
            map->setFloat(weights[i], index);
    }
    delete boneWeights;
    boneWeights = new ObjectLinkedList<FloatArrayList>();
    boneWeights->addLast(map, String("0"));
}

// A name the registry does not hold yet becomes a texture, loaded at once;
// registry entries are never removed by a mesh.
void Mesh::registerTextureNames() {
    if (!textures || !textureNames)
        return;
    std::unordered_set<std::string> known;
    for (ObjectLinkedListElement<SGI>* element = textures->count > 0 ? textures->first : nullptr; element;
         element = element->next)
        known.insert(registryKey(*element->name));
    for (StringElement* element = textureNames->count > 0 ? textureNames->first : nullptr; element;
         element = element->next) {
        const String name = element->value;
        if (!known.insert(registryKey(name)).second)
            continue;
        // The texture's caches go beside its image's folder: written only when that lies in the data folder.
        const String path = data.resolve(name);
        const String root = StringTools::partBeforeLast(StringTools::partBeforeLast(path, '/'), '/');
        textures->addLast(new SGI(path, writeCaches && data.holds(root)), name);
    }
}

// Table number -> position of the first registry entry with that name, -1 for
// none: one entry per table name, then the entry for a number outside the
// table, which looks up the name "0".
std::vector<int> Mesh::textureTablePositions() const {
    std::vector<int> positions;
    if (!textures)
        return positions;
    std::unordered_map<std::string, int> first;
    int position = 0;
    for (ObjectLinkedListElement<SGI>* element = textures->count > 0 ? textures->first : nullptr; element;
         element = element->next, position++)
        first.emplace(registryKey(*element->name), position);
    auto find = [&first](const String& name) {
        const auto found = first.find(registryKey(name));
        return found != first.end() ? found->second : -1;
    };
    for (StringElement* element = textureNames && textureNames->count > 0 ? textureNames->first : nullptr; element;
         element = element->next)
        positions.push_back(find(element->value));
    positions.push_back(find(String("0")));
    return positions;
}

int Mesh::getVertexCount() const {
    return vertexX ? vertexX->size : 0;
}

int Mesh::getPolygonCount() const {
    return polygonVertex1 ? polygonVertex1->size : 0;
}

bool Mesh::isPolygonValid(int polygon) const {
    return polygonValid && polygonValid->getInt(polygon) == 1;
}

int Mesh::getTextureNameCount() const {
    return textureNames ? textureNames->getSize() : 0;
}

String Mesh::getTextureName(int n) const {
    return textureNames ? textureNames->getString(n) : String("0");
}

// ---------------------------------------------------------------- preparation

// Plane of every triangle: n = (B - A) x (C - B), normalised; distance = A . n.
// A degenerate triangle (n of length exactly 0) and a polygon with a corner
// outside the vertex arrays get normal (0, 0, 0) and distance 0. The sizes are
// checked once, so the loop reads the arrays directly.
void Mesh::makePlanes(const FloatArrayList* x, const FloatArrayList* y, const FloatArrayList* z, FloatArrayList* nx,
                      FloatArrayList* ny, FloatArrayList* nz, FloatArrayList* d) {
    if (!x || !y || !z || !nx || !ny || !nz || !d || !polygonVertex2 || !polygonVertex3)
        return;
    int count = getPolygonCount();
    for (const FloatArrayList* out : {nx, ny, nz, d})
        count = out->size < count ? out->size : count;
    count = polygonVertex2->size < count ? polygonVertex2->size : count;
    count = polygonVertex3->size < count ? polygonVertex3->size : count;
    const int vertexCount = x->size;
    if (count <= 0 || y->size < vertexCount || z->size < vertexCount || !polygonValid || polygonValid->size < count)
        return;
    const float* px = x->buffer;
    const float* py = y->buffer;
    const float* pz = z->buffer;
    const int* valid = polygonValid->buffer;
    for (int polygon = 0; polygon < count; polygon++) {
        nx->buffer[polygon] = ny->buffer[polygon] = nz->buffer[polygon] = d->buffer[polygon] = 0.0f;
        const int a = polygonVertex1->buffer[polygon];
        const int b = polygonVertex2->buffer[polygon];
        const int c = polygonVertex3->buffer[polygon];
        if (!valid[polygon] || a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        const float ax = px[a], ay = py[a], az = pz[a];
        const float e1x = px[b] - ax, e1y = py[b] - ay, e1z = pz[b] - az;
        const float e2x = px[c] - px[b], e2y = py[c] - py[b], e2z = pz[c] - pz[b];
        const float normalX = e1y * e2z - e1z * e2y;
        const float normalY = e1z * e2x - e1x * e2z;
        const float normalZ = e1x * e2y - e1y * e2x;
        const float length = std::sqrt(normalX * normalX + normalY * normalY + normalZ * normalZ);
        if (length == 0.0f)
            continue;
        d->buffer[polygon] = (ax * normalX + ay * normalY + az * normalZ) / length;
        nx->buffer[polygon] = normalX / length;
        ny->buffer[polygon] = normalY / length;
        nz->buffer[polygon] = normalZ / length;
    }
}

void Mesh::makeNormalsWithDistanceCollision(int polygonCount) {
    const int count = polygonCount < getPolygonCount() ? nonNegative(polygonCount) : getPolygonCount();
    delete polygonNormalX;
    delete polygonNormalY;
    delete polygonNormalZ;
    delete polygonDistance;
    polygonNormalX = new FloatArrayList(nonNegative(polygonCount));
    polygonNormalY = new FloatArrayList(nonNegative(polygonCount));
    polygonNormalZ = new FloatArrayList(nonNegative(polygonCount));
    polygonDistance = new FloatArrayList(nonNegative(polygonCount));
    if (count > 0)
        makePlanes(vertexX, vertexY, vertexZ, polygonNormalX, polygonNormalY, polygonNormalZ, polygonDistance);
}

void Mesh::makeNormals() {
    if (!vertexX || !vertexY || !vertexZ || !polygonVertex1 || !polygonVertex2 || !polygonVertex3 || !layerNormalX ||
        !layerNormalY || !layerNormalZ)
        return;
    for (int i = 0; i < layerNormalX->getSize(); i++)
        Normal::makeVerticesNormals(polygonVertex1, polygonVertex2, polygonVertex3, polygonNormalX, polygonNormalY,
                                    polygonNormalZ, layerNormalX->getObject(i), layerNormalY->getObject(i),
                                    layerNormalZ->getObject(i));
}

// No culling record is kept: nothing would evaluate it, the depth buffer alone
// decides what is seen. What stays is the preparation: the corner arrays and the
// per-frame arrays, made once per load (the release clears rotatedX).
void Mesh::prepareFrameArrays() {
    if (rotatedX)
        return;
    cornerU1 = firstArray(layerU1);
    cornerV1 = firstArray(layerV1);
    cornerU2 = firstArray(layerU2);
    cornerV2 = firstArray(layerV2);
    cornerU3 = firstArray(layerU3);
    cornerV3 = firstArray(layerV3);
    if (!vertexX || !vertexY || !vertexZ || !polygonVertex1 || !polygonVertex2 || !polygonVertex3)
        return;
    const int vertexCount = getVertexCount();
    if (!rotatedX)
        rotatedX = new FloatArrayList(vertexCount);
    if (!rotatedY)
        rotatedY = new FloatArrayList(vertexCount);
    if (!rotatedZ)
        rotatedZ = new FloatArrayList(vertexCount);
    if (!boneX)
        boneX = new FloatArrayList(vertexCount);
    if (!boneY)
        boneY = new FloatArrayList(vertexCount);
    if (!boneZ)
        boneZ = new FloatArrayList(vertexCount);
}

// ---------------------------------------------------------------- per frame

void Mesh::calculateRotation(float m[4][4]) {
    rotateInto(m, vertexX, vertexY, vertexZ);
}

void Mesh::calculateRotationBones(float m[4][4]) {
    rotateInto(m, boneX, boneY, boneZ);
}

// rotated = source * m for every used vertex; nothing when an array is shorter
// than the rotated arrays.
void Mesh::rotateInto(float m[4][4], FloatArrayList* sourceX, FloatArrayList* sourceY, FloatArrayList* sourceZ) {
    if (!rotatedX || !rotatedY || !rotatedZ)
        return;
    const int count = rotatedX->size;
    if (!holdsAtLeast(rotatedY, count) || !holdsAtLeast(rotatedZ, count) || !holdsAtLeast(sourceX, count) ||
        !holdsAtLeast(sourceY, count) || !holdsAtLeast(sourceZ, count))
        return;
    Matrix4::copy4x4Matrix(m, rotationMatrix);
    Rotations::calculateRotation(m, rotatedX, rotatedY, rotatedZ, sourceX, sourceY, sourceZ);
}

// The scales multiply the first three entries of rows 0, 1 and 2, so the object
// is scaled along its own axes before it is rotated and moved.
void Mesh::calcCollisionRotation(float m[4][4], float sx, float sy, float sz) {
    if (!vertexX || !vertexY || !vertexZ || !collisionX || !collisionY || !collisionZ)
        return;
    Matrix4::copy4x4Matrix(m, rotationMatrix);
    const float scales[3] = {sx, sy, sz};
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            rotationMatrix[row][column] *= scales[row];
    const float(*r)[4] = rotationMatrix;
    const int count = collisionX->size;
    for (int i = 0; i < count; i++) {
        const float x = vertexX->getFloat(i);
        const float y = vertexY->getFloat(i);
        const float z = vertexZ->getFloat(i);
        collisionX->setFloat(x * r[0][0] + y * r[1][0] + z * r[2][0] + r[3][0], i);
        collisionY->setFloat(x * r[0][1] + y * r[1][1] + z * r[2][1] + r[3][1], i);
        collisionZ->setFloat(x * r[0][2] + y * r[1][2] + z * r[2][2] + r[3][2], i);
    }
}

void Mesh::calcCollisionRotationWithNormals(float m[4][4], float sx, float sy, float sz) {
    if (!collisionNormalX || !collisionNormalY || !collisionNormalZ || !collisionDistance)
        return;
    if (!vertexX || !vertexY || !vertexZ || !collisionX || !collisionY || !collisionZ)
        return;
    calcCollisionRotation(m, sx, sy, sz);
    makePlanes(collisionX, collisionY, collisionZ, collisionNormalX, collisionNormalY, collisionNormalZ,
               collisionDistance);
}
