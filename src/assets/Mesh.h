#ifndef DEMOPLAY_ASSETS_MESH_H
#define DEMOPLAY_ASSETS_MESH_H

#include "core/DataFolder.h"
#include "core/String.h"

#include <vector>

class Binary;
class FloatArrayList;
class IntArrayList;
class SGI;
class StringInput;
class StringLinkedList;
template <class T> class ObjectLinkedList;

// Mesh: one mesh (positions, triangles, per-corner texture coordinates,
// per-polygon texture and colour, optional bone weights) with the working
// arrays the per-frame code fills. Read from converted cache files beside the
// object file named by the scene; for data/object/ship.lwo:
//   data/object/vertex/ship.vertex     text collision mesh (preferred when present)
//   data/object/vertbin/ship.vertbin   binary render cache (written on first load)
//   data/object/vertexe/ship.vertexe   text render mesh
// Only render meshes (format 2) are drawn. Polygon texture numbers are stored as
// positions in the shared texture registry, so every mesh indexes one list.
//
// Polygons whose corner indices lie outside the vertex range are kept as read
// but marked invalid (polygonValid 0): nothing here reads vertices through them,
// and the drawing code skips them.
class Mesh {
public:
    // format codes
    enum Format {
        FORMAT_UNLOADED = -1, // before load
        FORMAT_NONE = 0,      // no file found
        FORMAT_COLLISION = 1, // .vertex: positions and triangles only
        FORMAT_RENDER = 2     // .vertexe or .vertbin: drawable
    };

    // textures: the shared registry polygon texture numbers index (its "NULL" entry included);
    // surfaceImages: a second registry kept for the object parser; both borrowed. data: the
    // folder the mesh's texture names are read against and the only one caches are written in.
    Mesh(ObjectLinkedList<SGI>* textures, ObjectLinkedList<SGI>* surfaceImages, const DataFolder& data);
    ~Mesh(); // frees everything owned, never a texture

    void load(const String& name);             // derive paths, load; format tells what was found
    void readVertexList();                     // .vertex, else .vertbin, else .vertexe
    bool readBinList(const String& path);      // load a .vertbin; true only when complete
    bool readCollisionMesh(const String& path); // load a .vertex; true when the file was read
    bool readRenderMesh(const String& path);    // load a .vertexe, write its .vertbin; true when read
    void setCacheWriting(bool enabled);        // false: no .vertbin, no texture cache written

    // preparation (load time)
    void makeNormalsWithDistanceCollision(int polygonCount); // object-space plane of every polygon
    void makeNormals();                                      // unit vertex normals of every layer
    void prepareFrameArrays();                               // corner arrays, per-frame arrays; once
    // per frame
    void calculateRotation(float m[4][4]);                                              // rotated = vertex * m
    void calculateRotationBones(float m[4][4]);                                         // rotated = bone * m
    void calcCollisionRotation(float m[4][4], float sx, float sy, float sz);            // collision = vertex * scaled m
    void calcCollisionRotationWithNormals(float m[4][4], float sx, float sy, float sz); // plus transformed planes
    // release
    void reset();          // every pointer field null (frees nothing)
    void remove(int mode); // frees the loaded data (mode 0: all of it)

    int getVertexCount() const;             // V; 0 before loading
    int getPolygonCount() const;            // P; 0 before loading
    bool isPolygonValid(int polygon) const; // all three corners index existing vertices
    int getTextureNameCount() const;        // T of the mesh's own texture table
    String getTextureName(int n) const;     // n-th name of that table; "0" outside it

    int layerCount;                       // 1 once a render mesh is loaded
    ObjectLinkedList<SGI>* surfaceImages; // shared, object parser only
    ObjectLinkedList<SGI>* textures;      // shared texture registry

