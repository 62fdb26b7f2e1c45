// A model on its way into the player's render mesh.
#include "import/ImportedMesh.h"

#include <cmath>
#include <utility>

int ImportedMesh::addVertex(float px, float py, float pz) {
    x.push_back(px);
    y.push_back(py);
    z.push_back(pz);
    // x, y and z always grow together, so the new vertex's index is the last index of x.
    return static_cast<int>(x.size()) - 1;
}

bool ImportedMesh::addTriangle(const Triangle& triangle) {
    // The corners are not range-checked here; they must already name existing vertices.
    const int a = triangle.corner[0], b = triangle.corner[1], c = triangle.corner[2];
    if (a == b || b == c || a == c) {
        dropped.degenerate++;
        return false;
    }
    // area from the cross product of two edges; relative to the edge lengths, so
    // that tiny but well-shaped triangles of small models survive
    const double e1[3] = {double(x[b]) - x[a], double(y[b]) - y[a], double(z[b]) - z[a]};
    const double e2[3] = {double(x[c]) - x[a], double(y[c]) - y[a], double(z[c]) - z[a]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double cross = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double lengths = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]) *
                           std::sqrt(e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]);
    // |e1×e2| = |e1||e2|·sin θ, so the test is sin θ > 1e-7 whatever the size. For example,
    // e1=(1,0,0) and e2=(2,1e-8,0) give cross 1e-8 against 2e-7, so the triangle is dropped. The
    // negated form also drops NaN.
    if (!(cross > lengths * 1e-7)) {
        dropped.degenerate++;
        return false;
    }
    triangles.push_back(triangle);
    return true;
}

int ImportedMesh::vertexCount() const {
    return static_cast<int>(x.size());
}

int ImportedMesh::triangleCount() const {
    return static_cast<int>(triangles.size());
}

bool ImportedMesh::bounds(float low[3], float high[3]) const {
    if (x.empty())
        return false;
    // The first vertex seeds both corners, so an untouched value is never compared.
    low[0] = high[0] = x[0];
    low[1] = high[1] = y[0];
    low[2] = high[2] = z[0];
    for (size_t i = 1; i < x.size(); i++) {
        const float p[3] = {x[i], y[i], z[i]};
        for (int k = 0; k < 3; k++) {
            if (p[k] < low[k])
                low[k] = p[k];
            if (p[k] > high[k])
                high[k] = p[k];
        }
    }
    return true;
}

void ImportedMesh::scale(float factor) {
    for (size_t i = 0; i < x.size(); i++) {
        x[i] *= factor;
        y[i] *= factor;
        z[i] *= factor;
    }
}

void ImportedMesh::center() {
    float low[3], high[3];
    if (!bounds(low, high))
        return;
    // This is the middle of the bounding box, not the mean of the vertices.
    const float mid[3] = {(low[0] + high[0]) * 0.5f, (low[1] + high[1]) * 0.5f, (low[2] + high[2]) * 0.5f};
    for (size_t i = 0; i < x.size(); i++) {
        x[i] -= mid[0];
        y[i] -= mid[1];
        z[i] -= mid[2];
    }
}

// Mirroring one axis turns every triangle's corner order around; swapping two
// corners keeps each face's front where the model had it.
void ImportedMesh::mirrorZ() {
    for (float& value : z)
        value = -value;
    for (Triangle& t : triangles) {
        std::swap(t.corner[1], t.corner[2]);
        // The texture coordinates swap with their corners, so each one stays with its vertex.
        std::swap(t.u[1], t.u[2]);
        std::swap(t.v[1], t.v[2]);
    }
}

long long ImportedMesh::droppedTotal() const {
    // This is the sum of the six Dropped counts; subdivision counts are not part of it.
    return dropped.points + dropped.lines + dropped.empty + dropped.degenerate + dropped.otherKinds +
           dropped.badIndices;
}
