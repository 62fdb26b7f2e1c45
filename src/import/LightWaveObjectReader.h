#pragma once

#include <cstddef>
#include <string>
#include <vector>

class ImportedMesh;

// LightWaveObjectReader: reads a LightWave object file (LWOB or LWO2, an IFF
// FORM of big-endian chunks) into an ImportedMesh: points, face polygons cut
// into triangles, surfaces with their colour and colour picture, and texture
// coordinates from the UV map (VMAP TXUV with VMAD per-polygon overrides) or,
// without one, from the surface's planar, cylindrical, spherical or cubic
// projection. Subdivision patches (PTCH, SUBD) become the smooth surface their
// cage stands for (Catmull-Clark, subdivisionLevel levels). Every count and
// offset is checked against its chunk, and every chunk against the file:
// hostile files give an error or a partial mesh, never a read outside the
// bytes. Other polygon kinds are skipped and counted.
class LightWaveObjectReader {
public:
    // layer: LAYR number + 1 as a scene's LoadObjectLayer gives it, or 0 for
    // every layer. Returns false with error set when the bytes are no
    // LightWave object; a damaged chunk ends the reading with what was read.
    bool read(const unsigned char* bytes, size_t size, int layer, ImportedMesh& mesh);
    bool readFile(const std::string& path, int layer, ImportedMesh& mesh);

    int subdivisionLevel = 2;          // Catmull-Clark levels for patches, 0 ... 5; 0 draws the cage
    std::string error;                 // why read failed
    std::vector<std::string> warnings; // what was read only in part
    int layerCount = 0;                // layers the file holds
    bool layerFound = true;            // the asked-for layer existed
};