    FloatArrayList* vertexX; // object-space positions, V values
    FloatArrayList* vertexY;
    FloatArrayList* vertexZ;
    IntArrayList* polygonVertex1; // corner vertex indices, P values, as read
    IntArrayList* polygonVertex2;
    IntArrayList* polygonVertex3;
    IntArrayList* polygonTexture;                   // registry position per polygon, -1 none
    IntArrayList* polygonValid;                     // 1 when all corners are in 0 ... V-1
    ObjectLinkedList<IntArrayList>* polygonColours; // one array "0" of P colour numbers
    ObjectLinkedList<FloatArrayList>* layerU1;      // one array "texture" of P values each
    ObjectLinkedList<FloatArrayList>* layerV1;
    ObjectLinkedList<FloatArrayList>* layerU2;
    ObjectLinkedList<FloatArrayList>* layerV2;
    ObjectLinkedList<FloatArrayList>* layerU3;
    ObjectLinkedList<FloatArrayList>* layerV3;
    FloatArrayList* polygonNormalX; // unit plane normal per polygon
    FloatArrayList* polygonNormalY;
    FloatArrayList* polygonNormalZ;
    FloatArrayList* polygonDistance;                // plane: p . normal = distance
    ObjectLinkedList<FloatArrayList>* layerNormalX; // per layer, V unit vertex normals
    ObjectLinkedList<FloatArrayList>* layerNormalY;
    ObjectLinkedList<FloatArrayList>* layerNormalZ;
    ObjectLinkedList<FloatArrayList>* boneWeights; // one array "0", at least V weights; null if none
    int bonesPrepared = 0;                         // bones that took it as their mesh; their chains
                                                   // are kept against this count (never reset)
    StringLinkedList* textureNames;                // the mesh's own texture table, in file order

    String baseName;    // file name without folder and extension
    String fileName;    // the name given to load
    String binPath;     // dir/bin/base.bin (object parser only)
    String vertexPath;  // dir/vertex/base.vertex
    String vertexePath; // dir/vertexe/base.vertexe
    String vertbinPath; // dir/vertbin/base.vertbin
    int format;         // a Format code

    float rotationMatrix[4][4]; // last matrix used to transform vertices
    FloatArrayList* collisionX; // transformed collision vertices, V values
    FloatArrayList* collisionY;
    FloatArrayList* collisionZ;
    FloatArrayList* collisionNormalX; // transformed collision planes, P values
    FloatArrayList* collisionNormalY;
    FloatArrayList* collisionNormalZ;
    FloatArrayList* collisionDistance;
    FloatArrayList* rotatedX; // view-space vertices of the last transform
    FloatArrayList* rotatedY;
    FloatArrayList* rotatedZ;
    FloatArrayList* boneX; // bone-deformed positions, written by skinning
    FloatArrayList* boneY;
    FloatArrayList* boneZ;
    FloatArrayList* cornerU1; // first array of layerU1 ... layerV3, not owned
    FloatArrayList* cornerV1;
    FloatArrayList* cornerU2;
    FloatArrayList* cornerV2;
    FloatArrayList* cornerU3;
    FloatArrayList* cornerV3;
    bool writeCaches; // false: never write a cache file
    DataFolder data;  // the demo's data folder

private:
    void rotateInto(float m[4][4], FloatArrayList* sourceX, FloatArrayList* sourceY,
                    FloatArrayList* sourceZ);                 // rotated = source * m
    void derivePaths(const String& name);                     // baseName and the four cache paths
    void allocateGeometry(int vertexCount, int polygonCount); // positions and corner arrays, zero
    void allocateSurfaces(int polygonCount);                  // colour, texture and coordinate lists
    void allocateCollisionArrays(int vertexCount, int polygonCount);
    void finishRenderMesh();                        // planes, layer normals, culling, normals
    void markValidPolygons();                       // fills polygonValid
    void registerTextureNames();                    // each table name into the registry once
    std::vector<int> textureTablePositions() const; // registry position per table number, then of "0"
    void setBoneWeights(int count, const int* indices, const float* weights);
    bool loadFromSequences(const IntArrayList* ints, const FloatArrayList* floats, StringLinkedList* texts);
    void makePlanes(const FloatArrayList* x, const FloatArrayList* y, const FloatArrayList* z, FloatArrayList* nx,
                    FloatArrayList* ny, FloatArrayList* nz, FloatArrayList* d);
};

#endif
