// Fuzz target: the LightWave object reader on arbitrary bytes, every layer choice.
#include <cstddef>
#include <cstdint>

#include "import/ImportedMesh.h"
#include "import/LightWaveObjectReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // the first byte picks the layer, as LoadObjectLayer would
    const int layer = size > 0 ? data[0] % 4 : 0;
    LightWaveObjectReader reader;
    ImportedMesh mesh;
    reader.read(data, size, layer, mesh);
    for (const ImportedMesh::Triangle& t : mesh.triangles)
        for (int k = 0; k < 3; k++)
            if (t.corner[k] < 0 || t.corner[k] >= mesh.vertexCount())
                __builtin_trap();
    return 0;
}
