// Polygons with holes, as LightWave stores them: one outline that walks a
// bridge edge to each hole, round it the other way and back. Their triangles
// must cover the area between the rings, worked out by hand, and nothing more.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ImportFixtures.h"
#include "import/ImportedMesh.h"
#include "import/LightWaveObjectReader.h"
#include "import/PolygonTriangulator.h"

using namespace importfixtures;

namespace {

const double kPi = 3.14159265358979323846;

struct Outline {
    std::vector<float> x, y;
    void add(double px, double py) {
        x.push_back(static_cast<float>(px));
        y.push_back(static_cast<float>(py));
    }
};

// 32-gons of radius 1 and 0.5 about the origin, joined by a bridge along +x:
// 32 + 32 corners and the two ends of the bridge visited twice, 66 in all.
// Area: 32/2 * (1 - 0.25) * sin(2 pi / 32) = 12 sin(pi / 16).
Outline ring() {
    Outline ring;
    for (int k = 0; k <= 32; k++)
        ring.add(std::cos(2.0 * kPi * (k % 32) / 32.0), std::sin(2.0 * kPi * (k % 32) / 32.0));
    for (int k = 32; k >= 0; k--)
        ring.add(0.5 * std::cos(2.0 * kPi * (k % 32) / 32.0), 0.5 * std::sin(2.0 * kPi * (k % 32) / 32.0));
    return ring;
}

// A letter P: a stem of 1 x 2 under a bowl of 3 x 3 (area 11) with a 1 x 1
// counter (area 1); the bridge runs up from the stem's top right corner.
Outline letterP() {
    Outline p;
    const float corners[][2] = {{0, 0}, {1, 0}, {1, 2}, {1, 3}, {1, 4}, {2, 4}, {2, 3},
                                {1, 3}, {1, 2}, {3, 2}, {3, 5}, {0, 5}};
    for (const auto& c : corners)
        p.add(c[0], c[1]);
    return p;
}

// A 6 x 3 plate (area 18) with two 1 x 1 holes, bridged from two corners.
Outline twoHoles() {
    Outline plate;
    const float corners[][2] = {{0, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}, {0, 0}, {6, 0},
                                {5, 1}, {4, 1}, {4, 2}, {5, 2}, {5, 1}, {6, 0}, {6, 3}, {0, 3}};
    for (const auto& c : corners)
        plate.add(c[0], c[1]);
    return plate;
}

// An 8 x 4 plate (area 32) with two 1 x 2 holes, bridged from its two top
// corners: the bridges slant, and each hole is entered at a corner.
Outline twoHolesChained() {
    Outline plate;
    const float corners[][2] = {{0, 0}, {8, 0}, {8, 4}, {6, 3}, {7, 3}, {7, 1}, {6, 1}, {6, 3}, {8, 4},
                                {0, 4}, {2, 3}, {3, 3}, {3, 1}, {2, 1}, {2, 3}, {0, 4}};
    for (const auto& c : corners)
        plate.add(c[0], c[1]);
    return plate;
}

struct HoleCase {
    const char* what;
    Outline outline;
    double area;
};

std::vector<HoleCase> holeCases() {
    return {
        {"ring of 66 corners", ring(), 12.0 * std::sin(kPi / 16.0)},
        {"letter P", letterP(), 10.0},
        {"plate with two holes", twoHoles(), 16.0},
        {"holes bridged from the outline's far corners", twoHolesChained(), 32.0 - 2.0 * 2.0},
    };
}

double triangleArea(double ax, double ay, double az, double bx, double by, double bz, double cx, double cy,
                    double cz) {
    const double e1[3] = {bx - ax, by - ay, bz - az}, e2[3] = {cx - ax, cy - ay, cz - az};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2.0;
}

double meshArea(const ImportedMesh& mesh) {
    double area = 0.0;
    for (const ImportedMesh::Triangle& t : mesh.triangles) {
        const size_t a = static_cast<size_t>(t.corner[0]), b = static_cast<size_t>(t.corner[1]),
                     c = static_cast<size_t>(t.corner[2]);
        area += triangleArea(mesh.x[a], mesh.y[a], mesh.z[a], mesh.x[b], mesh.y[b], mesh.z[b], mesh.x[c], mesh.y[c],
                             mesh.z[c]);
    }
    return area;
}

// The outline's points once each, in order of first visit, and the polygon's
// corners as indices into them, as a modeller writes them.
void pointsAndCorners(const Outline& outline, std::vector<int>& corners, std::vector<float>& px,
                      std::vector<float>& py) {
    for (size_t i = 0; i < outline.x.size(); i++) {
        int found = -1;
        for (size_t p = 0; p < px.size() && found < 0; p++)
            if (px[p] == outline.x[i] && py[p] == outline.y[i])
                found = static_cast<int>(p);
        if (found < 0) {
            found = static_cast<int>(px.size());
            px.push_back(outline.x[i]);
            py.push_back(outline.y[i]);
        }
        corners.push_back(found);
    }
}

// The outline as one polygon in the plane x = 1 (its x and y become z and y),
// in an LWOB or LWO2 file.
std::string objectWithOutline(const Outline& outline, bool lwob) {
    std::vector<int> corners;
    std::vector<float> px, py;
    pointsAndCorners(outline, corners, px, py);
    Bytes points;
    for (size_t p = 0; p < px.size(); p++)
        points.f4(1.0f).f4(py[p]).f4(px[p]);
    Bytes polygon;
    polygon.u2(static_cast<unsigned>(corners.size()));
    for (int corner : corners)
        polygon.u2(static_cast<unsigned>(corner));
    Bytes chunks;
    if (lwob) {
        polygon.u2(1);
        chunks.chunk("SRFS", Bytes().s0("Plate")).chunk("PNTS", points).chunk("POLS", polygon);
        return form("LWOB", chunks);
    }
    chunks.chunk("TAGS", Bytes().s0("Plate"))
        .chunk("LAYR", Bytes().u2(0).u2(0).f4(0).f4(0).f4(0).s0("layer"))
        .chunk("PNTS", points)
        .chunk("POLS", Bytes().id("FACE").raw(polygon.data))
        .chunk("PTAG", Bytes().id("SURF").u2(0).u2(0));
    return form("LWO2", chunks);
}

} // namespace

