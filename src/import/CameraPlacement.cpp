// The scene's camera: the file's one placed in the world at every frame, or one framing the scene; its view.
#include "import/CameraPlacement.h"

#include <algorithm>
#include <cmath>

#include <assimp/scene.h>

#include "import/MotionText.h"
#include "import/RotationMath.h"

namespace {

const double kPi = 3.14159265358979323846;

// The source's world matrix of a node at rest (column vectors).
aiMatrix4x4 worldAtRest(const aiNode* node) {
    if (node == nullptr)
        return aiMatrix4x4();
    aiMatrix4x4 world = node->mTransformation;
    for (const aiNode* up = node->mParent; up != nullptr; up = up->mParent)
        world = up->mTransformation * world;
    return world;
}

} // namespace

CameraPlacement::CameraPlacement(const SceneItems& items, int frameCount, double fps, double scale, bool gltf)
    : items(items), frameCount(frameCount), fps(fps), scale(scale), gltf(gltf) {}

double CameraPlacement::playerHalfView() {
    return std::atan(0.5);
}

// The file's camera hangs under its node's item with its own placement there;
// without one, a camera looks at the scene's bounds from the front.
std::string CameraPlacement::text(const aiScene* scene, int cameraIndex, double matchedHalfView) const {
    const std::string motion =
        cameraIndex >= 0 ? sourceMotion(scene->mCameras[cameraIndex], matchedHalfView) : frontMotion();
    return "AddCamera 30000000\nCameraName Camera\nShowCamera 1 -1 0.1 0.8 0.1\nCameraMotion\n" + motion;
}

