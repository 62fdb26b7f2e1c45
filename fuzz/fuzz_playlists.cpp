// The four playlist files read by the driver as it starts the player: the input holds them in
// the order scene.txt, scenetimesync.txt, scenetransparent.txt, scenebackground.txt, separated
// by lines "----". The listed scenes are registered (data/Scene/intro.lws exists as a small
// scene, every other name is missing), the settings applied, and the first scenes started and
// run for a frame each.
#include <string>

#include "FuzzSupport.h"
#include "PlaylistRun.h"

namespace {

const char* smallScene() {
    return "LWSC\n1\n\nPreviewFirstFrame 1\nPreviewLastFrame 3\n\nLoadObject Objects\\goldcube.lwo\n"
           "ObjectMotion (unnamed)\n  9\n  1\n  0 0 0 0 0 0 1 1 1\n  0 0 0 0 0\nEndBehavior 1\n\n"
           "ShowCamera 1 7\nCameraMotion (unnamed)\n  9\n  1\n  0 0 -4 0 0 0 1 1 1\n  0 0 0 0 0\n"
           "EndBehavior 1\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::makeDemoFolder();
    static bool sceneWritten = false;
    if (!sceneWritten) {
        fuzzsupport::writeFile(fuzzsupport::demoFile("data/Scene/intro.lws"), smallScene());
        sceneWritten = true;
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const auto& playlist : playlistrun::splitPlaylists(input))
        fuzzsupport::writeFile(fuzzsupport::demoFile(playlist.first), playlist.second);
    playlistrun::runOpeningFrames(fuzzsupport::demoData());
    remove(fuzzsupport::demoFile("data/Scene/intro.ch").c_str());
    return 0;
}
