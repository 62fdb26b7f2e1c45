#ifndef DEMOPLAY_MATH_BACKFACECULL_H
#define DEMOPLAY_MATH_BACKFACECULL_H

// BackFaceCull: a record over one mesh's arrays (borrowed, never freed here) for a
// viewer-facing test of its polygons. The player builds it but never evaluates it.
class BackFaceCull {
public:
    BackFaceCull(int polygonCount, int vertexCount,
                 float* vertexX, float* vertexY, float* vertexZ,
                 float* normalX, float* normalY, float* normalZ,
                 int* vertex1, int* vertex2, int* vertex3,
                 int* vertexUse, int* polygonVisible);                           // only stores the pointers

    float viewerX, viewerY, viewerZ;                                             // viewer position; unset until used
    float* vertexX;                                                              // vertexCount values each
    float* vertexY;
    float* vertexZ;
    float* normalX;                                                              // polygonCount values each
    float* normalY;
    float* normalZ;
    int* vertex1;                                                                // corner vertex indices per polygon
    int* vertex2;
    int* vertex3;
    int* vertexUse;                                                              // per vertex: visible polygons using it
    int* polygonVisible;                                                         // per polygon: 1 visible, 0 not
    int vertexCount;
    int polygonCount;
};

#endif
