// Tests of Normal: vertex normals as the average of their polygons', unused vertices left at zero.
#include "math/Normal.h"

#include "core/FloatArrayList.h"
#include "core/IntArrayList.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Normal, vertexNormalsAverageTheirPolygons) {
    // Triangle 0 (0, 1, 2) faces +z, triangle 1 (1, 2, 3) faces +x; vertex 4 is
    // unused; triangle 2 names vertex 9, which does not exist.
    IntArrayList i0(3), i1(3), i2(3);
    const int corners[3][3] = {{0, 1, 2}, {1, 2, 3}, {9, 3, -1}};
    for (int p = 0; p < 3; p++) {
        i0.setInt(corners[p][0], p);
        i1.setInt(corners[p][1], p);
        i2.setInt(corners[p][2], p);
    }
    FloatArrayList nx(3), ny(3), nz(3);
    nz.setFloat(1.0f, 0);
    nx.setFloat(1.0f, 1);
    ny.setFloat(1.0f, 2);
    FloatArrayList vx(5), vy(5), vz(5);
    vx.clearBuffer(5.0f); // outputs are cleared first
    Normal::makeVerticesNormals(&i0, &i1, &i2, &nx, &ny, &nz, &vx, &vy, &vz);

    const float h = 1.0f / std::sqrt(2.0f);
    // vertex 3: polygons 1 (+x) and 2 (+y)
    const float expected[5][3] = {{0, 0, 1}, {h, 0, h}, {h, 0, h}, {h, h, 0}, {0, 0, 0}};
    for (int v = 0; v < 5; v++) {
        SCOPED_TRACE(v);
        EXPECT_NEAR(expected[v][0], vx.getFloat(v), 1e-6f);
        EXPECT_NEAR(expected[v][1], vy.getFloat(v), 1e-6f);
        EXPECT_NEAR(expected[v][2], vz.getFloat(v), 1e-6f);
    }
}

TEST(Normal, unusedVertexKeepsZeroNormal) {
    // Two opposite normals cancel: the sum has length 0 and must not become 0/0.
    IntArrayList i0(2), i1(2), i2(2);
    i1.setInt(1, 0);
    i1.setInt(1, 1);
    i2.setInt(2, 0);
    i2.setInt(2, 1);
    FloatArrayList nx(2), ny(2), nz(2);
    nz.setFloat(1.0f, 0);
    nz.setFloat(-1.0f, 1);
    FloatArrayList vx(4), vy(4), vz(4);
    Normal::makeVerticesNormals(&i0, &i1, &i2, &nx, &ny, &nz, &vx, &vy, &vz);
    for (int v = 0; v < 4; v++) {
        EXPECT_EQ(0.0f, vx.getFloat(v));
        EXPECT_EQ(0.0f, vy.getFloat(v));
        EXPECT_EQ(0.0f, vz.getFloat(v));
    }
}
