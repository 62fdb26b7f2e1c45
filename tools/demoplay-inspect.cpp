// demoplay-inspect: shows what a demo's data files hold, read with the
// player's own loaders, for people preparing a demo. It never writes a cache
// next to the files it reads.
//
//   demoplay-inspect FILE                  mesh (.vertex, .vertexe, .vertbin) or
//                                          texture (SGI image, .bin or .comp cache)
//   demoplay-inspect --png OUT.png TEXTURE texels as an 8-bit RGB PNG, top row first
//
// Exit status 0 when the file was read, 1 (with a message naming the file) when not.
#include "assets/LwoLoader.h"
#include "assets/SGI.h"
#include "core/FloatArrayList.h"
#include "core/IntArrayList.h"
#include "core/ObjectLinkedList.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kProgram = "demoplay-inspect";

void printUsage(FILE* out)
{
    std::fprintf(out,
                 "usage: %s FILE\n"
                 "       %s --png OUT.png TEXTURE\n"
                 "FILE: a mesh (.vertex, .vertexe, .vertbin) or a texture (SGI image, .bin or .comp cache)\n",
                 kProgram, kProgram);
}

bool endsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// ---------------------------------------------------------------- textures

enum TextureKind { TEXTURE_IMAGE, TEXTURE_BINARY_CACHE, TEXTURE_COMPRESSED_CACHE };

TextureKind textureKindOf(const std::string& path)
{
    if (endsWith(path, ".bin"))
        return TEXTURE_BINARY_CACHE;
    if (endsWith(path, ".comp"))
        return TEXTURE_COMPRESSED_CACHE;
    return TEXTURE_IMAGE;
}

const char* textureKindName(TextureKind kind)
{
    switch (kind) {
    case TEXTURE_BINARY_CACHE: return "binary texture cache";
    case TEXTURE_COMPRESSED_CACHE: return "compressed texture cache";
    default: return "SGI image";
    }
}

// Reads the one file given, without falling back to another source.
bool loadTexture(SGI& texture, const std::string& path, TextureKind kind)
{
    const String file(path.c_str());
    int status = 0;
    switch (kind) {
    case TEXTURE_BINARY_CACHE: status = texture.readBinaryCacheFile(file); break;
    case TEXTURE_COMPRESSED_CACHE: status = texture.readCompressedCacheFile(file); break;
    default: status = texture.readImageFile(file); break;
    }
    return status == 1 && texture.getBuffer() != nullptr;
}

