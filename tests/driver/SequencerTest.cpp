// Tests of Sequencer: playlists applied to the engine, scene order, and damaged demos that must start and run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../fuzz/PlaylistRun.h"
#include "TestFolders.h"
#include "driver/Sequencer.h"

namespace {

// The four playlists of one input, written into folder.
void writePlaylists(const TempFolder& folder, const std::string& input) {
    for (const auto& playlist : playlistrun::splitPlaylists(input))
        ASSERT_TRUE(folder.write(playlist.first, playlist.second));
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
        playlistrun::runOpeningFrames(DataFolder(folder.file("data")));
    }
    EXPECT_GE(files, 2);
}
