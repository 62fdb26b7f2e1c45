// Exchange formats read through assimp.
#include "import/AssimpModelReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "import/AssimpMessages.h"
#include "import/ImportedMesh.h"
#include "import/SgiWriter.h"

namespace {

std::string lowerExtension(const std::string& path) {
    // Only a dot after the last slash starts an extension, so "dir.v2/model" has none; the result
    // is lower-cased, so "Model.GLB" gives "glb".
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// An embedded picture: its file bytes as stored (mHeight 0), or raw texels,
// which are kept as an SGI image so that one decoder reads both.
void takeEmbedded(const aiTexture* texture, ImportedMesh::Surface& surface) {
    if (texture == nullptr || texture->pcData == nullptr)
        return;
    // A height of 0 marks a compressed picture whose width is its byte count; its bytes are kept
    // as they are for the picture decoder.
    if (texture->mHeight == 0) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(texture->pcData);
        surface.embeddedPicture.assign(bytes, bytes + texture->mWidth);
        return;
    }
    // Raw texels are repacked into RGBA bytes in the library's order: a 2 by 2 texture gives 16
    // bytes.
    const size_t count = size_t(texture->mWidth) * texture->mHeight;
    std::vector<unsigned char> rgba(count * 4);
    for (size_t i = 0; i < count; i++) {
        rgba[i * 4] = texture->pcData[i].r;
        rgba[i * 4 + 1] = texture->pcData[i].g;
        rgba[i * 4 + 2] = texture->pcData[i].b;
        rgba[i * 4 + 3] = texture->pcData[i].a;
    }
    surface.embeddedPicture =
        SgiWriter::encode(static_cast<int>(texture->mWidth), static_cast<int>(texture->mHeight), rgba, "embedded");
}

// A glTF picture's KHR_texture_transform in the extension's own terms: the
// texture coordinates (origin at the picture's top left, as ours) are scaled,
// then rotated, then offset: (u, v) -> R(rotation) S(scale) (u, v) + offset.
struct TextureTransform {
    double offset[2] = {0.0, 0.0};
    double scale[2] = {1.0, 1.0};
    double rotation = 0.0; // radians
    bool present = false;

    void apply(float& u, float& v) const {
        // Traced with rotation 0, scale (2, 2) and offset (0.5, 0): (0.25, 0.5) scales to (0.5,
        // 1.0) and then moves to (1.0, 1.0).
        const double su = scale[0] * u, sv = scale[1] * v;
        const double c = std::cos(rotation), s = std::sin(rotation);
        u = static_cast<float>(c * su + s * sv + offset[0]);
        v = static_cast<float>(-s * su + c * sv + offset[1]);
    }
};

// assimp turns the extension into its own UV transform (rotation negated, a
// translation that also turns about the picture's middle and flips v), and
// its UV flip changes that again; this undoes both, so that the transform is
// applied as glTF defines it. assimp's own step that bakes UV transforms
// gets a glTF scale wrong (it scales about the middle), so it is not used.
TextureTransform gltfTransform(const aiMaterial* material, aiTextureType type) {
    TextureTransform transform;
    aiUVTransform stored;
    // Without a stored UV transform the result stays the identity with present false, so
    // takeMeshes leaves the coordinates alone.
    if (material->Get(_AI_MATKEY_UVTRANSFORM_BASE, static_cast<int>(type), 0, stored) != AI_SUCCESS)
        return transform;
    const double r = stored.mRotation, sx = stored.mScaling.x, sy = stored.mScaling.y;
    transform.rotation = r;
    transform.scale[0] = sx;
    transform.scale[1] = sy;
    // With rotation 0 these reduce to tx and ty + 1 - sy, so with a scale of 1 the stored
    // translation is taken as it is, and a v scale of 2 lowers the v offset by 1.
    transform.offset[0] = stored.mTranslation.x - 0.5 * sx * (1.0 - std::cos(r) + std::sin(r));
    transform.offset[1] = stored.mTranslation.y + 0.5 * sy * (std::sin(r) + std::cos(r) - 1.0) + 1.0 - sy;
    transform.present = true;
    return transform;
}

void readMaterial(const aiScene* scene, const aiMaterial* material, unsigned index, bool gltf,
                  ImportedMesh::Surface& surface, TextureTransform& transform) {
    aiString name;
    // An unnamed material takes its index as its name, so the fourth one becomes "material3".
    surface.name = material->Get(AI_MATKEY_NAME, name) == AI_SUCCESS && name.length > 0
                       ? std::string(name.C_Str())
                       : "material" + std::to_string(index);
    aiColor4D colour;
    // The diffuse colour is tried before the base colour; with neither, the surface keeps its
    // default colour, and alpha is never used.
    if (aiGetMaterialColor(material, AI_MATKEY_COLOR_DIFFUSE, &colour) == AI_SUCCESS ||
        aiGetMaterialColor(material, AI_MATKEY_BASE_COLOR, &colour) == AI_SUCCESS) {
        surface.red = colour.r;
        surface.green = colour.g;
        surface.blue = colour.b;
    }
    aiString path;
    aiTextureType type = aiTextureType_DIFFUSE;
    // The first diffuse texture is preferred, then the first base-colour one; with neither, the
    // function returns before any transform is read.
    if (material->GetTexture(type, 0, &path) != AI_SUCCESS) {
        type = aiTextureType_BASE_COLOR;
        if (material->GetTexture(type, 0, &path) != AI_SUCCESS)
            return;
    }
    if (gltf)
        transform = gltfTransform(material, type);
    const aiTexture* embedded = scene->GetEmbeddedTexture(path.C_Str());
    if (embedded != nullptr) {
        takeEmbedded(embedded, surface);
        surface.picture = embedded->mFilename.length > 0 ? embedded->mFilename.C_Str() : "embedded";
        // An embedded texture with no pixel data leaves no bytes, so its name is cleared rather
        // than left naming a picture that is not there.
        if (surface.embeddedPicture.empty())
            surface.picture.clear();
        return;
    }
    // Otherwise the path is kept as the file gives it, not resolved against the model's folder.
    surface.picture = path.C_Str();
}

} // namespace

