// Meshes: the three cache file formats, texture registration, the per-frame transforms.
#include "assets/Mesh.h"

#include "assets/FileLookup.h"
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
#include "math/Rotations.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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
void reportMeshFault(ProblemReport& report, const String& path, const WordReader& words, int polygons, int vertices) {
    if (words.fault.empty())
        return;
    report.add(path.getBuffer() != nullptr ? path.getBuffer() : "",
               "mesh cut short or its counts disagree with its contents (NumberOfPolygons " + std::to_string(polygons) +
                   ", NumberOfVertices " + std::to_string(vertices) + "): " + words.fault +
                   "; correct the counts or write the mesh again");
}

int nonNegative(int count) {
    return count > 0 ? count : 0;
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

bool cornerInRange(int corner, int vertexCount) {
    return corner >= 0 && corner < vertexCount;
}

} // namespace

void Mesh::Vertices::assign(int count) {
    x.assign(static_cast<size_t>(count), 0.0f);
    y.assign(static_cast<size_t>(count), 0.0f);
    z.assign(static_cast<size_t>(count), 0.0f);
}

Mesh::Mesh(ObjectLinkedList<SGI>* textureRegistry, const DataFolder& dataFolder, FileLookup* fileLookup)
    : textures(textureRegistry), data(dataFolder), files(fileLookup) {}

// Everything a load creates goes, the per-frame arrays included: they are sized
// for the vertices released here, and a second load of another mesh into the
// same object must not leave them at the old vertex count.
// Pinned by MeshTest.reloadResizesWorkingArrays.
void Mesh::clear() {
    vertices = Vertices();
    triangles = Triangles();
    textureNames.clear();
    boneWeightsRead = false;
    boneWeights.clear();
    rotated = Vertices();
    bones = Vertices();
}

void Mesh::setCacheWriting(bool enabled) {
    writeCaches = enabled;
}

// ---------------------------------------------------------------- finding the files

// folder + kind + base + extension: a scene naming tens of thousands of meshes
// derives three such paths for each.
static String cachePath(const String& folder, const char* kind, const String& base, const char* extension) {
    return String::join({folder.getBuffer(), kind, base.getBuffer(), extension});
}

void Mesh::derivePaths(const String& name) {
    fileName = name;
    const String folder = StringTools::partBeforeLast(name, '/');
    baseName = StringTools::partBeforeLast(StringTools::partAfterLast(name, '/'), '.');
    vertexPath = cachePath(folder, "/vertex/", baseName, ".vertex");
    vertexePath = cachePath(folder, "/vertexe/", baseName, ".vertexe");
    vertbinPath = cachePath(folder, "/vertbin/", baseName, ".vertbin");
}

// A mesh for which no file is found stays empty (FORMAT_NONE); the caller
// registers it all the same, and it is never drawn.
void Mesh::load(const String& name) {
    derivePaths(name);
    clear();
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
    const bool preferCache = files->cacheReading();
    if (preferCache && readBinList(vertbinPath))
        return;
    if (readRenderMesh(vertexePath))
        return;
    if (!preferCache && readBinList(vertbinPath))
        return;
    format = FORMAT_NONE;
    files->problems().add(vertexePath.getBuffer() != nullptr ? vertexePath.getBuffer() : "",
                          std::string("mesh missing: object ") + (fileName.getBuffer() ? fileName.getBuffer() : "") +
                              " is not drawn; add this file (or fix the object's name in the scene)");
}

// ---------------------------------------------------------------- text meshes

void Mesh::allocateGeometry(int vertexCount, int polygonCount) {
    vertices.assign(vertexCount);
    const size_t polygons = static_cast<size_t>(polygonCount);
    triangles.corner1.assign(polygons, 0);
    triangles.corner2.assign(polygons, 0);
    triangles.corner3.assign(polygons, 0);
}

