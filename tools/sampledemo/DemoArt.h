// DemoArt: the textures and meshes of the sample demo, and where they go below the data folder.
// Meshes name their textures as data/texturer/NAME.rgb, which the player reads against its data folder.
#pragma once

#include "FontArt.h"
#include "Mesh.h"
#include "MeshShapes.h"
#include "SgiImage.h"
#include "TextureArt.h"

#include <map>
#include <string>
#include <vector>

class DemoArt {
public:
    // writes every texture and the font picture below dataDir; false (with a message) on a write failure
    bool writeTextures(const std::string& dataDir);
    // writes every render mesh into dataDir/object/vertexe; needs writeTextures first (for the colours)
    bool writeMeshes(const std::string& dataDir);

    static std::vector<std::string> textureBases(); // base names of the texture files, e.g. "plasma"
    static std::vector<std::string> meshNames();    // base names of the mesh files, e.g. "knot"
    int triangleTotal() const { return triangles; }

private:
    struct TextureInfo {
        int size;
        unsigned colour; // average colour, kept as the polygon colour
    };

    int texture(Mesh& m, const std::string& base); // adds the texture to the mesh's table
    bool save(const std::string& dataDir, const std::string& name, const Mesh& m);

    std::map<std::string, TextureInfo> textureInfo;
    int triangles = 0;
};

inline std::vector<std::string> DemoArt::textureBases() {
    return {"neongrid", "plasma", "knotbands", "goldtile",  "bluetile",      "starfield",   "rock", "gasbands",
            "ice",      "moon",   "halo",      "halo_ALFA", "columnstripes", "marblefloor", "stone"};
}

inline std::vector<std::string> DemoArt::meshNames() {
    return {"gridfloor", "knot",      "goldcube",   "skydome",     "sun",      "halo",        "rockplanet", "gasgiant",
            "moon",      "iceplanet", "planetring", "marblefloor", "pedestal", "twistcolumn", "crystal"};
}

inline bool DemoArt::writeTextures(const std::string& dataDir) {
    struct Picture {
        const char* base;
        SgiImage image;
    };
    SgiImage haloImage = TextureArt::halo(128);
    std::vector<Picture> pictures = {
        {"neongrid", TextureArt::neonGrid(256)},
        {"plasma", TextureArt::plasma(256)},
        {"knotbands", TextureArt::knotBands(256)},
        {"goldtile", TextureArt::bevelTile(128, Vec3(0.75f, 0.55f, 0.15f), Vec3(1.0f, 0.8f, 0.3f))},
        {"bluetile", TextureArt::bevelTile(128, Vec3(0.1f, 0.3f, 0.7f), Vec3(0.4f, 0.85f, 1.0f))},
        {"starfield", TextureArt::starfield(256)},
        {"rock", TextureArt::rock(128)},
        {"gasbands", TextureArt::gasBands(128)},
        {"ice", TextureArt::ice(128)},
        {"moon", TextureArt::moon(128)},
        // the same picture twice: under the "_ALFA" name the player shows its alpha plane (in red and blue,
        // with green from the green plane) instead of its colours: pale bands for the planet's ring
        {"halo", haloImage},
        {"halo_ALFA", haloImage},
        {"columnstripes", TextureArt::columnStripes(256)},
        {"marblefloor", TextureArt::marbleFloor(256)},
        {"stone", TextureArt::stone(128)},
    };
    for (const Picture& p : pictures) {
        std::string path = dataDir + "/texturer/" + p.base + ".rgb";
        if (!p.image.write(path, p.base)) {
            std::fprintf(stderr, "make-sampledemo: cannot write %s\n", path.c_str());
            return false;
        }
        textureInfo[p.base] = {p.image.width(), p.image.meanColour()};
    }
    std::string fontPath = dataDir + "/backGroundPictures/tahoma3.rgb";
    if (!FontArt::font().write(fontPath, "tahoma3")) {
        std::fprintf(stderr, "make-sampledemo: cannot write %s\n", fontPath.c_str());
        return false;
    }
    return true;
}