bool AssimpModelReader::handles(const std::string& path) {
    static const char* const extensions[] = {"obj", "gltf", "glb", "fbx", "3ds", "dae", "ply", "stl"};
    const std::string extension = lowerExtension(path);
    for (const char* known : extensions)
        if (extension == known)
            return true;
    return false;
}

void AssimpModelReader::takeMeshes(const aiScene* scene, const std::vector<unsigned>& meshes, bool gltf,
                                   ImportedMesh& mesh) {
    // Transforms are indexed by material, like the surfaces, and all of them are read before any
    // mesh refers to them.
    std::vector<TextureTransform> transforms(scene->mNumMaterials);
    for (unsigned m = 0; m < scene->mNumMaterials; m++) {
        ImportedMesh::Surface surface;
        readMaterial(scene, scene->mMaterials[m], m, gltf, surface, transforms[m]);
        mesh.surfaces.push_back(surface);
    }
    // A scene without materials still gets one surface, so the fallback to surface 0 below always
    // finds one.
    if (mesh.surfaces.empty()) {
        mesh.surfaces.emplace_back();
        mesh.surfaces.back().name = "Default";
    }
    for (unsigned m : meshes) {
        if (m >= scene->mNumMeshes)
            continue;
        const aiMesh* part = scene->mMeshes[m];
        // Each mesh's local indices are shifted by the vertices already added: after an 8-vertex
        // mesh, index 2 becomes corner 10.
        const int base = mesh.vertexCount();
        for (unsigned v = 0; v < part->mNumVertices; v++)
            mesh.addVertex(part->mVertices[v].x, part->mVertices[v].y, part->mVertices[v].z);
        const aiVector3D* uv = part->mTextureCoords[0];
        const int surface = part->mMaterialIndex < mesh.surfaces.size() ? static_cast<int>(part->mMaterialIndex) : 0;
        for (unsigned f = 0; f < part->mNumFaces; f++) {
            const aiFace& face = part->mFaces[f];
            // Faces with 0, 1 or 2 indices are counted by kind and dropped, not drawn.
            if (face.mNumIndices < 3) {
                (face.mNumIndices == 0   ? mesh.dropped.empty
                 : face.mNumIndices == 1 ? mesh.dropped.points
                                         : mesh.dropped.lines)++;
                continue;
            }
            // Triangulate leaves only triangles among faces of three or more corners
            ImportedMesh::Triangle triangle;
            triangle.surface = surface;
            bool inside = true;
            for (int k = 0; k < 3; k++) {
                const unsigned index = face.mIndices[k];
                // Any corner past the mesh's vertex count rejects the whole triangle into
                // badIndices; the UV reads are guarded by the same test, so none of them reads
                // outside the channel first.
                inside = inside && index < part->mNumVertices;
                triangle.corner[k] = base + static_cast<int>(index);
                triangle.u[k] = uv != nullptr && index < part->mNumVertices ? uv[index].x : 0.0f;
                triangle.v[k] = uv != nullptr && index < part->mNumVertices ? uv[index].y : 0.0f;
            }
            if (!inside) {
                mesh.dropped.badIndices++;
                continue;
            }
            // The glTF transform runs after the library's UV flip, once per corner, so that it
            // sees coordinates with their origin at the top left.
            if (part->mMaterialIndex < transforms.size() && transforms[part->mMaterialIndex].present)
                for (int k = 0; k < 3; k++)
                    transforms[part->mMaterialIndex].apply(triangle.u[k], triangle.v[k]);
            mesh.addTriangle(triangle);
        }
    }
}

bool AssimpModelReader::readFile(const std::string& path, ImportedMesh& mesh) {
    Assimp::Importer importer;
    // points and lines stay as they are, so that they can be counted and dropped
    const unsigned steps =
        aiProcess_Triangulate | aiProcess_PreTransformVertices | aiProcess_FlipUVs | aiProcess_JoinIdenticalVertices;
    const aiScene* scene = importer.ReadFile(path, steps);
    // An incomplete scene, or one without a root node, is refused with the library's reason put
    // into an author's words.
    if (scene == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0 || scene->mRootNode == nullptr) {
        error = AssimpMessages::forAuthors(importer.GetErrorString(), path);
        if (error.empty())
            error = "assimp could not read the file";
        return false;
    }
    const std::string extension = lowerExtension(path);
    std::vector<unsigned> all(scene->mNumMeshes);
    for (unsigned m = 0; m < scene->mNumMeshes; m++)
        all[m] = m;
    // Whether texture transforms apply is decided by the extension alone.
    takeMeshes(scene, all, extension == "gltf" || extension == "glb", mesh);
    // The mirror comes after every mesh is taken, turning the right-handed coordinates into the
    // scene's left-handed ones.
    mesh.mirrorZ();
    return true;
}
