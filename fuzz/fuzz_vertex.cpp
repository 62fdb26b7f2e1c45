// A text collision mesh (.vertex): loaded by a scene that turns it in front of its camera (the
// player keeps it undrawn), then loaded alone: its arrays must agree with its counts.
#include <cstdlib>

#include "MeshScene.h"
#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "assets/SGI.h"
#include "core/ObjectLinkedList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileLookup files; // this input's own
    fuzzsupport::playMesh("vertex", data, size);

    fuzzsupport::writeFile(fuzzsupport::demoFile("data/object/vertex/fuzzmesh.vertex"), data, size);
    ObjectLinkedList<SGI> textures;
    {
        Mesh mesh(&textures, fuzzsupport::demoData(), &files);
        mesh.load(String(fuzzsupport::demoFile("data/object/fuzzmesh.lwo").c_str()));
        const Mesh::Vertices& v = mesh.getVertices();
        const Mesh::Triangles& t = mesh.getTriangles();
        if (v.y.size() != v.x.size() || v.z.size() != v.x.size() || t.corner2.size() != t.corner1.size() ||
            t.corner3.size() != t.corner1.size())
            abort();
    }
    remove(fuzzsupport::demoFile("data/object/vertex/fuzzmesh.vertex").c_str());
    return 0;
}
