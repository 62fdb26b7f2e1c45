#pragma once

#include <string>

// AssimpMessages: the exchange-format library's reasons for refusing a model
// ("No output meshes: all meshes are orphaned...") said in an author's words
// ("a point cloud of 3 points: no faces to draw"), with the library's own text
// after it for whoever wants the detail.
class AssimpMessages {
public:
    // path: the model, read again where the words depend on what it holds.
    static std::string forAuthors(const std::string& libraryText, const std::string& path);
};
