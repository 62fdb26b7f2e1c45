#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "import/SceneItems.h"

struct aiScene;
struct aiCamera;

// CameraPlacement: the scene's camera as text. The file's camera is placed in
// the world at every frame it or a node above it moves (the player's camera
// chain does not compose parents as the source does); without one, a camera
// looks at the scene's bounds from the front. With a matched view (--match-fov)
// the camera moves along its view axis so that what it looks at keeps the
// height the file's vertical field of view gives it.
class CameraPlacement {
public:
    CameraPlacement(const SceneItems& items, int frameCount, double fps, double scale, bool gltf);

    // cameraIndex -1: the one in front of the scene. matchedHalfView: the
    // source's vertical half angle; 0: not matched.
    std::string text(const aiScene* scene, int cameraIndex, double matchedHalfView) const;

    static double playerHalfView(); // the player shows |x/z|, |y/z| <= 0.5
    // The camera's full angles across and top to bottom; false when either is
    // not between 0 and 180 degrees. gltfView: the file's own vertical angle
    // and aspect (0: none).
    static bool sourceView(const aiCamera* camera, std::pair<double, double> gltfView, double& across, double& down);

private:
    std::string frontMotion() const;
    std::string sourceMotion(const aiCamera* camera, double matchedHalfView) const;
    double interestDepth(const aiMatrix4x4& camera, double frame) const;

    const SceneItems& items;
    int frameCount;
    double fps;
    double scale;
    bool gltf;
};