bool fileReadable(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

int failTexture(const std::string& path, TextureKind kind)
{
    if (!fileReadable(path))
        std::fprintf(stderr, "%s: cannot read %s\n", kProgram, path.c_str());
    else
        std::fprintf(stderr, "%s: %s holds no texels this player can use (not a complete %s)\n", kProgram,
                     path.c_str(), textureKindName(kind));
    return 1;
}

int inspectTexture(const std::string& path)
{
    const TextureKind kind = textureKindOf(path);
    SGI texture(String(path.c_str()), nullptr, -2);
    if (!loadTexture(texture, path, kind))
        return failTexture(path, kind);
    std::printf("%s: %s\n", path.c_str(), textureKindName(kind));
    std::printf("size: %d x %d texels\n", texture.getWidth(), texture.getHeight());
    if (kind == TEXTURE_IMAGE && endsWith(path, "_ALFA.rgb"))
        std::printf("alpha companion: texels are alpha, alpha, green, alpha\n");
    if (kind == TEXTURE_COMPRESSED_CACHE)
        std::printf("compressed values: %d %d\n", texture.compressedValue1, texture.compressedValue2);
    if (kind == TEXTURE_BINARY_CACHE) {
        std::printf("displacement settings: heightMapScale %g lodBias %g textureWidth %g textureHeight %g\n",
                    texture.heightMapScale, texture.lodBias, texture.textureWidth, texture.textureHeight);
        std::printf("  maxSamples %d minSamples %d shadowSoftening %g heightBiasP %g heightMapScaleP %g numberOfP %d\n",
                    texture.maxSamples, texture.minSamples, texture.shadowSoftening, texture.heightBiasP,
                    texture.heightMapScaleP, texture.numberOfP);
    }
    const unsigned int* texels = texture.getBuffer();
    std::printf("first texel: 0x%08X  last texel: 0x%08X\n", texels[0],
                texels[texture.getWidth() * texture.getHeight() - 1]);
    return 0;
}

// ---------------------------------------------------------------- PNG output

bool writePng(const std::string& path, const SGI& texture)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    const int width = texture.getWidth();
    const int height = texture.getHeight();
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const unsigned int* texels = texture.getBuffer();
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const unsigned int texel = texels[static_cast<size_t>(y) * width + x];
            row[x * 3] = static_cast<png_byte>(texel >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(texel >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(texel);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

int writeTexturePng(const std::string& output, const std::string& path)
{
    const TextureKind kind = textureKindOf(path);
    SGI texture(String(path.c_str()), nullptr, -2);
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

MeshKind meshKindOf(const std::string& path)
{
    if (endsWith(path, ".vertex"))
        return MESH_COLLISION;
    if (endsWith(path, ".vertexe"))
        return MESH_TEXT;
    if (endsWith(path, ".vertbin"))
        return MESH_BINARY;
    return NOT_A_MESH;
}

void printBounds(const LwoLoader& mesh)
{
    const int count = mesh.getVertexCount();
    if (count == 0)
        return;
    float low[3] = { mesh.vertexX->buffer[0], mesh.vertexY->buffer[0], mesh.vertexZ->buffer[0] };
    float high[3] = { low[0], low[1], low[2] };
    const FloatArrayList* axes[3] = { mesh.vertexX, mesh.vertexY, mesh.vertexZ };
    for (int axis = 0; axis < 3; axis++) {
        for (int i = 1; i < count; i++) {
            const float value = axes[axis]->buffer[i];
            if (value < low[axis]) low[axis] = value;
            if (value > high[axis]) high[axis] = value;
        }
    }
    std::printf("bounds: x %g ... %g, y %g ... %g, z %g ... %g\n", low[0], high[0], low[1], high[1], low[2], high[2]);
}

void printTextureTable(const LwoLoader& mesh, const ObjectLinkedList<SGI>& registry)
{
    const int count = mesh.getTextureNameCount();
    std::printf("texture table: %d\n", count);
    for (int i = 0; i < count; i++) {
        const String name = mesh.getTextureName(i);
        const SGI* texture = registry.getObject(name);
        const char* text = name.getBuffer() ? name.getBuffer() : "";
        int uses = 0;
        for (int p = 0; mesh.polygonTexture && p < mesh.polygonTexture->size; p++) {
            const int position = mesh.polygonTexture->buffer[p];
            if (position >= 0 && registry.getObject(position) == texture)
                uses++;
        }
        if (texture && texture->getBuffer())
            std::printf("  %d %s: %d x %d texels, %d polygons\n", i, text, texture->getWidth(), texture->getHeight(),
                        uses);
        else
            std::printf("  %d %s: missing or unreadable, %d polygons\n", i, text, uses);
    }
    int untextured = 0;
    for (int p = 0; mesh.polygonTexture && p < mesh.polygonTexture->size; p++)
        if (mesh.polygonTexture->buffer[p] < 0)
            untextured++;
    std::printf("polygons without texture: %d\n", untextured);
}

int inspectMesh(const std::string& path, MeshKind kind)
{
    ObjectLinkedList<SGI> textures;
    ObjectLinkedList<SGI> surfaceImages;
    textures.addLast(new SGI(), String("NULL"));
    LwoLoader mesh(&textures, &surfaceImages, nullptr);
    mesh.setCacheWriting(false);
    const String file(path.c_str());
    int status = 0;
    const char* what = "";
    switch (kind) {
    case MESH_COLLISION: status = mesh.readCollisionMesh(file); what = "collision mesh (text)"; break;
    case MESH_TEXT: status = mesh.readRenderMesh(file); what = "render mesh (text)"; break;
    default: status = mesh.readBinList(file); what = "render mesh (binary cache)"; break;
    }
    if (status != 1) {
        if (kind == MESH_BINARY && fileReadable(path))
            std::fprintf(stderr, "%s: %s is not a complete mesh cache\n", kProgram, path.c_str());
        else
            std::fprintf(stderr, "%s: cannot read %s\n", kProgram, path.c_str());
        return 1;
    }
    int invalid = 0;
    for (int p = 0; p < mesh.getPolygonCount(); p++)
        if (!mesh.isPolygonValid(p))
            invalid++;
    std::printf("%s: %s\n", path.c_str(), what);
    std::printf("vertices: %d\n", mesh.getVertexCount());
    std::printf("polygons: %d (%d with a corner outside the vertices)\n", mesh.getPolygonCount(), invalid);
    printBounds(mesh);
    if (kind != MESH_COLLISION) {
        printTextureTable(mesh, textures);
        if (mesh.boneWeights && mesh.boneWeights->getObject(0)) {
            const FloatArrayList* weights = mesh.boneWeights->getObject(0);
            int weighted = 0;
            for (int i = 0; i < weights->size; i++)
                if (weights->buffer[i] != 0.0f)
                    weighted++;
            std::printf("bone weights: %d entries, %d non-zero\n", weights->size, weighted);
        } else {
            std::printf("bone weights: none\n");
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        printUsage(stdout);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--png") == 0)
        return writeTexturePng(argv[2], argv[3]);
    if (argc != 2 || argv[1][0] == '\0') {
        printUsage(stderr);
        return 1;
    }
    const std::string path = argv[1];
    const MeshKind meshKind = meshKindOf(path);
    if (meshKind != NOT_A_MESH)
        return inspectMesh(path, meshKind);
    return inspectTexture(path);
}
