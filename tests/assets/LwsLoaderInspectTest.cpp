// demoplay-inspect on scene files, run as an author would: what it lists, the
// exit codes, that it writes nothing and survives hostile scene texts.
#include "AssetFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

using fixtures::ScratchFolder;

namespace {

// These tests skip when the built tool is absent.
const std::string kTool = std::string(DEMOPLAY_BINARY_DIR) + "/demoplay-inspect";

struct ToolRun {
    int status;         // exit code, -1 when it crashed
    std::string output; // stdout and stderr together
};

// The output goes outside the scratch tree so that the tree can be compared.
// The tool runs in the folder given (inside the scratch folder).
ToolRun runTool(const std::string& where, const std::string& argument) {
    // beside the scratch folder (not in it), and one per process: ctest runs tests side by side
    const std::string log = std::filesystem::absolute("scene-tool-" + std::to_string(::getpid()) + ".out").string();
    // The argument is quoted as one word, so an empty argument still reaches the tool. timeout
    // ends a hung run and exits with 124.
    const std::string command =
        "cd '" + where + "' && timeout 60 '" + kTool + "' '" + argument + "' > '" + log + "' 2>&1";
    const int raw = std::system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.output = fixtures::readFile(log);
    // A sanitizer report, a signal or a timeout (status 124) all count as -1, so none of them can
    // pass as exit 0 or 1.
    if (run.output.find("Sanitizer") != std::string::npos || run.output.find("runtime error") != std::string::npos ||
        run.status == 124)
        run.status = -1;
    std::remove(log.c_str());
    return run;
}

// Full paths of every file and folder below, at any depth. Comparing two such sets shows any file
// that was added or removed.
std::set<std::string> filesBelow(const std::string& folder) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files.insert(entry.path().string());
    return files;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Nine channels, each with one key, give every item a motion block the loader can parse.
std::string envelopes() {
    std::string text = "NumChannels 9\n";
    for (int c = 0; c < 9; c++)
        text += "Channel " + std::to_string(c) + "\n{ Envelope\n  1\n  Key 0 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n";
    return text;
}

// A mesh that exists (with a texture that exists and one that does not) and
// a mesh that does not.
void writeDemo(const ScratchFolder& folder) {
    fixtures::writeFile(folder, "data/texturer/a.rgb", fixtures::sgiImage(2, 1, {10, 30, 50, 70, 20, 40, 60, 80}));
    fixtures::writeFile(folder, "data/object/vertexe/box.vertexe",
                        fixtures::renderMeshText({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}},
                                                 {"data/texturer/a.rgb", "data/texturer/gone.rgb"},
                                                 {{0, 0, 1, 0, 0, 1, 3, 0}}));
    // The scene file has version 3, two object layers and a camera. The second object's mesh does
    // not exist. Its ParentItem points at the first object, which the tool is expected to report
    // as node 1 box.
    fixtures::writeFile(folder, "data/Scene/demo.lws",
                        "LWSC\n3\nPreviewFirstFrame 0\nPreviewLastFrame 30\n"
                        "LoadObjectLayer 1 Objects/box.lwo\nObjectMotion\n" +
                            envelopes() + "LoadObjectLayer 1 Objects/ghost.lwo\nObjectMotion\n" + envelopes() +
                            "ParentItem 10000000\n"
                            "AddCamera 30000000\nCameraName Camera\nCameraMotion\n" +
                            envelopes());
}

} // namespace

TEST(InspectScene, listsNodesMeshesAndMissingFilesAndWritesNothing) {
    if (!fixtures::fileExists(kTool))
        GTEST_SKIP() << "demoplay-inspect is not built";
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    writeDemo(folder);
    const std::set<std::string> before = filesBelow(folder.file(""));
    // run from elsewhere: the data folder is the one above Scene/
    std::filesystem::create_directory(folder.file("elsewhere"));
    // A relative path from a sibling folder. The tool must find the data folder above Scene/ and
    // print paths relative to where it runs, as in ../data/object/ghost.lwo.
    const ToolRun run = runTool(folder.file("elsewhere"), "../data/Scene/demo.lws");
    // The helper folder is removed again so the before and after trees can match.
    std::filesystem::remove(folder.file("elsewhere"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "newer")) << run.output;
    EXPECT_TRUE(contains(run.output, "preview frames: 0 ... 30")) << run.output;
    EXPECT_TRUE(contains(run.output, "nodes: 3")) << run.output;
    EXPECT_TRUE(contains(run.output, "1 box: 1 instance")) << run.output;
    EXPECT_TRUE(contains(run.output, "parent: node 1 box")) << run.output;
    EXPECT_TRUE(contains(run.output, "(unnamed)")) << run.output;
    EXPECT_TRUE(contains(run.output, "the scene's camera")) << run.output;
    EXPECT_TRUE(contains(run.output, "box: render mesh, text ../data/object/vertexe/box.vertexe, 3 vertices"))
        << run.output;
    // The two missing files are the ghost mesh and the texture gone.rgb that box.vertexe names.
    EXPECT_TRUE(contains(run.output, "missing files: 2")) << run.output;
    EXPECT_TRUE(contains(run.output, "  ../data/object/ghost.lwo")) << run.output;
    EXPECT_TRUE(contains(run.output, "  texture data/texturer/gone.rgb")) << run.output;
    EXPECT_EQ(filesBelow(folder.file("")), before); // no .ch, no mesh or texture cache
}

