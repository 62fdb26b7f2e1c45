#pragma once

#include <string>
#include <vector>

// SceneReach: how far in front of the camera a scene's objects come, found by
// playing the scene through the player's own engine (motions, parents, pivots
// and camera exactly as the player evaluates them) frame by frame without
// drawing. The engine writes its caches into the data folder it is given, so
// the scene and its meshes are copied into a scratch data folder inside the
// real one (no texture there: none is loaded), which is removed afterwards.
class SceneReach {
public:
    // The largest camera-space depth of any corner of any object's bounds over
    // the scene's frames; false (farthest 0) when the scene has no camera or no
    // drawable object.
    static bool measure(const std::string& dataFolder, const std::string& sceneName,
                        const std::vector<std::string>& meshNames, float& farthest);
};