inline int DemoArt::texture(Mesh& m, const std::string& base) {
    const TextureInfo& info = textureInfo.at(base);
    return m.addTexture("data/texturer/" + base + ".rgb", info.size, info.colour);
}

inline bool DemoArt::save(const std::string& dataDir, const std::string& name, const Mesh& m) {
    std::string path = dataDir + "/object/vertexe/" + name + ".vertexe";
    if (!m.write(path)) {
        std::fprintf(stderr, "make-sampledemo: cannot write %s\n", path.c_str());
        return false;
    }
    triangles += m.triangleCount();
    return true;
}

inline bool DemoArt::writeMeshes(const std::string& dataDir) {
    std::map<std::string, Mesh> meshes;
    Mesh* m;

    // intro: a neon floor, the knot, gold cubes
    m = &meshes["gridfloor"];
    MeshShapes::tiledFloor(*m, 20, 20, 2.0f, 0.0f, texture(*m, "neongrid"));
    m = &meshes["knot"];
    MeshShapes::torusKnot(*m, 2, 3, 2.4f, 0.42f, 160, 8, 5, texture(*m, "knotbands"));
    m = &meshes["goldcube"];
    MeshShapes::box(*m, Vec3(0, 0, 0), Vec3(0.45f, 0.45f, 0.45f), texture(*m, "goldtile"));

    // orrery: a sky sphere, the sun in its halo, planets, a moon and a ring
    m = &meshes["skydome"];
    MeshShapes::sphere(*m, Vec3(0, 0, 0), 24.0f, 24, 12, texture(*m, "starfield"));
    m = &meshes["sun"];
    MeshShapes::sphere(*m, Vec3(0, 0, 0), 1.6f, 20, 12, texture(*m, "plasma"));
    m = &meshes["halo"];
    MeshShapes::sphere(*m, Vec3(0, 0, 0), 2.3f, 20, 12, texture(*m, "halo"));
    m = &meshes["rockplanet"];
    MeshShapes::sphere(*m, Vec3(0, 0, 0), 0.7f, 16, 10, texture(*m, "rock"));
    m = &meshes["gasgiant"];
    MeshShapes::sphere(*m, Vec3(0, 0, 0), 1.1f, 20, 12, texture(*m, "gasbands"));
    m = &meshes["moon"];
    MeshShapes::sphere(*m, Vec3(0, 0, 0), 0.3f, 12, 8, texture(*m, "moon"));
    m = &meshes["iceplanet"];
    MeshShapes::sphere(*m, Vec3(0, 0, 0), 0.8f, 16, 10, texture(*m, "ice"));
    m = &meshes["planetring"];
    MeshShapes::torus(*m, 1.6f, 0.35f, 40, 6, 4, texture(*m, "halo_ALFA"), 0.12f);

    // column: a marble floor, a stone pedestal, the twisting column and a crystal lattice
    m = &meshes["marblefloor"];
    MeshShapes::tiledFloor(*m, 12, 12, 2.0f, 0.0f, texture(*m, "marblefloor"));
    m = &meshes["pedestal"];
    MeshShapes::prism(*m, MeshShapes::circleSection(24, 1.4f), 0.6f, 1, texture(*m, "stone"));
    m = &meshes["twistcolumn"];
    MeshShapes::prism(*m, MeshShapes::starSection(8, 0.75f, 0.5f), 6.0f, 48, texture(*m, "columnstripes"));
    // every vertex takes part in the skinning
    m->setBoneWeights(std::vector<float>(size_t(m->vertexCount()), 1.0f));
    m = &meshes["crystal"];
    MeshShapes::lattice(*m, 4, 0.9f, 0.28f, texture(*m, "bluetile"));

    for (auto& entry : meshes)
        if (!save(dataDir, entry.first, entry.second))
            return false;
    return true;
}
