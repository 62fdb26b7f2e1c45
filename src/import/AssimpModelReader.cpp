// Exchange formats read through assimp.
#include "import/AssimpModelReader.h"

#include <algorithm>
#include <cctype>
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
    if (texture->mHeight == 0) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(texture->pcData);
        surface.embeddedPicture.assign(bytes, bytes + texture->mWidth);
        return;
    }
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

void readMaterial(const aiScene* scene, const aiMaterial* material, unsigned index, ImportedMesh::Surface& surface) {
    aiString name;
    surface.name = material->Get(AI_MATKEY_NAME, name) == AI_SUCCESS && name.length > 0
                       ? std::string(name.C_Str())
                       : "material" + std::to_string(index);
    aiColor4D colour;
    if (aiGetMaterialColor(material, AI_MATKEY_COLOR_DIFFUSE, &colour) == AI_SUCCESS ||
        aiGetMaterialColor(material, AI_MATKEY_BASE_COLOR, &colour) == AI_SUCCESS) {
        surface.red = colour.r;
        surface.green = colour.g;
        surface.blue = colour.b;
    }
    aiString path;
    if (material->GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS &&
        material->GetTexture(aiTextureType_BASE_COLOR, 0, &path) != AI_SUCCESS)
        return;
    const aiTexture* embedded = scene->GetEmbeddedTexture(path.C_Str());
    if (embedded != nullptr) {
        takeEmbedded(embedded, surface);
        surface.picture = embedded->mFilename.length > 0 ? embedded->mFilename.C_Str() : "embedded";
        if (surface.embeddedPicture.empty())
            surface.picture.clear();
        return;
    }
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

void AssimpModelReader::takeMeshes(const aiScene* scene, const std::vector<unsigned>& meshes, ImportedMesh& mesh) {
    for (unsigned m = 0; m < scene->mNumMaterials; m++) {
        ImportedMesh::Surface surface;
        readMaterial(scene, scene->mMaterials[m], m, surface);
        mesh.surfaces.push_back(surface);
    }
    if (mesh.surfaces.empty()) {
        mesh.surfaces.emplace_back();
        mesh.surfaces.back().name = "Default";
    }
    for (unsigned m : meshes) {
        if (m >= scene->mNumMeshes)
            continue;
        const aiMesh* part = scene->mMeshes[m];
        const int base = mesh.vertexCount();
        for (unsigned v = 0; v < part->mNumVertices; v++)
            mesh.addVertex(part->mVertices[v].x, part->mVertices[v].y, part->mVertices[v].z);
        const aiVector3D* uv = part->mTextureCoords[0];
        const int surface = part->mMaterialIndex < mesh.surfaces.size() ? static_cast<int>(part->mMaterialIndex) : 0;
        for (unsigned f = 0; f < part->mNumFaces; f++) {
            const aiFace& face = part->mFaces[f];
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
                inside = inside && index < part->mNumVertices;
                triangle.corner[k] = base + static_cast<int>(index);
                triangle.u[k] = uv != nullptr && index < part->mNumVertices ? uv[index].x : 0.0f;
                triangle.v[k] = uv != nullptr && index < part->mNumVertices ? uv[index].y : 0.0f;
            }
            if (!inside) {
                mesh.dropped.badIndices++;
                continue;
            }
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
    if (scene == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0 || scene->mRootNode == nullptr) {
        error = AssimpMessages::forAuthors(importer.GetErrorString(), path);
        if (error.empty())
            error = "assimp could not read the file";
        return false;
    }
    std::vector<unsigned> all(scene->mNumMeshes);
    for (unsigned m = 0; m < scene->mNumMeshes; m++)
        all[m] = m;
    takeMeshes(scene, all, mesh);
    mesh.mirrorZ();
    return true;
}
