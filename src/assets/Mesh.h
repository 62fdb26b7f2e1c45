#pragma once

#include "core/DataFolder.h"
#include "core/String.h"

#include <vector>

class FileLookup;
class FloatArrayList;
class IntArrayList;
class SGI;
class StringLinkedList;
template <class T> class ObjectLinkedList;

// Mesh: one mesh (positions, triangles, per-corner texture coordinates,
// per-polygon texture, optional bone weights) with the view-space and
// bone-deformed copies of its vertices that the per-frame code fills. Read from
// converted cache files beside the object file named by the scene; for
// data/object/ship.lwo:
//   data/object/vertex/ship.vertex     text collision mesh (preferred when present)
//   data/object/vertbin/ship.vertbin   binary render cache (written on first load)
//   data/object/vertexe/ship.vertexe   text render mesh
// Only render meshes (format 2) are drawn. Polygon texture numbers are stored as
// positions in the shared texture registry, so every mesh indexes one list.
//
// Polygons whose corner indices lie outside the vertex range are kept as read;
// isPolygonValid tells them apart, and the drawing code skips them.
class Mesh {
public:
    // format codes
    enum Format {
        FORMAT_UNLOADED = -1, // before load
        FORMAT_NONE = 0,      // no file found
        FORMAT_COLLISION = 1, // .vertex: positions and triangles only
        FORMAT_RENDER = 2     // .vertexe or .vertbin: drawable
    };

    // One coordinate array per axis, all of one length.
    struct Vertices {
        std::vector<float> x, y, z;
        int count() const { return static_cast<int>(x.size()); }
        void assign(int count); // count zeros per axis
    };

    // Per triangle: the corner vertex indices as read; for render meshes also
    // the texture's registry position (-1 none) and the corners' texture
    // coordinates, as stored in the file.
    struct Triangles {
        std::vector<int> corner1, corner2, corner3;
        std::vector<int> texture;
        std::vector<float> u1, v1, u2, v2, u3, v3;
        int count() const { return static_cast<int>(corner1.size()); }
    };

    // textures: the shared registry that polygon texture numbers index (its
    // "NULL" entry included); borrowed, and only ever appended to. data: the
    // folder the mesh's texture names are read against, and the only one its
    // caches (and its textures') are written in. files (borrowed) finds the
    // mesh's and its textures' files and writes their caches.
    Mesh(ObjectLinkedList<SGI>* textures, const DataFolder& data, FileLookup* files);

    void load(const String& name); // derive paths, read .vertex, else .vertbin, else .vertexe
    // Single sources (the inspect tool reads one file): true when the mesh was read.
    bool readCollisionMesh(const String& path); // a .vertex
    bool readRenderMesh(const String& path);    // a .vertexe; writes its .vertbin
    bool readBinList(const String& path);       // a .vertbin; only a complete one
    void setCacheWriting(bool enabled);         // false: no .vertbin, no texture cache written
    // A mesh made in memory instead of read (tests): format FORMAT_RENDER or
    // FORMAT_COLLISION, with the per-frame arrays a load of that kind makes.
    void setGeometry(Format kind, Vertices vertices, Triangles triangles);
    void setBoneWeights(std::vector<float> weights); // a weight map, one weight per vertex

    // per frame: view-space vertices = object-space (or bone-deformed) vertices * m
    void calculateRotation(const float m[4][4]);
    void calculateRotationBones(const float m[4][4]);

    Format getFormat() const;
    const String& getFileName() const;    // the name given to load
    const String& getBaseName() const;    // the object's file name without folder and extension
    const String& getVertexPath() const;  // dir/vertex/base.vertex
    const String& getVertexePath() const; // dir/vertexe/base.vertexe
    const String& getVertbinPath() const; // dir/vertbin/base.vertbin
    ObjectLinkedList<SGI>* getTextures() const;

    int getVertexCount() const;             // V; 0 before loading
    int getPolygonCount() const;            // P; 0 before loading
    bool isPolygonValid(int polygon) const; // all three corners index existing vertices
    int getTextureNameCount() const;        // T of the mesh's own texture table
    String getTextureName(int n) const;     // n-th name of that table; "0" outside it

    const Vertices& getVertices() const;              // object space, V each
    const Triangles& getTriangles() const;            // P each (texture and coordinates empty for a collision mesh)
    const Vertices& getRotated() const;               // view space after the last transform; render meshes, V each
    Vertices& boneVertices();                         // bone-deformed object space, written by skinning; render meshes
    bool hasBoneWeights() const;                      // the file had a weight map
    const std::vector<float>& getBoneWeights() const; // at least V weights when present

    // Bones that took this mesh as theirs count themselves here; their kept
    // chains are checked against the count (never reset, not even by a load).
    int addPreparedBone(); // the new count
    int getPreparedBones() const;

private:
    void readVertexList();                // the sources in their order
    void clear();                         // everything a load creates
    void derivePaths(const String& name); // baseName and the three cache paths
    void allocateGeometry(int vertexCount, int polygonCount);
    void allocateSurfaces(int polygonCount);        // texture numbers and coordinates
    void finishRenderMesh();                        // format 2, the per-frame arrays
    void registerTextureNames();                    // each table name into the registry once
    std::vector<int> textureTablePositions() const; // registry position per table number, then of "0"
    void setBoneWeights(int count, const int* indices, const float* weights); // as a file lists them
    bool loadFromSequences(const IntArrayList& ints, const FloatArrayList& floats, const StringLinkedList& texts);
    void writeCache(const std::vector<int>& colours, const std::vector<int>& textureNumbers,
                    const std::vector<int>& weightIndices, const std::vector<float>& weightValues);

    ObjectLinkedList<SGI>* textures; // shared registry, borrowed
    String fileName;                 // the name given to load
    String baseName;
    String vertexPath; // dir/vertex/base.vertex
    String vertexePath;
    String vertbinPath;
    Format format = FORMAT_UNLOADED;
    bool writeCaches = true;
    DataFolder data;
    FileLookup* files; // borrowed

    Vertices vertices;
    Triangles triangles;
    std::vector<String> textureNames; // the mesh's own texture table, in file order
    bool boneWeightsRead = false;
    std::vector<float> boneWeights;
    Vertices rotated;
    Vertices bones;
    int preparedBones = 0;
};