TEST(InspectScene, scrambledCompanionIsReadWhenGivenOrPresent) {
    if (!fixtures::fileExists(kTool))
        GTEST_SKIP() << "demoplay-inspect is not built";
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    // Each byte's high and low four bits are swapped, and only the scrambled .ch file is written,
    // with no .lws.
    std::string text = "LWSC\n1\nPreviewLastFrame 44\nAddNullObject Pivot\n";
    for (char& c : text)
        c = static_cast<char>(((static_cast<unsigned char>(c) & 0x0F) << 4) | (static_cast<unsigned char>(c) >> 4));
    fixtures::writeFile(folder, "intro.ch", text);
    // Given the .lws name, which does not exist, the tool is expected to fall back to the .ch
    // companion beside it.
    for (const char* given : {"intro.ch", "intro.lws"}) {
        SCOPED_TRACE(given);
        const ToolRun run = runTool(folder.file(""), given);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(contains(run.output, "scrambled .ch companion")) << run.output;
        EXPECT_TRUE(contains(run.output, "preview frames: 0 ... 44")) << run.output;
        EXPECT_TRUE(contains(run.output, "Pivot")) << run.output;
    }
}

TEST(InspectScene, unreadableOrHeaderlessScenesExitWithOne) {
    if (!fixtures::fileExists(kTool))
        GTEST_SKIP() << "demoplay-inspect is not built";
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::writeFile(folder, "plain.lws", "this is no scene\n");
    const ToolRun missing = runTool(folder.file(""), "absent.lws");
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_TRUE(contains(missing.output, "cannot read absent.lws")) << missing.output;
    const ToolRun plain = runTool(folder.file(""), "plain.lws");
    EXPECT_EQ(plain.status, 1) << plain.output;
    EXPECT_TRUE(contains(plain.output, "no LWSC header")) << plain.output;
    // A failed read must not leave a scrambled companion behind.
    EXPECT_FALSE(fixtures::fileExists(folder, "plain.ch"));
}

TEST(InspectScene, hostileScenesNeitherCrashNorHang) {
    if (!fixtures::fileExists(kTool))
        GTEST_SKIP() << "demoplay-inspect is not built";
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    // The texts use huge or truncated channel counts, the largest int, parent ids that point
    // nowhere or are not numbers, and an unterminated quote. The last text joins a NUL byte into
    // it, which a single string literal would end at.
    const std::string texts[] = {
        "LWSC\n3\nLoadObjectLayer 1 a.lwo\nObjectMotion\nNumChannels 2000000000\nChannel 4 { Envelope 99999999",
        "LWSC\n1\nLoadObject a.lwo\nObjectMotion x 9\n2147483647 1 2",
        "LWSC\n3\nAddNullObject a\nObjectMotion\nNumChannels 1 Channel 0 { Envelope 1 Key 0 0 0 0 0 0 0 0 0 "
        "Behaviors 1 1 }\nParentItem 4fff0fff\nAddBone BoneName b\nParentItem 1fffffff\nAddBone\nBoneName c\n"
        "BoneMotion\nParentItem 40000000\nParentItem b\nParentItem 9\n",
        "LWSC\n3\nExcludeLight 2 CameraMotion ParentItem 30000005 ParentItem 3",
        std::string("LWSC\n1\nAddNullObject \"unterminated") + std::string(1, '\0') + "AddNullObject b",
    };
    int n = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::string name = "hostile" + std::to_string(n++) + ".lws";
        fixtures::writeFile(folder, name, text);
        const ToolRun run = runTool(folder.file(""), name);
        // Exit 0 is expected: each text has an LWSC header, and the tool must report on what it
        // can instead of failing, crashing or hanging.
        EXPECT_EQ(run.status, 0) << run.output;
    }
}
