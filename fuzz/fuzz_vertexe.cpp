// A text render mesh (.vertexe) loaded by a scene that turns the mesh in front of its camera.
#include "MeshScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::playMesh("vertexe", data, size);
    return 0;
}