TEST(PolygonTriangulator, holesStayOpenInEitherTurn) {
    for (const HoleCase& c : holeCases())
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reversed ? ", reversed" : ""));
            Outline outline = c.outline;
            if (reversed) {
                std::reverse(outline.x.begin(), outline.x.end());
                std::reverse(outline.y.begin(), outline.y.end());
            }
            std::vector<float> z(outline.x.size(), 0.0f);
            std::vector<int> triangles;
            PolygonTriangulator triangulator;
            triangulator.triangulate(outline.x, outline.y, z, triangles);
            double area = 0.0;
            for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
                const size_t a = static_cast<size_t>(triangles[t]), b = static_cast<size_t>(triangles[t + 1]),
                             d = static_cast<size_t>(triangles[t + 2]);
                // signed: a triangle turned against the polygon would cancel area
                const double twice = (double(outline.x[b]) - outline.x[a]) * (double(outline.y[d]) - outline.y[a]) -
                                     (double(outline.y[b]) - outline.y[a]) * (double(outline.x[d]) - outline.x[a]);
                EXPECT_GT(reversed ? -twice : twice, 0.0) << "triangle " << t / 3;
                area += std::fabs(twice) / 2.0;
            }
            EXPECT_NEAR(area, c.area, 1e-5);
        }
}

TEST(LightWaveObject, polygonsWithHolesKeepTheirAreaInLwobAndLwo2) {
    for (const HoleCase& c : holeCases())
        for (bool lwob : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (lwob ? ", LWOB" : ", LWO2"));
            const std::string file = objectWithOutline(c.outline, lwob);
            LightWaveObjectReader reader;
            ImportedMesh mesh;
            ASSERT_TRUE(reader.read(reinterpret_cast<const unsigned char*>(file.data()), file.size(), 0, mesh))
                << reader.error;
            EXPECT_NEAR(meshArea(mesh), c.area, 1e-5);
            EXPECT_EQ(mesh.dropped.degenerate, 0);
        }
}
