// demoplay-inspect: shows what a demo's data files hold, read with the
// player's own loaders, for people preparing a demo. It never writes a cache
// next to the files it reads.
//
//   demoplay-inspect FILE                  mesh (.vertex, .vertexe, .vertbin),
//                                          texture (SGI image, .bin or .comp cache) or
//                                          scene (.lws, its scrambled .ch companion,
//                                          or any file starting with "LWSC")
//   demoplay-inspect --png OUT.png TEXTURE texels as an 8-bit RGB PNG, top row first
//   demoplay-inspect DATA                  the whole demo (DATA: the folder holding
//                                          the playlists, or its parent), see DemoCheck
//
// A scene is read with the player's own parser and assembly; its meshes and
// textures are looked up in its data folder (the folder holding its Scene/,
// when that is named data, else data/ in the working directory) and every
// referenced file that is missing is listed. Exit status 0 when the file was read, 1 (with a message naming the
// file) when not.
#include "inspect/DemoCheck.h"

#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "scene/LwsLoader.h"
#include "assets/SGI.h"
#include "assets/SgiImageFile.h"
#include "core/BinaryInput.h"
#include "core/DataFolder.h"
#include "core/FileTools.h"
#include "core/FloatArrayList.h"
#include "core/IntArrayList.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "core/ProblemReport.h"
#include "core/StringLinkedList.h"
#include "driver/PngWriter.h"
#include "engine/Scene3d.h"
#include "scene/ObjectInstance.h"
#include "scene/SceneNode.h"
#include "scene/Channel.h"
#include "scene/Motion.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Prefix of every message this tool prints to stderr, and the name each ProblemReport here is
// created with.
const char* const kProgram = "demoplay-inspect";

// main sends this text to stdout for --help or -h, and to stderr when the command line is wrong.
void printUsage(FILE* out) {
    std::fprintf(out,
                 "usage: %s FILE\n"
                 "       %s DATA\n"
                 "       %s --png OUT.png TEXTURE\n"
                 "FILE: a mesh (.vertex, .vertexe, .vertbin), a texture (SGI image, .bin or .comp cache)\n"
                 "      or a scene (.lws, .ch): what it holds, and for a scene every problem of the files it uses\n"
                 "DATA: a demo's data folder (holding scene.txt) or the folder above it: checks the whole demo\n"
                 "      as the player would load it; exit status 1 when it would not play as written\n",
                 kProgram, kProgram, kProgram);
}

