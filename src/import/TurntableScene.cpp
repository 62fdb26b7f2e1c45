// A scene whose camera circles one model: the quickest way to see an import on screen.
#include "import/TurntableScene.h"

#include <algorithm>
#include <cmath>

#include "import/ImportFiles.h"
#include "import/ImportedMesh.h"
#include "import/SceneImporter.h"
#include "import/VertexeWriter.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kHalfView = 26.5 * kPi / 180.0; // the player's view is 53 degrees both ways
const double kElevation = 20.0;              // degrees the camera looks down
const double kMargin = 1.15;                 // the bounding sphere's room in the view
const double kFarthest = 38.0;               // short of the 40-unit drawing distance
const int kFramesPerTurn = 240;              // 8 seconds at 30 frames a second
const int kFramesPerKey = 5;
const int kGrey[3] = {128, 128, 128};

std::string number(double value) {
    std::string out;
    VertexeWriter::appendNumber(out, value);
    return out;
}

} // namespace

TurntableScene::TurntableScene(const std::string& dataFolder) : data(dataFolder) {}

std::string TurntableScene::text(const std::string& name, const ImportedMesh& mesh, float& distance, float& scale) {
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    mesh.bounds(low, high);
    double centre[3], radius = 0.0;
    for (int k = 0; k < 3; k++)
        centre[k] = (double(low[k]) + high[k]) / 2.0;
    for (int i = 0; i < mesh.vertexCount(); i++) {
        const double dx = mesh.x[size_t(i)] - centre[0], dy = mesh.y[size_t(i)] - centre[1],
                     dz = mesh.z[size_t(i)] - centre[2];
        radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    if (!(radius > 0.0))
        radius = 1.0;
    // the sphere fits the view cone at this distance; its far side must stay in reach
    double away = kMargin * radius / std::sin(kHalfView);
    double factor = 1.0;
    if (away + radius > kFarthest) {
        factor = kFarthest / (away + radius);
        away *= factor;
    }
    distance = static_cast<float>(away);
    scale = static_cast<float>(factor);

    std::string scene = "LWSC\n1\n\nFirstFrame 0\nLastFrame " + std::to_string(kFramesPerTurn) +
                        "\nPreviewFirstFrame 0\nPreviewLastFrame " + std::to_string(kFramesPerTurn + 1) +
                        "\nFramesPerSecond 30\n\nLoadObject " + name + ".lwo\nObjectMotion (unnamed)\n  9\n  1\n" +
                        "  0 0 0 0 0 0 " + number(factor) + " " + number(factor) + " " + number(factor) +
                        "\n  0 0 0 0 0\nEndBehavior 1\n\nCameraMotion (unnamed)\n  9\n  " +
                        std::to_string(kFramesPerTurn / kFramesPerKey + 1) + "\n";
    const double up = kElevation * kPi / 180.0;
    for (int frame = 0; frame <= kFramesPerTurn; frame += kFramesPerKey) {
        const double turn = 360.0 * frame / kFramesPerTurn, angle = turn * kPi / 180.0;
        // behind the model as seen along the heading, raised by the elevation
        const double x = factor * centre[0] - away * std::cos(up) * std::sin(angle);
        const double y = factor * centre[1] + away * std::sin(up);
        const double z = factor * centre[2] - away * std::cos(up) * std::cos(angle);
        scene += "  " + number(x) + " " + number(y) + " " + number(z) + " " + number(turn) + " " + number(kElevation) +
                 " 0 1 1 1\n  " + std::to_string(frame) + " 0 0 0 0\n";
    }
    return scene + "EndBehavior 2\n"; // repeat: a looped play keeps circling
}

bool TurntableScene::write(const std::string& name, const ImportedMesh& mesh) {
    const std::string path = data + "/Scene/" + name + ".lws";
    if (!ImportFiles::makeFolders(data + "/Scene") ||
        !ImportFiles::writeFile(path, text(name, mesh, distance, scale))) {
        error = "cannot write " + path;
        return false;
    }
    ImportFiles::removeFile(data + "/Scene/" + name + ".ch"); // the player prefers its scrambled copy
    if (!SceneImporter::addToPlaylists(data, name, 1000.0 / 30.0, kGrey)) {
        error = "cannot write the playlists in " + data;
        return false;
    }
    return true;
}