void Mesh::allocateSurfaces(int polygonCount) {
    const size_t polygons = static_cast<size_t>(polygonCount);
    triangles.texture.assign(polygons, 0);
    for (std::vector<float>* coordinates :
         {&triangles.u1, &triangles.v1, &triangles.u2, &triangles.v2, &triangles.u3, &triangles.v3})
        coordinates->assign(polygons, 0.0f);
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
static void readGeometryRecords(WordReader& words, Mesh::Triangles& triangles, Mesh::Vertices& vertices) {
    for (int i = 0; i < triangles.count(); i++) {
        words.label("Points", 2);
        triangles.corner1[i] = words.nextInt();
        words.skip(1);
        triangles.corner2[i] = words.nextInt();
        words.skip(1);
        triangles.corner3[i] = words.nextInt();
    }
    for (int i = 0; i < vertices.count(); i++) {
        words.label("Vertex", 2);
        vertices.x[i] = words.nextFloat();
        words.skip(1);
        vertices.y[i] = words.nextFloat();
        words.skip(1);
        vertices.z[i] = words.nextFloat();
    }
}

// Reads the whole file at path into words; false when there is none.
static bool openWords(const String& path, FileLookup* files, WordReader& words) {
    String found;
    if (!files->locateFile(path, &found))
        return false;
    words.input.storeWordsInOneBlock(1); // one shared word array; readFile sizes it to the text
    return words.input.readFile(found) == FileTools::Result::DONE;
}

bool Mesh::readCollisionMesh(const String& path) {
    WordReader words;
    if (!openWords(path, files, words))
        return false;
    clear();
    int polygonCount = 0;
    int vertexCount = 0;
    readHeader(words, &polygonCount, &vertexCount);
    allocateGeometry(vertexCount, polygonCount);
    readGeometryRecords(words, triangles, vertices);
    words.checkRecordsComplete();
    reportMeshFault(files->problems(), path, words, polygonCount, vertexCount);
    format = FORMAT_COLLISION;
    return true;
}

// Reads a text render mesh and, unless cache writing is off, writes the same
// content as a .vertbin chunk stream (layout in writeCache) for the next run.
// Written by VertexeWriter (src/import/VertexeWriter.cpp): the two change together.
bool Mesh::readRenderMesh(const String& path) {
    WordReader words;
    if (!openWords(path, files, words))
        return false;
    clear();
    int polygonCount = 0;
    int vertexCount = 0;
    readHeader(words, &polygonCount, &vertexCount);
    allocateGeometry(vertexCount, polygonCount);
    readGeometryRecords(words, triangles, vertices);
    allocateSurfaces(polygonCount);

    words.label("TextureSize", 1);
    const int textureCount = words.cappedCount(words.nextInt(), kTextureRecordWords);
    for (int i = 0; i < textureCount; i++) {
        words.label("TextureName", 1);
        textureNames.push_back(String(words.next()));
    }
    registerTextureNames();
    const std::vector<int> tablePositions = textureTablePositions();

    // Colours and the texture numbers as read (table index, -1 none) go to the
    // cache only; the mesh keeps registry positions.
    std::vector<int> colours(static_cast<size_t>(polygonCount), 0);
    std::vector<int> textureNumbers(static_cast<size_t>(polygonCount), 0);
    for (int i = 0; i < polygonCount; i++) {
        words.label("Polygon", 2);
        triangles.u1[i] = words.nextFloat();
        words.skip(1);
        triangles.v1[i] = words.nextFloat();
        words.skip(1);
        triangles.u2[i] = words.nextFloat();
        words.skip(1);
        triangles.v2[i] = words.nextFloat();
        words.skip(1);
        triangles.u3[i] = words.nextFloat();
        words.skip(1);
        triangles.v3[i] = words.nextFloat();
        words.skip(1);
        colours[i] = words.nextInt();
        words.skip(1);
        textureNumbers[i] = words.nextInt(); // a missing word reads as 0
        triangles.texture[i] = resolveTexture(tablePositions, textureNumbers[i]);
    }

    words.checkRecordsComplete();
    const char* word = words.next();
    if (word && std::strcmp(word, "BoneSize") != 0 && words.fault.empty())
        words.fault = std::string("\"") + word + "\" follows the last \"Polygon\" record";
    reportMeshFault(files->problems(), path, words, polygonCount, vertexCount);
    std::vector<int> weightIndices;
    std::vector<float> weightValues;
    if (word && std::strcmp(word, "BoneSize") == 0) {
        const int weightCount = words.cappedCount(words.nextInt(), kWeightRecordWords);
        weightIndices.resize(static_cast<size_t>(weightCount));
        weightValues.resize(static_cast<size_t>(weightCount));
        for (int i = 0; i < weightCount; i++) {
            weightIndices[i] = words.nextInt();
            words.skip(1); // ":"
            weightValues[i] = words.nextFloat();
        }
        setBoneWeights(weightCount, weightIndices.data(), weightValues.data());
    }
    if (writeCaches && data.holds(vertbinPath))
        writeCache(colours, textureNumbers, weightIndices, weightValues);
    finishRenderMesh();
    return true;
}

// Layout of a .vertbin, by type (loadFromSequences reads it back; change both together):
// ints   V, P, P x (corner 1, 2, 3), T, P x (colour, texture number), bone flag, [W, W x index]
// floats V x (x, y, z), P x (U1, V1, U2, V2, U3, V3), [W x weight]
// texts  T texture names
// Written to a temporary file and renamed into place; a failure is ignored.
void Mesh::writeCache(const std::vector<int>& colours, const std::vector<int>& textureNumbers,
                      const std::vector<int>& weightIndices, const std::vector<float>& weightValues) {
    const int vertexCount = getVertexCount();
    const int polygonCount = getPolygonCount();
    Binary cache;
    cache.addInt(vertexCount);
    cache.addInt(polygonCount);
    for (int i = 0; i < polygonCount; i++) {
        cache.addInt(triangles.corner1[i]);
        cache.addInt(triangles.corner2[i]);
        cache.addInt(triangles.corner3[i]);
    }
    cache.addInt(getTextureNameCount());
    for (int i = 0; i < polygonCount; i++) {
        cache.addInt(colours[i]);
        cache.addInt(textureNumbers[i]);
    }
    cache.addInt(boneWeightsRead ? 1 : 0);
    if (boneWeightsRead) {
        cache.addInt(static_cast<int>(weightIndices.size()));
        for (int index : weightIndices)
            cache.addInt(index);
    }
    for (int i = 0; i < vertexCount; i++) {
        cache.addFloat(vertices.x[i]);
        cache.addFloat(vertices.y[i]);
        cache.addFloat(vertices.z[i]);
    }
    for (int i = 0; i < polygonCount; i++) {
        cache.addFloat(triangles.u1[i]);
        cache.addFloat(triangles.v1[i]);
        cache.addFloat(triangles.u2[i]);
        cache.addFloat(triangles.v2[i]);
        cache.addFloat(triangles.u3[i]);
        cache.addFloat(triangles.v3[i]);
    }
    for (float weight : weightValues)
        cache.addFloat(weight);
    for (const String& name : textureNames)
        cache.addString(name);
    files->writeCache(&cache, vertbinPath);
}

// ---------------------------------------------------------------- binary cache

// Mended: a cache that holds fewer values than its own counts call for (a
// truncated file, a chunk missing) used to load as a mesh of zeros. It is now
// rejected before anything is allocated, so the loader falls back to the text
// mesh and rewrites the cache. A complete cache written from another source is
// still used as it is. Pinned by MeshTest.truncatedCacheFallsBackToText.
bool Mesh::readBinList(const String& path) {
    String found;
    if (!files->locateFile(path, &found))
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
    const std::unique_ptr<IntArrayList> ints(intValues);
    const std::unique_ptr<FloatArrayList> floats(floatValues);
    const std::unique_ptr<StringLinkedList> texts(textValues);
    return loadFromSequences(*ints, *floats, *texts);
}

bool Mesh::loadFromSequences(const IntArrayList& intValues, const FloatArrayList& floatValues,
                             const StringLinkedList& textValues) {
    const int intCount = intValues.size;
    const int floatCount = floatValues.size;
    const int* ints = intValues.buffer;
    const float* floats = floatValues.buffer;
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
    if (textValues.getSize() < textureCount)
        return false;

    clear();
    allocateGeometry(vertexCount, polygonCount);
    for (int i = 0; i < polygonCount; i++) {
        triangles.corner1[i] = corners[3 * i];
        triangles.corner2[i] = corners[3 * i + 1];
        triangles.corner3[i] = corners[3 * i + 2];
    }
    const float* positions = floats;
    for (int i = 0; i < vertexCount; i++) {
        vertices.x[i] = positions[3 * i];
        vertices.y[i] = positions[3 * i + 1];
        vertices.z[i] = positions[3 * i + 2];
    }
    allocateSurfaces(polygonCount);

    const StringElement* name = textValues.count > 0 ? textValues.first : nullptr;
    for (int i = 0; i < textureCount && name; i++, name = name->next)
        textureNames.push_back(name->value);
    registerTextureNames();
    const std::vector<int> tablePositions = textureTablePositions();

    const float* coordinates = floats + 3 * static_cast<int64_t>(vertexCount);
    for (int i = 0; i < polygonCount; i++) {
        const float* corner = coordinates + 6 * static_cast<int64_t>(i);
        triangles.u1[i] = corner[0];
        triangles.v1[i] = corner[1];
        triangles.u2[i] = corner[2];
        triangles.v2[i] = corner[3];
        triangles.u3[i] = corner[4];
        triangles.v3[i] = corner[5];
        triangles.texture[i] = resolveTexture(tablePositions, surfaceInts[2 * i + 1]); // colours are not kept
    }

    if (hasBones)
        setBoneWeights(weightCount, ints + intsBeforeBones + 1, floats + floatsBeforeBones);
    finishRenderMesh();
    return true;
}

// ---------------------------------------------------------------- shared load steps

// The per-frame arrays get their final size once per load; nothing allocates
// while frames are drawn.
void Mesh::finishRenderMesh() {
    format = FORMAT_RENDER;
    rotated.assign(getVertexCount());
    bones.assign(getVertexCount());
}

// Mended: a weight map with fewer entries than the mesh has vertices is kept in
// an array of at least the vertex count (zeros beyond), so that skinning can
// read one weight per vertex. Records whose index lies outside 0 ... count-1
// still change nothing. Pinned by MeshTest.shortWeightMapCoversEveryVertex.
void Mesh::setBoneWeights(int count, const int* indices, const float* weights) {
    const int vertexCount = getVertexCount();
    boneWeights.assign(static_cast<size_t>(count > vertexCount ? count : vertexCount), 0.0f);
    for (int i = 0; i < count; i++) {
        const int index = indices[i];
        if (index >= 0 && index < count)
            boneWeights[index] = weights[i];
    }
    boneWeightsRead = true;
}

void Mesh::setBoneWeights(std::vector<float> weights) {
    boneWeights = std::move(weights);
    boneWeightsRead = true;
}

void Mesh::setGeometry(Format kind, Vertices givenVertices, Triangles givenTriangles) {
    clear();
    vertices = std::move(givenVertices);
    triangles = std::move(givenTriangles);
    if (kind == FORMAT_RENDER)
        finishRenderMesh();
    else
        format = kind;
}

// A name the registry does not hold yet becomes a texture, loaded at once;
// registry entries are never removed by a mesh.
void Mesh::registerTextureNames() {
    if (!textures)
        return;
    std::unordered_set<std::string> known;
    for (ObjectLinkedListElement<SGI>* element = textures->count > 0 ? textures->first : nullptr; element;
         element = element->next)
        known.insert(registryKey(*element->name));
    for (const String& name : textureNames) {
        if (!known.insert(registryKey(name)).second)
            continue;
        // The texture's caches go beside its image's folder: written only when that lies in the data folder.
        const String path = data.resolve(name);
        const String root = StringTools::partBeforeLast(StringTools::partBeforeLast(path, '/'), '/');
        textures->addLast(new SGI(path, files, writeCaches && data.holds(root)), name);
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
    for (const String& name : textureNames)
        positions.push_back(find(name));
    positions.push_back(find(String("0")));
    return positions;
}

// ---------------------------------------------------------------- what the other classes read

Mesh::Format Mesh::getFormat() const {
    return format;
}

const String& Mesh::getFileName() const {
    return fileName;
}

const String& Mesh::getBaseName() const {
    return baseName;
}

const String& Mesh::getVertexPath() const {
    return vertexPath;
}

const String& Mesh::getVertexePath() const {
    return vertexePath;
}

const String& Mesh::getVertbinPath() const {
    return vertbinPath;
}

ObjectLinkedList<SGI>* Mesh::getTextures() const {
    return textures;
}

int Mesh::getVertexCount() const {
    return vertices.count();
}

int Mesh::getPolygonCount() const {
    return triangles.count();
}

bool Mesh::isPolygonValid(int polygon) const {
    if (polygon < 0 || polygon >= getPolygonCount())
        return false;
    const int vertexCount = getVertexCount();
    return cornerInRange(triangles.corner1[polygon], vertexCount) &&
           cornerInRange(triangles.corner2[polygon], vertexCount) &&
           cornerInRange(triangles.corner3[polygon], vertexCount);
}

int Mesh::getTextureNameCount() const {
    return static_cast<int>(textureNames.size());
}

String Mesh::getTextureName(int n) const {
    return n >= 0 && n < getTextureNameCount() ? textureNames[static_cast<size_t>(n)] : String("0");
}

const Mesh::Vertices& Mesh::getVertices() const {
    return vertices;
}

const Mesh::Triangles& Mesh::getTriangles() const {
    return triangles;
}

const Mesh::Vertices& Mesh::getRotated() const {
    return rotated;
}

Mesh::Vertices& Mesh::boneVertices() {
    return bones;
}

bool Mesh::hasBoneWeights() const {
    return boneWeightsRead;
}

const std::vector<float>& Mesh::getBoneWeights() const {
    return boneWeights;
}

int Mesh::addPreparedBone() {
    return ++preparedBones;
}

int Mesh::getPreparedBones() const {
    return preparedBones;
}

// ---------------------------------------------------------------- per frame

static void transform(const float m[4][4], const Mesh::Vertices& source, Mesh::Vertices& target) {
    const int count = target.count();
    if (source.count() < count)
        return;
    Rotations::calculateRotation(m, count, source.x.data(), source.y.data(), source.z.data(), target.x.data(),
                                 target.y.data(), target.z.data());
}

void Mesh::calculateRotation(const float m[4][4]) {
    transform(m, vertices, rotated);
}

void Mesh::calculateRotationBones(const float m[4][4]) {
    transform(m, bones, rotated);
}