// Case-sensitive comparison of the tail only: a text shorter than the suffix never matches, and an
// empty suffix matches any text.
bool endsWith(const std::string& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// ---------------------------------------------------------------- textures

enum TextureKind { TEXTURE_IMAGE, TEXTURE_BINARY_CACHE, TEXTURE_COMPRESSED_CACHE };

// The kind comes from the extension alone, and anything that is not .bin or .comp is tried as an
// SGI image. That includes every file main could not place as a scene or mesh, which is why
// failTexture has to work out what such a file really is.
TextureKind textureKindOf(const std::string& path) {
    if (endsWith(path, ".bin"))
        return TEXTURE_BINARY_CACHE;
    if (endsWith(path, ".comp"))
        return TEXTURE_COMPRESSED_CACHE;
    return TEXTURE_IMAGE;
}

const char* textureKindName(TextureKind kind) {
    switch (kind) {
    case TEXTURE_BINARY_CACHE:
        return "binary texture cache";
    case TEXTURE_COMPRESSED_CACHE:
        return "compressed texture cache";
    default:
        return "SGI image";
    }
}

// Reads the one file given, without falling back to another source.
bool loadTexture(SGI& texture, const std::string& path, TextureKind kind) {
    ProblemReport report(kProgram);
    FileLookup files(report);
    const String file(path.c_str());
    switch (kind) {
    case TEXTURE_BINARY_CACHE:
        return texture.readBinaryCacheFile(file, &files);
    case TEXTURE_COMPRESSED_CACHE:
        return texture.readCompressedCacheFile(file, &files);
    default:
        return texture.readImageFile(file, &files);
    }
}

// True only when fopen for reading succeeds. The file is closed at once; this only separates a
// missing file from one that is present but rejected.
bool fileReadable(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

// A playlist is a text file the player reads by name.
bool isPlaylistName(const std::string& path) {
    // Matches the exact name or a path ending in "/" plus the name, so "data/scene.txt" counts
    // while "oldscene.txt" does not.
    for (const char* name : {"scene.txt", "scenetimesync.txt", "scenetransparent.txt", "scenebackground.txt"})
        if (path == name || endsWith(path, (std::string("/") + name).c_str()))
            return true;
    return false;
}

// Called only after a load failed. It picks the most specific message it can and returns 1 in
// every case.
int failTexture(const std::string& path, TextureKind kind) {
    // An unreadable file is reported first, so each message below can rely on the file existing.
    if (!fileReadable(path)) {
        std::fprintf(stderr, "%s: cannot read %s\n", kProgram, path.c_str());
        return 1;
    }
    // A non-empty answer means the file was recognised as something other than a texture; an empty
    // one means nothing else claimed it.
    const std::string looks =
        isPlaylistName(path) ? "a playlist (check the whole demo: demoplay-inspect DATA)" : DemoCheck::fileKind(path);
    // Only the image kind is questioned this way. A .bin or .comp name already claims to be a
    // cache, so its failure is reported below as an incomplete cache.
    if (kind == TEXTURE_IMAGE && !looks.empty()) {
        std::fprintf(stderr, "%s: %s: %s: not a scene, mesh or SGI texture\n", kProgram, path.c_str(), looks.c_str());
        return 1;
    }
    if (kind == TEXTURE_IMAGE) {
        // The whole file is read again so that SgiImageFile can say why its bytes were rejected as
        // an image.
        BinaryInput reader;
        reader.readFile(String(path.c_str()));
        std::fprintf(stderr, "%s: %s holds no texels this player can use: %s\n", kProgram, path.c_str(),
                     SgiImageFile::whyUnreadable(reader.getInternBuffer(), reader.getInternBufferSize(), path).c_str());
        return 1;
    }
    std::fprintf(stderr, "%s: %s holds no texels this player can use (not a complete %s)\n", kProgram, path.c_str(),
                 textureKindName(kind));
    return 1;
}

// Loads with the same per-kind reader as --png, so both commands accept and reject the same files
// and fail with the same messages.
int inspectTexture(const std::string& path) {
    const TextureKind kind = textureKindOf(path);
    SGI texture;
    if (!loadTexture(texture, path, kind))
        return failTexture(path, kind);
    std::printf("%s: %s\n", path.c_str(), textureKindName(kind));
    std::printf("size: %d x %d texels\n", texture.getWidth(), texture.getHeight());
    // Only the exact, case-sensitive suffix _ALFA.rgb is treated as an alpha companion.
    if (kind == TEXTURE_IMAGE && endsWith(path, "_ALFA.rgb"))
        std::printf("alpha companion: texels are alpha, alpha, green, alpha\n");
    if (kind == TEXTURE_COMPRESSED_CACHE)
        std::printf("compressed values: %d %d\n", texture.getCompressedValue(0), texture.getCompressedValue(1));
    if (kind == TEXTURE_BINARY_CACHE) {
        // Only the binary cache carries these settings; they are printed exactly as stored.
        const SGI::DisplacementSettings& s = texture.getSettings();
        std::printf("displacement settings: heightMapScale %g lodBias %g textureWidth %g textureHeight %g\n",
                    s.heightMapScale, s.lodBias, s.textureWidth, s.textureHeight);
        std::printf("  maxSamples %d minSamples %d shadowSoftening %g heightBiasP %g heightMapScaleP %g numberOfP %d\n",
                    s.maxSamples, s.minSamples, s.shadowSoftening, s.heightBiasP, s.heightMapScaleP, s.numberOfP);
    }
    const unsigned int* texels = texture.getBuffer();
    // The last index is width*height-1, so 256 x 128 texels gives index 32767. This relies on a
    // successful load leaving width*height texels in the buffer.
    std::printf("first texel: 0x%08X  last texel: 0x%08X\n", texels[0],
                texels[texture.getWidth() * texture.getHeight() - 1]);
    return 0;
}

// ---------------------------------------------------------------- PNG output

// The player's capture writer: texels are 0x..RRGGBB words, top row first, as
// the frames it writes; the top byte (alpha) is dropped.
bool writePng(const std::string& path, const SGI& texture) {
    return PngWriter::write(path.c_str(), texture.getBuffer(), texture.getWidth(), texture.getHeight());
}

// The kind again comes from the extension, so .bin and .comp caches convert to PNG as well as SGI
// images do.
int writeTexturePng(const std::string& output, const std::string& path) {
    const TextureKind kind = textureKindOf(path);
    SGI texture;
    if (!loadTexture(texture, path, kind))
        return failTexture(path, kind);
    if (!writePng(output, texture)) {
        std::fprintf(stderr, "%s: cannot write %s\n", kProgram, output.c_str());
        return 1;
    }
    std::printf("%s: %d x %d texels written to %s\n", path.c_str(), texture.getWidth(), texture.getHeight(),
                output.c_str());
    return 0;
}

// ---------------------------------------------------------------- meshes

enum MeshKind { MESH_COLLISION, MESH_TEXT, MESH_BINARY, NOT_A_MESH };

// Extensions are case-sensitive here; NOT_A_MESH sends the path on to texture inspection in main.
MeshKind meshKindOf(const std::string& path) {
    if (endsWith(path, ".vertex"))
        return MESH_COLLISION;
    if (endsWith(path, ".vertexe"))
        return MESH_TEXT;
    if (endsWith(path, ".vertbin"))
        return MESH_BINARY;
    return NOT_A_MESH;
}

// Prints nothing for a mesh without vertices. Each axis is seeded with vertex 0 and widened by the
// rest, so x values 2, -1 and 5 print as "x -1 ... 5".
void printBounds(const Mesh& mesh) {
    const int count = mesh.getVertexCount();
    if (count == 0)
        return;
    const Mesh::Vertices& vertices = mesh.getVertices();
    float low[3] = {vertices.x[0], vertices.y[0], vertices.z[0]};
    float high[3] = {low[0], low[1], low[2]};
    // Pointers to the three coordinate arrays let one loop cover x, y and z.
    const std::vector<float>* axes[3] = {&vertices.x, &vertices.y, &vertices.z};
    for (int axis = 0; axis < 3; axis++) {
        for (int i = 1; i < count; i++) {
            const float value = (*axes[axis])[i];
            if (value < low[axis])
                low[axis] = value;
            if (value > high[axis])
                high[axis] = value;
        }
    }
    std::printf("bounds: x %g ... %g, y %g ... %g, z %g ... %g\n", low[0], high[0], low[1], high[1], low[2], high[2]);
}

void printTextureTable(const Mesh& mesh, const ObjectLinkedList<SGI>& registry) {
    // One walk over the registry and one over the polygons, so that a mesh with
    // thousands of texture names is reported as fast as a small one.
    std::vector<const SGI*> atPosition;
    std::unordered_map<std::string, const SGI*> byName; // first entry of each name, as lookups find it
    // The walk stops after registry.count entries, even if the chain runs on. Each element's place
    // in atPosition is the number the mesh's triangles store.
    for (const ObjectLinkedListElement<SGI>* e = registry.first;
         e != nullptr && (int)atPosition.size() < registry.count; e = e->next) {
        atPosition.push_back(e->object);
        // A name without a buffer cannot be a map key, so that texture can be reached by position
        // but not by name.
        if (e->name != nullptr && e->name->getBuffer() != nullptr)
            byName.emplace(e->name->getBuffer(), e->object);
    }
    std::unordered_map<const SGI*, int> uses;
    int untextured = 0;
    // A negative position counts as untextured. A position past the registry's end is counted
    // nowhere, neither as a use nor as untextured.
    for (const int position : mesh.getTriangles().texture) {
        if (position < 0)
            untextured++;
        else if (position < (int)atPosition.size())
            uses[atPosition[position]]++;
    }
    const int count = mesh.getTextureNameCount();
    std::printf("texture table: %d\n", count);
    // Each row of the mesh's name table is resolved by name to a texture. Its polygons are then
    // counted through that texture's pointer, so two names that resolve to one texture show the
    // same count.
    for (int i = 0; i < count; i++) {
        const String name = mesh.getTextureName(i);
        const char* text = name.getBuffer() ? name.getBuffer() : "";
        const auto found = name.getBuffer() ? byName.find(text) : byName.end();
        const SGI* texture = found != byName.end() ? found->second : nullptr;
        const int polygons = texture != nullptr ? uses[texture] : 0;
        // A texture found by name but without texels is reported the same way as one not found at
        // all.
        if (texture && texture->getBuffer())
            std::printf("  %d %s: %d x %d texels, %d polygons\n", i, text, texture->getWidth(), texture->getHeight(),
                        polygons);
        else
            std::printf("  %d %s: missing or unreadable, %d polygons\n", i, text, polygons);
    }
    std::printf("polygons without texture: %d\n", untextured);
}

// Each character is cast to unsigned char first, because std::tolower is undefined for negative
// char values.
std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The data folder a file given on its own belongs to: the folder above its
// kind's folder (Scene/ or object/) when that folder is named data in any
// letter case, else data/ in the working directory.
DataFolder dataFolderAbove(const std::string& path, const char* kindFolder) {
    // The search runs on a lowered copy so that Data/ or DATA/ match, but the substring is cut
    // from the original path so its case is kept.
    const std::string lower = lowerCase(path);
    const std::string marker = std::string("data/") + kindFolder;
    size_t at = lower.rfind(marker);
    // rfind returns the last occurrence. A match not at the start of the path and not right after
    // a '/' is rejected and the search moves left. So "mydata/object/x" gives no folder, while
    // "/demo/Data/object/a.vertexe" matches at 6 and yields "/demo/Data". The kindFolder argument
    // must be lower case, since it is compared against the lowered path.
    while (at != std::string::npos && at > 0 && path[at - 1] != '/')
        at = lower.rfind(marker, at - 1);
    return at != std::string::npos ? DataFolder(path.substr(0, at + 4)) : DataFolder();
}

int inspectMesh(const std::string& path, MeshKind kind) {
    ProblemReport report(kProgram);
    FileLookup files(report);
    ObjectLinkedList<SGI> textures;
    // Position 0 of the registry holds a placeholder named NULL, as in inspectScene, so the
    // positions the mesh stores line up the same way they do in the player.
    textures.addLast(new SGI(), String("NULL"));
    Mesh mesh(&textures, dataFolderAbove(path, "object/"), &files);
    // Keeps the rule that this tool writes no cache next to the file it reads.
    mesh.setCacheWriting(false);
    const String file(path.c_str());
    bool read = false;
    const char* what = "";
    switch (kind) {
    case MESH_COLLISION:
        read = mesh.readCollisionMesh(file);
        what = "collision mesh (text)";
        break;
    case MESH_TEXT:
        read = mesh.readRenderMesh(file);
        what = "render mesh (text)";
        break;
    default:
        read = mesh.readBinList(file);
        what = "render mesh (binary cache)";
        break;
    }
    if (!read) {
        // A .vertbin file that opens but fails to load is reported as an incomplete cache; every
        // other failure is reported as unreadable.
        if (kind == MESH_BINARY && fileReadable(path))
            std::fprintf(stderr, "%s: %s is not a complete mesh cache\n", kProgram, path.c_str());
        else
            std::fprintf(stderr, "%s: cannot read %s\n", kProgram, path.c_str());
        return 1;
    }
    int invalid = 0;
    // Polygons are counted as invalid by the mesh's own check, which the message below describes
    // as a corner outside the vertices.
    for (int p = 0; p < mesh.getPolygonCount(); p++)
        if (!mesh.isPolygonValid(p))
            invalid++;
    std::printf("%s: %s\n", path.c_str(), what);
    std::printf("vertices: %d\n", mesh.getVertexCount());
    std::printf("polygons: %d (%d with a corner outside the vertices)\n", mesh.getPolygonCount(), invalid);
    printBounds(mesh);
    // Collision meshes get vertices, polygons and bounds only; the texture table and bone weights
    // are reported for render meshes alone.
    if (kind != MESH_COLLISION) {
        printTextureTable(mesh, textures);
        if (mesh.hasBoneWeights()) {
            const std::vector<float>& weights = mesh.getBoneWeights();
            int weighted = 0;
            for (const float weight : weights)
                if (weight != 0.0f)
                    weighted++;
            std::printf("bone weights: %d entries, %d non-zero\n", static_cast<int>(weights.size()), weighted);
        } else {
            std::printf("bone weights: none\n");
        }
    }
    return 0;
}

// ---------------------------------------------------------------- scenes

bool startsWithSceneHeader(const std::string& path) {
    // Fewer than four bytes, or a file that will not open, means no header.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char head[4] = {0, 0, 0, 0};
    const size_t got = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    return got == sizeof(head) && std::memcmp(head, "LWSC", 4) == 0;
}

bool isScenePath(const std::string& path) {
    // Only .lws and .LWS are accepted in either case; .ch is lower case only. The header test
    // catches a scene under any other name. main checks this before the mesh extensions, so a
    // .vertex file that begins with LWSC is inspected as a scene.
    return endsWith(path, ".lws") || endsWith(path, ".LWS") || endsWith(path, ".ch") || startsWithSceneHeader(path);
}

const char* kindName(int kind) {
    switch (kind) {
    case ObjectInstance::KIND_OBJECT:
        return "object";
    case ObjectInstance::KIND_LIGHT:
        return "light";
    case ObjectInstance::KIND_CAMERA:
        return "camera";
    case ObjectInstance::KIND_BONE:
        return "bone";
    default:
        return "unknown";
    }
}

// Gives an empty string for a String without a buffer, so printf is never handed a null pointer.
const char* text(const String& value) {
    return value.getBuffer() ? value.getBuffer() : "";
}

// Prints the key count of at most the first 16 channels, then "..." when there are more. A missing
// channel prints 0.
void printMotion(const Motion* motion, const char* indent) {
    if (!motion) {
        std::printf("%smotion: none\n", indent);
        return;
    }
    // The channel accessors used below are reached through a non-const pointer.
    Motion* handler = const_cast<Motion*>(motion);
    std::printf("%smotion: %d channels, keys", indent, handler->getChannelCount());
    for (int c = 0; c < handler->getChannelCount() && c < 16; c++) {
        const Channel* channel = handler->getChannel(c);
        std::printf(" %d", channel ? channel->getKeyCount() : 0);
    }
    if (handler->getChannelCount() > 16)
        std::printf(" ...");
    std::printf("\n");
}

// A parent named in the file prints its name and a note when no node matched it. A
// sceneParentIndex of -1 without a name means no parent, so nothing is printed. Otherwise the
// resolved node, or the kind and number that failed to resolve, are printed.
void printParent(const Motion* motion, Scene3d& scene, const char* indent) {
    if (!motion)
        return;
    if (motion->parentByName) {
        std::printf("%sparent: \"%s\"", indent, text(motion->parentName));
        if (motion->sceneParentIndex < 1)
            std::printf(" (no node of that name)");
    } else if (motion->sceneParentIndex == -1) {
        return;
    } else {
        std::printf("%sparent:", indent);
    }
    if (motion->sceneParentIndex >= 1) {
        // Node numbers are 1-based, as printNodes shows them, while the node list is 0-based.
        const String* name = scene.getSceneNodes()->getName(motion->sceneParentIndex - 1);
        std::printf(" node %d %s", motion->sceneParentIndex, name ? text(*name) : "");
    } else if (!motion->parentByName) {
        std::printf(" not found (kind %d, number %d)", motion->sceneParentKind, motion->sceneParentNumber);
    }
    std::printf("\n");
}

// For a render mesh the source is judged by whether its .vertbin path opens now, not by which file
// the mesh was actually read from.
std::string meshSource(const Mesh& mesh) {
    switch (mesh.getFormat()) {
    case Mesh::FORMAT_COLLISION:
        return std::string("collision mesh ") + text(mesh.getVertexPath()) + " (not drawn)";
    case Mesh::FORMAT_RENDER:
        if (fileReadable(text(mesh.getVertbinPath())))
            return std::string("render mesh, binary cache ") + text(mesh.getVertbinPath());
        return std::string("render mesh, text ") + text(mesh.getVertexePath());
    default:
        return "missing";
    }
}

// Loads every mesh the scene names into the registry without writing a
// cache, so that the scene's own loading finds them there and loads nothing.
void preloadMeshes(const std::vector<String>& files, ObjectLinkedList<Mesh>& meshes, ObjectLinkedList<SGI>& textures,
                   const DataFolder& data, FileLookup* lookup) {
    std::set<std::string> seen;
    for (const String& file : files) {
        // The same file string is loaded only once, whatever its spelling elsewhere in the list.
        if (!seen.insert(text(file)).second)
            continue;
        Mesh* mesh = new Mesh(&textures, data, lookup);
        mesh->setCacheWriting(false);
        // The load's result is not checked. A mesh that found none of its files is still
        // registered, and printMeshes then lists it as missing.
        mesh->load(file);
        // A second file that maps to a base name already registered is dropped, and the first one
        // is kept.
        if (meshes.getObject(mesh->getBaseName()) != nullptr) {
            delete mesh;
            continue;
        }
        meshes.addLast(mesh, mesh->getBaseName());
    }
}

// The scene's object files, read by a first pass that loads no mesh.
LwsReadResult listObjectFiles(const std::string& path, const DataFolder& data, ProblemReport& report) {
    FileLookup files(report);
    ObjectLinkedList<SGI> textures;
    ObjectLinkedList<SGI> textures2;
    ObjectArrayList<SceneNode> nodes;
    // A null mesh registry and throwaway texture lists keep this pass from loading meshes into the
    // registries the real load uses.
    LwsLoader loader(&textures, &textures2, &nodes, nullptr, data, &files);
    // No scrambled .ch companion is written by this first pass.
    loader.setCompanionWriting(false);
    LwsReadResult read = loader.read(path.c_str());
    nodes.removeAll();
    return read;
}

// Nodes are shown numbered from 1. Each instance is listed with its kind and name, then its mesh
// or bone details, then its motion. The parent is printed for the node's root instance only.
void printNodes(Scene3d& scene) {
    const int count = scene.getSceneNodes()->getSize();
    std::printf("nodes: %d\n", count);
    for (int i = 0; i < count; i++) {
        SceneNode* node = scene.getSceneNodes()->getObject(i);
        const String* name = scene.getSceneNodes()->getName(i);
        if (!node)
            continue;
        const int instances = node->instances->getSize();
        std::printf("  %d %s: %d instance%s\n", i + 1, name ? text(*name) : "", instances, instances == 1 ? "" : "s");
        for (int k = 0; k < instances; k++) {
            ObjectInstance* instance = node->instances->getObject(k);
            if (!instance)
                continue;
            std::printf("    %s \"%s\"%s", kindName(instance->kind), text(instance->name),
                        instance == node->root ? " (root)" : "");
            // An object instance without a mesh is shown as a null object, not as a missing file.
            if (instance->kind == ObjectInstance::KIND_OBJECT && !instance->mesh)
                std::printf(", null object");
            else if (instance->kind == ObjectInstance::KIND_OBJECT)
                std::printf(", mesh %s%s", text(instance->mesh->getBaseName()),
                            instance->mesh->getFormat() == Mesh::FORMAT_NONE ? " (missing: drawn as nothing)" : "");
            if (instance->kind == ObjectInstance::KIND_BONE)
                std::printf(", owner \"%s\", rest length %g",
                            instance->boneState->boneOwner ? text(instance->boneState->boneOwner->name) : "",
                            instance->boneState->restLength);
            if (instance == scene.getCamera())
                std::printf(", the scene's camera");
            std::printf("\n");
            printMotion(instance->motion, "      ");
            if (instance == node->root)
                printParent(instance->motion, scene, "      ");
        }
    }
}

void printMeshes(ObjectLinkedList<Mesh>& meshes, std::vector<std::string>& missing) {
    std::printf("meshes: %d\n", meshes.getSize());
    // The first element is followed only when the list reports entries, so an empty list prints
    // nothing.
    for (ObjectLinkedListElement<Mesh>* element = meshes.count > 0 ? meshes.first : nullptr; element;
         element = element->next) {
        Mesh* mesh = element->object;
        if (!mesh)
            continue;
        std::printf("  %s: %s", text(mesh->getBaseName()), meshSource(*mesh).c_str());
        // A mesh that found no file is added to the missing list with all three paths it tried.
        if (mesh->getFormat() == Mesh::FORMAT_NONE) {
            std::printf("\n");
            missing.push_back(std::string(text(mesh->getFileName())) + " (none of " + text(mesh->getVertexPath()) +
                              ", " + text(mesh->getVertbinPath()) + ", " + text(mesh->getVertexePath()) + ")");
            continue;
        }
        std::printf(", %d vertices, %d polygons\n", mesh->getVertexCount(), mesh->getPolygonCount());
    }
}

void printTextures(ObjectLinkedList<SGI>& textures, std::vector<std::string>& missing) {
    // The count leaves out the NULL placeholder at position 0, which the loop below also skips.
    std::printf("textures: %d\n", textures.getSize() - 1);
    ObjectLinkedListElement<SGI>* element = textures.count > 0 ? textures.first : nullptr;
    for (element = element ? element->next : nullptr; element; element = element->next) { // 0 is "NULL"
        const SGI* texture = element->object;
        const String* name = element->name;
        const char* label = name ? text(*name) : "";
        if (texture && texture->getBuffer()) {
            std::printf("  %s: %d x %d texels\n", label, texture->getWidth(), texture->getHeight());
        } else if (!fileReadable(texture ? text(texture->getName()) : label)) {
            std::printf("  %s: missing\n", label);
            missing.push_back(std::string("texture ") + label);
        } else {
            std::printf("  %s: unusable (see the problems below)\n", label);
        }
    }
}

// Runs a header pass for the file list, preloads the meshes, then loads the full scene with the
// player's Scene3d. It prints the nodes, meshes and textures, lists the missing files, and ends
// with every problem the report gathered. It returns 0 once the scene was read, however many
// problems were found.
int inspectScene(const std::string& path) {
    ProblemReport report(kProgram, false); // listed at the end
    FileLookup files(report);
    const std::string& given = path;
    // the scrambled companion alone is enough: the player reads it first
    if (!fileReadable(path) && !fileReadable(text(LwsLoader::companionPath(String(path.c_str()))))) {
        std::fprintf(stderr, "%s: cannot read %s\n", kProgram, given.c_str());
        return 1;
    }
    // The kind folder must be lower case to match dataFolderAbove's lowered search; a Scene/
    // folder matches it in any case.
    const DataFolder data = dataFolderAbove(path, "scene/");

    const LwsReadResult header = listObjectFiles(path, data, report);
    const bool read = header.textRead;
    const bool companion = header.companionRead;
    const bool found = header.headerFound;
    const bool newer = header.sceneVersion3;
    const std::string version = text(header.versionWord);
    // false here means neither the text nor its companion could be read.
    if (!read) {
        std::fprintf(stderr, "%s: cannot read %s\n", kProgram, given.c_str());
        return 1;
    }
    if (!found) {
        std::fprintf(stderr, "%s: %s is not a scene file (no LWSC header)\n", kProgram, given.c_str());
        return 1;
    }

    ObjectLinkedList<SGI> textures;
    ObjectLinkedList<SGI> textures2;
    ObjectLinkedList<Mesh> meshes;
    // The NULL placeholder takes position 0 before any texture is added, as in the player's
    // registry.
    textures.addLast(new SGI(), String("NULL"));
    // This must run before lwsLoad, because the scene loads only the meshes it cannot find in the
    // registry.
    preloadMeshes(header.objectFiles, meshes, textures, data, &files);

    // The scene keeps pointers to these registries, which is why it is deleted below while they
    // are still alive.
    Scene3d* scene = new Scene3d(&textures, &textures2, &meshes, true, data, &files);
    // The full load must not write a .ch companion either.
    scene->setCompanionWriting(false);
    scene->lwsLoad(path.c_str());

    std::printf("%s: scene, version word \"%s\", %s dialect%s\n", given.c_str(), version.c_str(),
                newer ? "newer (envelopes)" : "older (key lists)",
                companion ? ", read from its scrambled .ch companion" : "");
    // 1 is the older dialect; 3 and every later version the newer one
    const bool knownVersion = version == "1" || version == "3" || std::atoi(version.c_str()) >= 4;
    if (!knownVersion)
        std::printf("note: only the version words 1 and 3 or later are known; this one is read as the older "
                    "dialect\n");
    std::printf("data folder: %s\n", data.path().c_str());
    std::printf("preview frames: %d ... %d\n", header.previewFirstFrame, header.previewLastFrame);
    float ambient[3];
    scene->getAmbient(&ambient[0], &ambient[1], &ambient[2]);
    std::printf("ambient: %g %g %g\n", ambient[0], ambient[1], ambient[2]);
    printNodes(*scene);
    if (!scene->hasCamera())
        std::printf("no camera: the scene's clock never moves\n");

    std::vector<std::string> missing;
    printMeshes(meshes, missing);
    printTextures(textures, missing);
    // objects whose names the registry cannot key load a mesh per line: list each file once
    std::vector<std::string> listed;
    std::set<std::string> seen;
    // Keeps the first occurrence of each line, in the order the lines were found.
    for (const std::string& line : missing)
        if (seen.insert(line).second)
            listed.push_back(line);
    std::printf("missing files: %d\n", static_cast<int>(listed.size()));
    for (const std::string& line : listed)
        std::printf("  %s\n", line.c_str());
    // These checks add to the same report before it is printed, so stale companions and caches
    // appear in the problem list.
    DemoCheck::reportStaleSceneCompanion(path, report);
    DemoCheck::reportStaleCaches(meshes, textures, report);
    const auto& problems = report.problems();
    std::printf("problems: %d\n", static_cast<int>(problems.size()));
    for (const auto& problem : problems)
        std::printf("  %s: %s\n", problem.file.c_str(), problem.text.c_str());

    delete scene; // before the meshes and textures it borrows
    return 0;
}

} // namespace

// The dispatch runs in this order: help, then --png with exactly three arguments after the program
// name, then one path. A folder goes to the whole-demo check. A scene, by name or by header, comes
// before the mesh extensions, and everything else is tried as a texture.
int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        printUsage(stdout);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--png") == 0)
        return writeTexturePng(argv[2], argv[3]);
    // An empty argument is rejected along with any wrong argument count.
    if (argc != 2 || argv[1][0] == '\0') {
        printUsage(stderr);
        return 1;
    }
    const std::string path = argv[1];
    if (std::filesystem::is_directory(path)) {
        // An empty answer means neither the folder nor its data/ child holds scene.txt.
        if (!DemoCheck::dataFolderOf(path).empty())
            return DemoCheck::run(path);
        std::fprintf(stderr, "%s: %s: a folder without scene.txt or data/scene.txt: not a demo folder\n", kProgram,
                     path.c_str());
        return 1;
    }
    if (isScenePath(path))
        return inspectScene(path);
    const MeshKind meshKind = meshKindOf(path);
    if (meshKind != NOT_A_MESH)
        return inspectMesh(path, meshKind);
    return inspectTexture(path);
}
