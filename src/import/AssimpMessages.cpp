// The exchange-format library's refusals in an author's words.
#include "import/AssimpMessages.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

namespace {

bool says(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Without meshes after the library's steps: the file read as it is, its points
// counted; "" when even that fails.
std::string withoutFaces(const std::string& path) {
    Assimp::Importer importer;
    // Read again with no post-processing steps, so that meshes the reader's steps would leave out
    // are still counted; a null scene gives the empty string that the callers replace with their
    // own words.
    const aiScene* scene = importer.ReadFile(path, 0);
    if (scene == nullptr)
        return std::string();
    unsigned points = 0;
    for (unsigned m = 0; scene != nullptr && m < scene->mNumMeshes; m++)
        points += scene->mMeshes[m] != nullptr ? scene->mMeshes[m]->mNumVertices : 0;
    // Vertices are counted across all meshes; any at all means the file held points but no faces.
    if (points > 0)
        return "a point cloud of " + std::to_string(points) + " points: no faces to draw";
    return "an empty model: no points or faces to draw";
}

std::string inOurWords(const std::string& text, const std::string& path) {
    // The first test that matches wins, so the order decides: a text that names both FBX and an
    // unexpected end gets the cut-short words, not the FBX ones.
    if (says(text, "orphaned") || says(text, "No meshes") || says(text, "no meshes")) {
        const std::string words = withoutFaces(path);
        // When the file cannot be read even without steps, the shorter words stand.
        return words.empty() ? "no faces to draw" : words;
    }
    if (says(text, "Unable to open file"))
        return "cannot open the file";
    if (says(text, "No suitable reader"))
        return "its contents are of no model format read here (a damaged or cut-short file, or another format "
               "under this name)";
    if (says(text, "too small") || says(text, "empty") || says(text, "end of file") || says(text, "out of bounds") ||
        says(text, "EOF") || says(text, "unexpected end"))
        return "the file is empty, cut short or damaged";
    if (says(text, "FBX"))
        return "an FBX file that cannot be read (damaged, or of a version not read here)";
    if (says(text, "Validation failed") || says(text, "invalid") || says(text, "Invalid"))
        return "the model's data contradicts itself (indices outside its lists, counts that do not match)";
    return "the model cannot be read";
}

} // namespace

std::string AssimpMessages::forAuthors(const std::string& libraryText, const std::string& path) {
    if (libraryText.empty()) { // no reason given: what the file holds may tell
        const std::string words = withoutFaces(path);
        return words.empty() ? "the model cannot be read" : words;
    }
    // Each answer keeps the library's text after its own, as in "cannot open the file (assimp:
    // Unable to open file ...)".
    return inOurWords(libraryText, path) + " (assimp: " + libraryText + ")";
}