// In front of the scene's bounds, near enough for them to fill the view: the bounds of every frame of the
// animation, so that no object leaves the picture (corners of each mesh's own
// bounds carried into the world).
std::string CameraPlacement::frontMotion() const {
    double values[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    double low[3] = {1e30, 1e30, 1e30}, high[3] = {-1e30, -1e30, -1e30};
    for (size_t i = 0; i < items.size(); i++) {
        const SceneItems::Item& item = items[i];
        if (!item.hasMesh)
            continue;
        const int last = items.chainMoves(int(i)) ? frameCount : 0;
        for (int frame = 0; frame <= last; frame++) {
            const aiMatrix4x4 world = items.worldAt(int(i), frame);
            for (int corner = 0; corner < 8; corner++) {
                const aiVector3D p = world * aiVector3D(float(corner & 1 ? item.high[0] : item.low[0]),
                                                        float(corner & 2 ? item.high[1] : item.low[1]),
                                                        float(corner & 4 ? item.high[2] : item.low[2]));
                const double at[3] = {p.x, p.y, -p.z};
                for (int k = 0; k < 3; k++) {
                    low[k] = std::min(low[k], at[k]);
                    high[k] = std::max(high[k], at[k]);
                }
            }
        }
    }
    if (low[0] > high[0])
        for (int k = 0; k < 3; k++)
            low[k] = high[k] = 0.0;
    double radius = 0.0;
    for (int k = 0; k < 3; k++)
        radius += (high[k] - low[k]) * (high[k] - low[k]) / 4.0;
    radius = std::max(std::sqrt(radius), 0.5);
    const double away = 1.15 * radius / std::sin(playerHalfView());
    values[0] = (low[0] + high[0]) / 2.0;
    values[1] = (low[1] + high[1]) / 2.0;
    values[2] = (low[2] + high[2]) / 2.0 - away;
    for (int k = 0; k < 3; k++)
        values[k] *= scale;
    return MotionText::constantMotion(6, values, fps);
}

// How far along the camera's view axis the centre of interest lies: the point
// of the axis nearest the centres of the meshes' bounds at that frame (the
// mean of their depths). 0 without meshes.
double CameraPlacement::interestDepth(const aiMatrix4x4& camera, double frame) const {
    aiVector3D forward(-camera.a3, -camera.b3, -camera.c3);
    forward.Normalize();
    const aiVector3D place(camera.a4, camera.b4, camera.c4);
    double sum = 0.0;
    int count = 0;
    for (size_t i = 0; i < items.size(); i++) {
        const SceneItems::Item& item = items[i];
        if (!item.hasMesh)
            continue;
        const aiVector3D centre(float((item.low[0] + item.high[0]) / 2.0), float((item.low[1] + item.high[1]) / 2.0),
                                float((item.low[2] + item.high[2]) / 2.0));
        sum += double((items.worldAt(int(i), frame) * centre - place) * forward);
        count++;
    }
    return count > 0 ? sum / count : 0.0;
}

// The player's camera chain does not compose parents as the source does, so
// the camera's place in the world is worked out here: at every frame when it
// or a node above it moves, once otherwise.
std::string CameraPlacement::sourceMotion(const aiCamera* camera, double matchedHalfView) const {
    int at = -1;
    for (size_t i = 0; i < items.size(); i++)
        if (items[i].node->mName == camera->mName)
            at = static_cast<int>(i);
    bool moves = at >= 0 && items.chainMoves(at);
    for (size_t i = 0; i < items.size() && matchedHalfView > 0.0 && !moves; i++)
        moves = items.chainMoves(int(i)); // the centre of interest moves
    // a glTF camera looks down -z of its node from its origin (the reader also
    // copies the node's translation into the camera, which would count it twice)
    aiVector3D forward = gltf ? aiVector3D(0, 0, -1) : camera->mLookAt, up = gltf ? aiVector3D(0, 1, 0) : camera->mUp;
    const aiVector3D place = gltf ? aiVector3D(0, 0, 0) : camera->mPosition;
    forward.Normalize();
    up = up - forward * (up * forward);
    up.Normalize();
    if (!(up.SquareLength() > 0.5f))
        up = aiVector3D(0, 1, 0);
    const aiVector3D right = forward ^ up;
    aiMatrix4x4 own;
    own.a1 = right.x, own.b1 = right.y, own.c1 = right.z;
    own.a2 = up.x, own.b2 = up.y, own.c2 = up.z;
    own.a3 = -forward.x, own.b3 = -forward.y, own.c3 = -forward.z;
    own.a4 = place.x, own.b4 = place.y, own.c4 = place.z;

    MotionText::Envelope channels[6];
    RotationMath::Angles previous;
    const int last = moves ? frameCount : 0;
    for (int frame = 0; frame <= last; frame++) {
        aiMatrix4x4 world = own;
        for (int i = at; i >= 0; i = items[size_t(i)].parent)
            world = SceneItems::localAt(items[size_t(i)], frame) * world;
        if (at < 0)
            world = worldAtRest(nullptr) * own;
        if (matchedHalfView > 0.0) {
            // back or forth along the view axis: the centre of interest keeps the size the file's view gives it
            const double depth = interestDepth(world, frame);
            if (depth > 1e-6) {
                aiVector3D forward(-world.a3, -world.b3, -world.c3);
                forward.Normalize();
                const aiVector3D shift = forward * float(depth - depth * std::tan(matchedHalfView) / 0.5);
                world.a4 += shift.x;
                world.b4 += shift.y;
                world.c4 += shift.z;
            }
        }
        aiVector3D axes[3] = {aiVector3D(world.a1, world.b1, world.c1), aiVector3D(world.a2, world.b2, world.c2),
                              aiVector3D(world.a3, world.b3, world.c3)};
        for (aiVector3D& axis : axes)
            axis.Normalize();
        // mirrored: S R S
        const double r[3][3] = {{axes[0].x, axes[1].x, -axes[2].x},
                                {axes[0].y, axes[1].y, -axes[2].y},
                                {-axes[0].z, -axes[1].z, axes[2].z}};
        previous = RotationMath::continued(RotationMath::anglesOf(r), previous);
        const double values[6] = {scale * world.a4, scale * world.b4, -scale * world.c4,
                                  previous.heading, previous.pitch,   previous.bank};
        for (int c = 0; c < 6; c++)
            channels[c].push_back(MotionText::Key{double(frame), values[c]});
    }
    return MotionText::channels(channels, 6, fps);
}

// The used camera's full angles across and top to bottom; false when either is
// not between 0 and 180 degrees. glTF gives the vertical angle (read from the
// file's text: the reader turns it into a horizontal one), the others the
// horizontal one and the aspect. The reader's FBX and Collada cameras hold the
// whole horizontal angle, where its camera record says half: a 53.13 degree
// Collada yfov at aspect 1 arrives as 53.13 degrees.
bool CameraPlacement::sourceView(const aiCamera* camera, std::pair<double, double> gltfView, double& across,
                                 double& down) {
    across = camera->mHorizontalFOV;
    double aspect = camera->mAspect > 0.0f ? camera->mAspect : 0.0;
    down = aspect > 0.0 ? 2.0 * std::atan(std::tan(across / 2.0) / aspect) : across;
    if (gltfView.first != 0.0) {
        down = gltfView.first;
        aspect = gltfView.second > 0.0 ? gltfView.second : 1.0;
        across = 2.0 * std::atan(std::tan(down / 2.0) * aspect);
    }
    return across > 0.0 && across < kPi && down > 0.0 && down < kPi;
}
