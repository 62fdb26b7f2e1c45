#pragma once

#include "render/ClipTriangle.h"

class ScreenTriangle;

// Clipping3d: clips one camera-space mesh triangle against the view volume (near and far depth, four side
// planes through the eye at |x/z| = 0.5 and |y/z| = 0.5), splitting it where a plane cuts it, and projects
// each piece to the screen with its texture coordinates scaled to texels.
class Clipping3d {
public:
    // Side planes, in the order they are used.
    enum Plane { PlaneLeft = 0, PlaneRight = 1, PlaneBottom = 2, PlaneTop = 3 };

    // Every pass splits each slot it visits at most once and only the near pass is limited to slot 0,
    // so one polygon ends with at most 2 (near) x 2 (far) x 2 x 2 x 2 x 2 (sides) = 64 triangles.
    // With 64 slots no split can run out, and slot indices stay below 64.
    enum { SlotCapacity = 64 };

    // The camera-space mesh a polygon is clipped from: vertex positions, the vertex index of each polygon's
    // corners and the texture coordinates 0 ... 1 of each polygon's corners. Borrowed for one call.
    struct Mesh {
        const float* vertexX;
        const float* vertexY;
        const float* vertexZ;
        const int* corner1;
        const int* corner2;
        const int* corner3;
        const float* texU1;
        const float* texV1;
        const float* texU2;
        const float* texV2;
        const float* texU3;
        const float* texV3;
    };

    Clipping3d(); // all slots empty, usedCount 16
    ~Clipping3d();

    void init(int width, int height, float nearZ, float farZ); // screen size and clip depths, once per frame
    void calcPlane(int width, int height); // sin and cos of the side-plane angles (atan 2 for any nonzero size)

    void clipPolygonAgainst6Planes(const Mesh& mesh,
                                   int polygon); // clips polygon `polygon` of mesh into slots 0 ... usedCount - 1
    // Projects slot `slot` into out (texture coordinates times textureWidth, textureHeight). False, with the depth and
    // texture fields of out unwritten, when the slot is unused or the triangle is not wholly on the screen.
    bool getClippedData(ScreenTriangle* out, float textureWidth, float textureHeight, int slot, int polygon);

    // Helpers of the clip; slot arguments are indices into `slots`.
    void clearSetClipped(ClipTriangle* slots); // clipped = 0 on every slot
    void removePolygon(int slot);              // marks the slot unused
    bool removePolygonXY(int slot);            // true (and slot removed) when wholly outside one side plane by > 0.1
    bool removePolygon2d(ScreenTriangle* triangle, int polygon); // true when a corner rounds outside 0 ... screen size
    void clipZ(ClipTriangle* slots, float zc, int slot,
               int mode); // depth clip; mode 0 near (z < zc out), 1 far (z > zc out)
    void calcClipZ(ClipTriangle* slots, float zc, int slot, int moved, int toward,
                   float t);                                                        // moves a corner to depth zc
    static void interpolateCorner(ClipTriangle& s, int moved, int toward, float t); // all five channels, by t
    static void copyCorner(ClipTriangle& d, int destinationCorner, const ClipTriangle& s, int sourceCorner);
    int newPolygonClipZ(ClipTriangle* slots, int slot); // first unused slot, a copy of `slot`; -1 when none is left
    void clipXY(int slot);                              // clips against the side plane in planeA ... planeD
    int newPolygonClipXY(int slot);                     // as newPolygonClipZ

    float sinW, cosW;                     // horizontal side-plane angle
    float sinH, cosH;                     // vertical side-plane angle
    float planeA, planeB, planeC, planeD; // plane in use: distance planeA x + planeB y + planeC z against planeD
    float screenWidth, screenHeight;      // screen size of the projection, pixels
    float halfWidth, halfHeight;          // screen size x 0.5
    int slotCount;                        // number of clip slots (SlotCapacity)
    ClipTriangle slots[SlotCapacity];     // clip slots; those in use always form a prefix
    int order[4];                         // corner classification of the current slot and plane
    float distances[3];                   // signed side-plane distances of the current slot's corners
    float nearZ, farZ;                    // clip depths
    int zIn, zOut1, zOut2;                // corners taken from `order` during a depth split
    int usedCount;                        // slots holding output triangles after the last clip

private:
    int classify(int slot, const bool* outside, bool singleIsOutside); // fills order; returns the single-class count
    bool isWhollyInside(int slot);                                     // all corners inside all six planes
    void setPlane(int plane);                                          // loads planeA ... planeD
    void planeDistances(int slot);                                     // fills distances for the plane in use
    int liveSlots;                                                     // slots 0 ... liveSlots - 1 may be in use
};
