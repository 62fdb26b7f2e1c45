#pragma once

#include <string>
#include <vector>

class ImportedMesh;
struct aiScene;

// AssimpModelReader: reads today's exchange formats (OBJ with MTL, glTF 2.0,
// FBX, 3DS, Collada, PLY, STL) through Debian's assimp into an ImportedMesh:
// node transforms applied, polygons triangulated, the first UV channel, each
// material's diffuse colour and diffuse picture (embedded glTF pictures
// included; a glTF picture's texture transform applied to the coordinates).
// These formats are right-handed; the mesh is mirrored along z into the
// scene's left-handed convention, so a model shows as it did in its tool.
class AssimpModelReader {
public:
    bool readFile(const std::string& path, ImportedMesh& mesh); // false with error set
    static bool handles(const std::string& path);               // by extension
    // The materials and the listed meshes of a scene read by assimp, in the
    // file's own coordinates (not mirrored, no node transform).
    // gltf: the file is glTF (its texture transforms are applied).
    static void takeMeshes(const aiScene* scene, const std::vector<unsigned>& meshes, bool gltf, ImportedMesh& mesh);

    std::string error;
};
