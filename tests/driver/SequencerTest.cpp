#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestFolders.h"
#include "core/ProblemReport.h"
#include "driver/Sequencer.h"

namespace {

// The four playlists of one input, separated by lines "----", in the order
// scene.txt, scenetimesync.txt, scenetransparent.txt, scenebackground.txt.
void writePlaylists(const TempFolder& folder, const std::string& input) {
    const char* const files[] = {"data/scene.txt", "data/scenetimesync.txt", "data/scenetransparent.txt",
                                 "data/scenebackground.txt"};
    const std::string separator = "\n----\n";
    size_t start = 0;
    for (const char* file : files) {
        const size_t end = start <= input.size() ? input.find(separator, start) : std::string::npos;
        const std::string part =
            start <= input.size() ? input.substr(start, end - start + (end != std::string::npos)) : std::string();
        ASSERT_TRUE(folder.write(file, part));
        start = end == std::string::npos ? input.size() + 1 : end + separator.size();
    }
}

} // namespace

// Inputs that once broke the start of the player (found by fuzzing the playlists):
// each is read, its scenes registered and the first frames run, as the player does.
TEST(Sequencer, fuzzRegressionsStartAndRunWithoutFault) {
    const std::filesystem::path regressions =
        std::filesystem::path(DEMOPLAY_SOURCE_DIR) / "tests/driver/data/fuzz-regressions";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(regressions)) {
        if (entry.path().filename().string().rfind("playlists-", 0) != 0)
            continue;
        files++;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        TempFolder folder("sequencer");
        ASSERT_TRUE(folder.ok());
        std::filesystem::create_directories(folder.file("data/Scene"));
        writePlaylists(folder, bytes.str());
        const std::string before = std::filesystem::current_path().string();
        ASSERT_EQ(0, chdir(folder.path.c_str()));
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
        ASSERT_EQ(0, chdir(before.c_str()));
    }
    EXPECT_GE(files, 2);
}
