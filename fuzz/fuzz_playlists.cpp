// The four playlist files read by the driver as it starts the player: the input holds them in
// the order scene.txt, scenetimesync.txt, scenetransparent.txt, scenebackground.txt, separated
// by lines "----". The listed scenes are registered (data/Scene/intro.lws exists as a small
// scene, every other name is missing), the settings applied, and the first scenes started and
// run for a frame each.
#include <string>

#include "FuzzSupport.h"
#include "driver/Sequencer.h"

namespace {

const char* const playlistFiles[] = {"data/scene.txt", "data/scenetimesync.txt", "data/scenetransparent.txt",
                                     "data/scenebackground.txt"};

const char* smallScene() {
    return "LWSC\n1\n\nPreviewFirstFrame 1\nPreviewLastFrame 3\n\nLoadObject Objects\\goldcube.lwo\n"
           "ObjectMotion (unnamed)\n  9\n  1\n  0 0 0 0 0 0 1 1 1\n  0 0 0 0 0\nEndBehavior 1\n\n"
           "ShowCamera 1 7\nCameraMotion (unnamed)\n  9\n  1\n  0 0 -4 0 0 0 1 1 1\n  0 0 0 0 0\n"
           "EndBehavior 1\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::enterDemoFolder();
    static bool sceneWritten = false;
    if (!sceneWritten) {
        fuzzsupport::writeFile("data/Scene/intro.lws", smallScene());
        sceneWritten = true;
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string separator = "\n----\n";
    size_t start = 0;
    for (const char* file : playlistFiles) {
        size_t end = start <= input.size() ? input.find(separator, start) : std::string::npos;
        std::string part =
            start <= input.size() ? input.substr(start, end - start + (end != std::string::npos)) : std::string();
        fuzzsupport::writeFile(file, part);
        start = end == std::string::npos ? input.size() + 1 : end + separator.size();
    }
    {
        Sequencer sequencer;
        sequencer.createTables();
        sequencer.createEngine();
        sequencer.readSceneLists();
        sequencer.registerScenes();
        sequencer.readSceneSettings();
        for (int frame = 0; frame < 3; frame++) {
            sequencer.startCurrentScene();
            sequencer.runEngine(25.0f / sequencer.getTimeSync(sequencer.getSceneIndex()));
            if (sequencer.moveOn())
                break;
        }
    }
    remove("data/Scene/intro.ch");
    return 0;
}
