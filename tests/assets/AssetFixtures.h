// Small file fixtures shared by the asset tests: scratch folders, raw files,
// SGI images built byte by byte, and text meshes.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "TestFolders.h"
#include "core/DataFolder.h"
#include "core/String.h"

namespace fixtures {

// A fresh folder of the test's own; the files a test makes and the paths it
// hands to the loaders are inside it ("data/..." below it is a demo's data folder).
class ScratchFolder {
public:
    ScratchFolder() : folder("assets") {}
    bool ok() const { return folder.ok(); }
    std::string file(const std::string& inside) const { return folder.file(inside); }   // path of a file inside
    String at(const std::string& inside) const { return String(file(inside).c_str()); } // the same for a loader
    DataFolder data() const { return DataFolder(folder.file("data")); }                 // its data/ folder

private:
    TempFolder folder;
};

inline void makeFolders(const std::string& path) {
    std::string sofar;
    std::stringstream parts(path);
    std::string part;
    bool first = true;
    while (std::getline(parts, part, '/')) {
        sofar += (first ? "" : "/") + part;
        first = false;
        if (!sofar.empty())
            ::mkdir(sofar.c_str(), 0755);
    }
}

// Writes bytes to path, creating the folders before its last '/'.
inline void writeFile(const std::string& path, const std::string& bytes) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        makeFolders(path.substr(0, slash));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The same four, for a path inside a scratch folder.
inline void makeFolders(const ScratchFolder& folder, const std::string& inside) {
    makeFolders(folder.file(inside));
}
inline void writeFile(const ScratchFolder& folder, const std::string& inside, const std::string& bytes) {
    writeFile(folder.file(inside), bytes);
}
inline std::string readFile(const ScratchFolder& folder, const std::string& inside) {
    return readFile(folder.file(inside));
}
inline bool fileExists(const ScratchFolder& folder, const std::string& inside) {
    return fileExists(folder.file(inside));
}

// An SGI file as the decoder reads it: width and height big-endian at offsets
// 6 and 8, four planes (R, G, B, A) from offset 512, rows bottom to top.
// rgba holds the picture top row first, 4 bytes per pixel.
inline std::string sgiImage(int width, int height, const std::vector<unsigned char>& rgba) {
    std::string file(512, '\0');
    file[0] = 0x01;
    file[1] = static_cast<char>(0xDA);
    file[6] = static_cast<char>((width >> 8) & 0xFF);
    file[7] = static_cast<char>(width & 0xFF);
    file[8] = static_cast<char>((height >> 8) & 0xFF);
    file[9] = static_cast<char>(height & 0xFF);
    for (int channel = 0; channel < 4; channel++)
        for (int row = height - 1; row >= 0; row--)
            for (int column = 0; column < width; column++)
                file += static_cast<char>(rgba[(static_cast<size_t>(row) * width + column) * 4 + channel]);
    return file;
}

// The header alone with the given width and height, then planeBytes bytes of planes.
inline std::string sgiHeaderWithPlanes(int width, int height, int planeBytes) {
    std::string file(512, '\0');
    file[6] = static_cast<char>((width >> 8) & 0xFF);
    file[7] = static_cast<char>(width & 0xFF);
    file[8] = static_cast<char>((height >> 8) & 0xFF);
    file[9] = static_cast<char>(height & 0xFF);
    for (int i = 0; i < planeBytes; i++)
        file += static_cast<char>(i * 7 + 1);
    return file;
}

struct Vertex {
    float x, y, z;
};
struct Triangle {
    int a, b, c;
};
struct Surface {
    float u1, v1, u2, v2, u3, v3;
    int colour, texture;
};
struct Weight {
    int index;
    float weight;
};

inline std::string geometryText(const std::vector<Vertex>& vertices, const std::vector<Triangle>& triangles) {
    std::ostringstream text;
    text << "VertexList NumberOfPolygons: " << triangles.size() << " NumberOfVertices: " << vertices.size() << "\n";
    for (const Triangle& t : triangles)
        text << "Points Point1: " << t.a << " Point2: " << t.b << " Point3: " << t.c << "\n";
    for (const Vertex& v : vertices)
        text << "Vertex X: " << v.x << " Y: " << v.y << " Z: " << v.z << "\n";
    return text.str();
}

// A .vertexe text; weights are written only when withBones is set.
inline std::string renderMeshText(const std::vector<Vertex>& vertices, const std::vector<Triangle>& triangles,
                                  const std::vector<std::string>& textures, const std::vector<Surface>& surfaces,
                                  bool withBones = false, const std::vector<Weight>& weights = {}) {
    std::ostringstream text;
    text << geometryText(vertices, triangles);
    text << "TextureSize " << textures.size() << "\n";
    for (const std::string& name : textures)
        text << "TextureName " << name << "\n";
    for (const Surface& s : surfaces)
        text << "Polygon U1: " << s.u1 << " V1: " << s.v1 << " U2: " << s.u2 << " V2: " << s.v2 << " U3: " << s.u3
             << " V3: " << s.v3 << " Colour: " << s.colour << " Texture: " << s.texture << "\n";
    if (withBones) {
        text << "BoneSize " << weights.size() << "\n";
        for (const Weight& w : weights)
            text << w.index << " : " << w.weight << "\n";
    }
    return text.str();
}

} // namespace fixtures
