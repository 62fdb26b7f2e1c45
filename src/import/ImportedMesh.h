#pragma once

#include <string>
#include <vector>

// ImportedMesh: a model read from a modelling program's file, on its way into
// the player's render mesh: positions, triangles with per-corner texture
// coordinates and a surface each, the surfaces' colours and pictures, and the
// counts of what the reader dropped. Coordinates follow the scene convention
// (left-handed, y up); texture V is 0 at the picture's top row.
class ImportedMesh {
public:
    struct Surface {
        std::string name;                            // as the file names it
        float red = 0.8f, green = 0.8f, blue = 0.8f; // base colour, 0..1
        std::string picture;                         // image file as the model names it; "" none
        std::vector<unsigned char> embeddedPicture;  // encoded image held in the model file itself
    };
    struct Triangle {
        int corner[3];    // vertex indices
        float u[3], v[3]; // texture coordinates of the corners
        int surface;      // index into surfaces
    };
    // What the readers left out, reported to the author.
    struct Dropped {
        long long points = 0;     // one-corner polygons
        long long lines = 0;      // two-corner polygons
        long long empty = 0;      // polygons without corners
        long long degenerate = 0; // triangles without area or with a repeated corner
        long long otherKinds = 0; // curves, metaballs, bones
        long long badIndices = 0; // polygons naming points that do not exist
    };

    // Subdivision patches and what they became.
    struct Subdivided {
        long long patches = 0;   // patch polygons read
        long long triangles = 0; // triangles made from them
        int level = 0;           // Catmull-Clark levels applied
    };

    int addVertex(float x, float y, float z); // its index
    // Adds the triangle unless it has a repeated corner or no area (then counted as degenerate).
    bool addTriangle(const Triangle& triangle);
    int vertexCount() const;
    int triangleCount() const;
    bool bounds(float low[3], float high[3]) const; // false without vertices
    void scale(float factor);                       // every position
    void center();                                  // bounding box centre to the origin
    void mirrorZ();                                 // right-handed to left-handed; keeps the front
    long long droppedTotal() const;

    std::vector<float> x, y, z;
    std::vector<Triangle> triangles;
    std::vector<Surface> surfaces;
    Dropped dropped;
    Subdivided subdivided;
};
