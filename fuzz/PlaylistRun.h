// The playlists run as the player starts, shared by the playlists fuzz target and the test that replays
// its findings: one input holds the four playlist files separated by lines "----" (in the order
// scene.txt, scenetimesync.txt, scenetransparent.txt, scenebackground.txt); the listed scenes are
// registered, the settings applied, and the first scenes started and run for a frame each.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/DataFolder.h"
#include "driver/Sequencer.h"

namespace playlistrun {

// (file, text) of each playlist in input; a playlist the input does not reach is empty.
inline std::vector<std::pair<std::string, std::string>> splitPlaylists(const std::string& input) {
    const char* const files[] = {"data/scene.txt", "data/scenetimesync.txt", "data/scenetransparent.txt",
                                 "data/scenebackground.txt"};
    const std::string separator = "\n----\n";
    std::vector<std::pair<std::string, std::string>> playlists;
    size_t start = 0;
    for (const char* file : files) {
        const size_t end = start <= input.size() ? input.find(separator, start) : std::string::npos;
        std::string part =
            start <= input.size() ? input.substr(start, end - start + (end != std::string::npos)) : std::string();
        playlists.emplace_back(file, std::move(part));
        start = end == std::string::npos ? input.size() + 1 : end + separator.size();
    }
    return playlists;
}

// The player's start on the playlists in the data folder, and up to three frames.
inline void runOpeningFrames(const DataFolder& data) {
    Sequencer sequencer;
    sequencer.createTables();
    sequencer.createEngine(data);
    sequencer.readSceneLists(data);
    sequencer.registerScenes();
    sequencer.readSceneSettings(data);
    for (int frame = 0; frame < 3; frame++) {
        sequencer.startCurrentScene();
        sequencer.runEngine(25.0f / sequencer.getTimeSync(sequencer.getSceneIndex()));
        if (sequencer.moveOn())
            break;
    }
}

} // namespace playlistrun
