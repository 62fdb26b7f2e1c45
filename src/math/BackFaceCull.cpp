/*
 * Fills the cull record's fields straight from its arguments, nothing computed or checked.
 */
#include "math/BackFaceCull.h"

// The viewer starts at the origin, and the counts are not checked against the arrays' lengths.
BackFaceCull::BackFaceCull(int polygonCount, int vertexCount,
                           float* vertexX, float* vertexY, float* vertexZ,
                           float* normalX, float* normalY, float* normalZ,
                           int* vertex1, int* vertex2, int* vertex3,
                           int* vertexUse, int* polygonVisible)
    : viewerX(0.0f), viewerY(0.0f), viewerZ(0.0f),
      vertexX(vertexX), vertexY(vertexY), vertexZ(vertexZ),
      normalX(normalX), normalY(normalY), normalZ(normalZ),
      vertex1(vertex1), vertex2(vertex2), vertex3(vertex3),
      vertexUse(vertexUse), polygonVisible(polygonVisible),
      vertexCount(vertexCount), polygonCount(polygonCount)
{
}
