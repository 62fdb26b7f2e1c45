// Mesh: triangles with per-corner texture coordinates, a texture table and optional bone weights,
// written as the player's text render mesh (".vertexe").
#pragma once

#include "Format.h"
#include "Vec3.h"

#include <cstdio>
#include <string>
#include <vector>

struct Uv {
    float u = 0, v = 0; // 0..1 across the texture; v = 0 is the top row
};

class Mesh {
public:
    int addTexture(const std::string& path, int size, unsigned colour); // index into the texture table
    int addVertex(const Vec3& p);                                       // 0-based vertex index
    void addTriangle(int a, int b, int c, Uv ua, Uv ub, Uv uc, int texture);
    void addQuad(int a, int b, int c, int d, Uv ua, Uv ub, Uv uc, Uv ud, int texture); // a-b-c-d around the rim
    void setBoneWeights(const std::vector<float>& perVertex); // the weight map read by the skinning

    int vertexCount() const { return int(vertices.size()); }
    int triangleCount() const { return int(triangles.size()); }
    const Vec3& vertex(int i) const { return vertices[i]; }
    bool write(const std::string& path) const; // false when the file cannot be written

private:
    struct Triangle {
        int corner[3];
        Uv uv[3];
        int texture; // index into the texture table, -1 for none
    };
    struct Texture {
        std::string path;
        int size;        // width and height in texels
        unsigned colour; // 0x00RRGGBB, the texture's average, kept as the polygon colour
    };

    std::vector<Vec3> vertices;
    std::vector<Triangle> triangles;
    std::vector<Texture> textures;
    std::vector<float> weights; // empty: the mesh is not deformed by bones
};

inline int Mesh::addTexture(const std::string& path, int size, unsigned colour) {
    for (size_t i = 0; i < textures.size(); i++)
        if (textures[i].path == path)
            return int(i);
    textures.push_back({path, size, colour});
    return int(textures.size()) - 1;
}

inline int Mesh::addVertex(const Vec3& p) {
    vertices.push_back(p);
    return int(vertices.size()) - 1;
}

inline void Mesh::addTriangle(int a, int b, int c, Uv ua, Uv ub, Uv uc, int texture) {
    triangles.push_back({{a, b, c}, {ua, ub, uc}, texture});
}

inline void Mesh::addQuad(int a, int b, int c, int d, Uv ua, Uv ub, Uv uc, Uv ud, int texture) {
    addTriangle(a, b, c, ua, ub, uc, texture);
    addTriangle(a, c, d, ua, uc, ud, texture);
}

inline void Mesh::setBoneWeights(const std::vector<float>& perVertex) {
    weights = perVertex;
}

inline bool Mesh::write(const std::string& path) const {
    std::string out;
    out.reserve(triangles.size() * 160 + vertices.size() * 48);
    auto num = [](double v) { return formatNumber(v, 4); };

    out += "VertexList NumberOfPolygons: " + std::to_string(triangles.size()) +
           " NumberOfVertices: " + std::to_string(vertices.size()) + "\n";
    for (const Triangle& t : triangles)
        out += "Points Point1: " + std::to_string(t.corner[0]) + " Point2: " + std::to_string(t.corner[1]) +
               " Point3: " + std::to_string(t.corner[2]) + "\n";
    for (const Vec3& p : vertices)
        out += "Vertex X: " + num(p.x) + " Y: " + num(p.y) + " Z: " + num(p.z) + "\n";

    out += "TextureSize " + std::to_string(textures.size()) + "\n";
    for (const Texture& t : textures)
        out += "TextureName " + t.path + "\n";

    for (const Triangle& t : triangles) {
        // The mappers turn a coordinate into a texel index without wrapping, so 1.0 would address the texel
        // after the last one: every coordinate is pulled in by half a texel from both edges.
        int size = t.texture >= 0 ? textures[t.texture].size : 256;
        float margin = 0.5f / float(size);
        auto inset = [&](float c) {
            float clamped = c < 0 ? 0 : (c > 1 ? 1 : c);
            return margin + clamped * (1.0f - 2.0f * margin);
        };
        unsigned colour = t.texture >= 0 ? textures[t.texture].colour : 0;
        out += "Polygon";
        for (int k = 0; k < 3; k++) {
            out += " U" + std::to_string(k + 1) + ": " + num(inset(t.uv[k].u));
            out += " V" + std::to_string(k + 1) + ": " + num(inset(t.uv[k].v));
        }
        out += " Colour: " + std::to_string(colour) + " Texture: " + std::to_string(t.texture) + "\n";
    }

    if (!weights.empty()) {
        out += "BoneSize " + std::to_string(weights.size()) + "\n";
        for (size_t i = 0; i < weights.size(); i++)
            out += std::to_string(i) + " : " + num(weights[i]) + "\n";
    }

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}
