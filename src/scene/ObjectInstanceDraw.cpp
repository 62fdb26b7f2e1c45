// Drawing of one instance: its mesh is deformed by its bones, transformed into
// camera space with the view matrix, and every triangle that can show is clipped
// against the view volume, projected and added to the frame's batch, to be filled
// by the perspective mapper or, for a transparent instance, the blending mapper. No lighting, no back-face
// culling: the depth buffer alone decides what is seen.

#include "scene/ObjectInstance.h"

#include <cmath>

#include "assets/Mesh.h"
#include "assets/SGI.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "render/Clipping3d.h"
#include "render/ScreenTriangle.h"
#include "render/TriangleBatch.h"
#include "scene/SceneNode.h"
#include "scene/Motion.h"

namespace {

// The scene clears its depth buffer to this value every frame and the mappers
// draw only strictly nearer pixels, so a triangle whose nearest corner lies at
// this depth or beyond can never show: it is dropped before the clipper.
const float kClearDepth = 40.0f;

// Everything the polygon loop reads, checked once per mesh so that the loop
// itself can index the raw arrays.
bool meshIsDrawable(const Mesh* m) {
    const int vertices = m->getVertexCount();
    const int polygons = m->getPolygonCount();
    if (vertices <= 0 || polygons <= 0)
        return false;
    const Mesh::Triangles& t = m->getTriangles();
    return m->getRotated().count() >= vertices && static_cast<int>(t.texture.size()) >= polygons &&
           static_cast<int>(t.u1.size()) >= polygons && static_cast<int>(t.v1.size()) >= polygons &&
           static_cast<int>(t.u2.size()) >= polygons && static_cast<int>(t.v2.size()) >= polygons &&
           static_cast<int>(t.u3.size()) >= polygons && static_cast<int>(t.v3.size()) >= polygons;
}

// A corner index outside the vertex range would make the clipper read past the
// transformed vertices; such a polygon is never drawn.
bool cornerInRange(int corner, int vertices) {
    return corner >= 0 && corner < vertices;
}

bool finite3(float a, float b, float c) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

} // namespace

// The registry is shared and only ever grows by appending, so positions stay
// valid: the lookup array is rebuilt only when the registry has grown since.
bool ObjectInstance::prepareTextureLookup() {
    const ObjectLinkedList<SGI>* registry = mesh != nullptr ? mesh->getTextures() : nullptr;
    if (registry == nullptr) {
        textureLookup.reset();
        return false;
    }
    if (textureLookup == nullptr)
        textureLookup.reset(new std::vector<SGI*>());
    if (static_cast<int>(textureLookup->size()) == registry->getSize())
        return true;
    textureLookup->clear();
    textureLookup->reserve(static_cast<size_t>(registry->getSize()));
    for (ObjectLinkedListElement<SGI>* element = registry->first; element != nullptr; element = element->next)
        textureLookup->push_back(element->object);
    return true;
}

void ObjectInstance::draw(TriangleBatch& batch) {
    if (mesh == nullptr)
        return;
    if (motion != nullptr && !motion->visible)
        return;

    Clipping3d* clipper = &batch.clipper;
    ScreenTriangle* triangle = &batch.triangle;
    const float nearZ = clipper->nearZ;
    const float farZ = clipper->farZ < kClearDepth ? clipper->farZ : kClearDepth;

    updateBoneMatrix();
    handleBones();
    if (!isSkinned())
        mesh->calculateRotation(viewMatrix);
    else
        mesh->calculateRotationBones(viewMatrix);

    if (!meshIsDrawable(mesh) || !prepareTextureLookup())
        return;

    const int vertices = mesh->getVertexCount();
    const int polygons = mesh->getPolygonCount();
    const Mesh::Vertices& rotated = mesh->getRotated();
    const Mesh::Triangles& triangles = mesh->getTriangles();
    const float* x = rotated.x.data();
    const float* y = rotated.y.data();
    const float* z = rotated.z.data();
    const int* corner1 = triangles.corner1.data();
    const int* corner2 = triangles.corner2.data();
    const int* corner3 = triangles.corner3.data();
    const int* polygonTexture = triangles.texture.data();
    const float* u1 = triangles.u1.data();
    const float* v1 = triangles.v1.data();
    const float* u2 = triangles.u2.data();
    const float* v2 = triangles.v2.data();
    const float* u3 = triangles.u3.data();
    const float* v3 = triangles.v3.data();
    const std::vector<SGI*>& textures = *textureLookup;
    const int textureCount = static_cast<int>(textures.size());

    const Clipping3d::Mesh clipMesh = {x, y, z, corner1, corner2, corner3, u1, v1, u2, v2, u3, v3};

    for (int i = 0; i < polygons; i++) {
        const int a = corner1[i], b = corner2[i], c = corner3[i];
        if (!cornerInRange(a, vertices) || !cornerInRange(b, vertices) || !cornerInRange(c, vertices))
            continue;
        const float za = z[a], zb = z[b], zc = z[c];
        // Depth range against the view volume: some corner beyond the near plane
        // and the nearest corner nearer than anything the depth test lets through.
        if (!(za > nearZ || zb > nearZ || zc > nearZ))
            continue;
        if (!(za < farZ || zb < farZ || zc < farZ))
            continue;
        const int t = polygonTexture[i];
        if (t < 0 || t >= textureCount)
            continue;
        const SGI* texture = textures[static_cast<size_t>(t)];
        if (texture == nullptr || texture->getBuffer() == nullptr || texture->getWidth() <= 0 ||
            texture->getHeight() <= 0)
            continue;
        if (!finite3(za, zb, zc) || !finite3(x[a], x[b], x[c]) || !finite3(y[a], y[b], y[c]) ||
            !finite3(u1[i], u2[i], u3[i]) || !finite3(v1[i], v2[i], v3[i]))
            continue;

        const int width = texture->getWidth();
        const float textureWidth = static_cast<float>(width);
        const float textureHeight = static_cast<float>(texture->getHeight());
        triangle->setTexture(texture->getBuffer(), width, texture->getHeight());

        clipper->clipPolygonAgainst6Planes(clipMesh, i);
        for (int slot = 0; slot < clipper->usedCount; slot++) {
            if (clipper->getClippedData(triangle, textureWidth, textureHeight, slot, i))
                batch.add(*triangle, transparent);
        }
    }
}

// View test of a visibility volume against its sight records. Nothing makes such
// records, so the test finds nothing: 0 tells the scene to handle every node.
int ObjectInstance::checkObjectVisible(int, std::vector<SceneNode*>*) {
    return 0;
}
