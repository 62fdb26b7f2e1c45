#pragma once

#include <string>

class ImportedMesh;

// TurntableScene: a scene that shows one imported model from every side: the
// camera circles it once in 8 seconds, looking down on it a little, at the
// distance where the model's bounding sphere fills most of the view; a model
// too large for that within the player's 40-unit drawing distance is scaled
// down in the scene. The background is a neutral grey. The scene is written
// to DATA/Scene/NAME.lws and added to the playlists; in a looped play
// (demoplay --scene NAME) the camera goes on circling.
class TurntableScene {
public:
    explicit TurntableScene(const std::string& dataFolder);

    // name: the mesh as written (DATA/object/vertexe/NAME.vertexe), mesh its positions.
    bool write(const std::string& name, const ImportedMesh& mesh); // false with error set
    static std::string text(const std::string& name, const ImportedMesh& mesh, float& distance, float& scale);

    std::string error;
    float distance = 0.0f; // of the camera from the model's centre, in the scene
    float scale = 1.0f;    // of the model in the scene

private:
    std::string data;
};
