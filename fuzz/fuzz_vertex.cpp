// A text collision mesh (.vertex): loaded by a scene that turns it in front of its camera (the
// player keeps it undrawn), then given its planes and moved as the collision step does.
#include "MeshScene.h"
#include "assets/Mesh.h"
#include "assets/SGI.h"
#include "core/ObjectLinkedList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::playMesh("vertex", data, size);

    fuzzsupport::writeFile(fuzzsupport::demoFile("data/object/vertex/fuzzmesh.vertex"), data, size);
    ObjectLinkedList<SGI> textures;
    ObjectLinkedList<SGI> surfaceImages;
    {
        Mesh mesh(&textures, &surfaceImages, fuzzsupport::demoData());
        mesh.load(String(fuzzsupport::demoFile("data/object/fuzzmesh.lwo").c_str()));
        if (mesh.format == Mesh::FORMAT_COLLISION) {
            float turn[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
            mesh.makeNormalsWithDistanceCollision(mesh.getPolygonCount());
            mesh.calcCollisionRotationWithNormals(turn, 2, 1, 0.5f);
            mesh.calcCollisionRotation(turn, 1, 1, 1);
        }
    }
    remove(fuzzsupport::demoFile("data/object/vertex/fuzzmesh.vertex").c_str());
    return 0;
}
