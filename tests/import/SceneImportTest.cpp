// Whole scenes: the sample LightWave scenes imported and played in capture
// mode, and the importer's bookkeeping (playlists, caches, reruns, soundtrack).

#include <gtest/gtest.h>

#include <map>

#include "ImportFixtures.h"

using namespace importfixtures;

namespace {

// Root of the sample LightWave scenes in the shared test data; each test that uses it first skips
// through SKIP_WITHOUT_SAMPLES when that folder is absent.
std::string scenes() {
    return kShared + "/lightwave/scenes";
}

// A pixel counts as part of the object when its three channels sum above 30. Against the black
// backdrop that move_x writes ("0 0 0"), this picks out the lit cube.
bool bright(int r, int g, int b) {
    return r + g + b > 30;
}

// Every file below folder with its bytes.
std::map<std::string, std::string> contents(const std::string& folder) {
    // Keys are paths relative to folder, so two imports into the same folder compare equal as
    // whole maps. std::map keeps them sorted, so the order in which directories are walked does
    // not matter.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = readBytes(entry.path().string());
    return files;
}

} // namespace

// The if has no braces, so GTEST_SKIP alone is its body. The caller's semicolon after the macro
// ends that statement, so the skip returns from the test body as usual.
#define SKIP_WITHOUT_SAMPLES()                                                                                         \
    SKIP_WITHOUT_TESTDATA("lightwave/scenes");                                                                         \
    if (!toolsBuilt())                                                                                                 \
    GTEST_SKIP() << "demoplay or demoplay-import is not built"

// Every scene whose objects are all at hand imports and plays.
TEST(SceneImport, sampleScenesImportAndPlay) {
    SKIP_WITHOUT_SAMPLES();
    Scratch folder;
    std::string names;
    // rfind with position 0 is a prefix test: only files named move_* are picked. Each path is
    // single-quoted for the shell, since the importer runs as one command line.
    for (const auto& entry : fs::directory_iterator(scenes()))
        if (entry.path().filename().string().rfind("move_", 0) == 0)
            names += " '" + entry.path().string() + "'";
    RunResult imported = run(folder.path, kImporter + names + " --into data");
    ASSERT_EQ(imported.status, 0) << imported.output;
    // An object a scene names but the importer cannot find would be listed after "not found". Its
    // absence means every object of every move_ scene was at hand.
    EXPECT_EQ(imported.output.find("not found"), std::string::npos) << imported.output;
    // ballcone is imported on its own with --fit into the same data folder, so the single player
    // run below must announce all four scenes.
    RunResult fitted = run(folder.path, kImporter + " '" + scenes() + "/ballcone.lws' --into data --fit");
    ASSERT_EQ(fitted.status, 0) << fitted.output;
    EXPECT_NE(fitted.output.find("fit: scene scaled by"), std::string::npos) << fitted.output;
    RunResult played = run(folder.path, kPlayer + " --capture out --fps 5");
    ASSERT_EQ(played.status, 0) << played.output;
    for (const char* scene : {"move_x", "move_x_oldformat_6", "move_xz_bezier", "ballcone"})
        EXPECT_NE(played.output.find(std::string(scene) + " from frame"), std::string::npos) << scene;
}

// The cube moves along x as its envelope says: 0 at frame 0, +2.07 at frame
// 20, -2.37 at frame 40 (keys at 0, 0.667 and 1.333 s), the camera looking
// along +z, so its pixels go right and then left of where they started.
TEST(SceneImport, moveXCubeMovesAsItsEnvelopeSays) {
    SKIP_WITHOUT_SAMPLES();
    Scratch folder;
    RunResult imported = run(folder.path, kImporter + " '" + scenes() + "/move_x.lws' --into data");
    ASSERT_EQ(imported.status, 0) << imported.output;
    // 33.333333 is 1000 / 30, the milliseconds per frame of a 30 fps scene. The scene name leads
    // each record.
    EXPECT_EQ(readBytes(folder / "data/scenetimesync.txt"), "move_x 33.333333\n");
    EXPECT_EQ(readBytes(folder / "data/scenebackground.txt"), "move_x 0 0 0\n");
    // 30 captured frames a second at 1000/30 ms per animation frame: frame n is animation frame n
    RunResult played = run(folder.path, kPlayer + " --capture out --fps 30");
    ASSERT_EQ(played.status, 0) << played.output;
    // pixelsWhere returns the count of bright pixels and writes their mean column into x[i]. More
    // than 1000 such pixels means the cube is actually on screen in that frame.
    double x[3] = {0, 0, 0};
    const int frames[3] = {0, 20, 40};
    for (int i = 0; i < 3; i++) {
        PictureReader frame;
        char name[32];
        std::snprintf(name, sizeof name, "out/frame_%06d.png", frames[i]);
        ASSERT_TRUE(frame.readFile(folder / name)) << frame.error;
        EXPECT_GT(pixelsWhere(frame, bright, &x[i]), 1000) << "frame " << frames[i];
    }
    // A 100-pixel margin each way: frame 20 must lie right of frame 0, and frame 40 left of it.
    EXPECT_GT(x[1], x[0] + 100.0);
    EXPECT_LT(x[2], x[0] - 100.0);
}

// ballcone's camera stands about 290 units away: only --fit brings both objects into reach.
TEST(SceneImport, ballconeFitShowsBothObjects) {
    SKIP_WITHOUT_SAMPLES();
    for (bool fit : {false, true}) {
        SCOPED_TRACE(fit ? "--fit" : "as modelled");
        Scratch folder;
        RunResult imported =
            run(folder.path, kImporter + " '" + scenes() + "/ballcone.lws' --into data" + (fit ? " --fit" : ""));
        ASSERT_EQ(imported.status, 0) << imported.output;
        if (!fit) {
            // Only the unfitted import warns the user, since its camera leaves both objects out of
            // reach.
            EXPECT_NE(imported.output.find("try --fit"), std::string::npos) << imported.output;
        }
        RunResult played = run(folder.path, kPlayer + " --capture out --fps 10");
        ASSERT_EQ(played.status, 0) << played.output;
        int green = 0, red = 0;
        // At most 20 frames are read; the loop stops at the first frame file that does not exist.
        for (int n = 0; n < 20; n++) {
            PictureReader frame;
            char name[32];
            std::snprintf(name, sizeof name, "out/frame_%06d.png", n);
            if (!frame.readFile(folder / name))
                break;
            // A pixel is green when g exceeds 40 and is more than twice both r and b; red is the
            // same test with r. Each colour is summed over all captured frames.
            green += pixelsWhere(frame, [](int r, int g, int b) { return g > 40 && g > 2 * r && g > 2 * b; });
            red += pixelsWhere(frame, [](int r, int g, int b) { return r > 40 && r > 2 * g && r > 2 * b; });
        }
        if (fit) {
            EXPECT_GT(green, 1000);
            EXPECT_GT(red, 1000);
        } else {
            // As modelled, no frame may show either object at all.
            EXPECT_EQ(green + red, 0);
        }
    }
}

// A second run gives the same folder; a stale cache of a rewritten file goes.
TEST(SceneImport, rerunGivesTheSameFolderAndDropsStaleCaches) {
    SKIP_WITHOUT_SAMPLES();
    Scratch folder;
    // The pre-existing "intro" entries check that the importer appends its scenes after earlier
    // lines. They also check that a rerun does not list move_x or ballcone twice.
    writeBytes(folder / "data/scene.txt", "intro\n");
    writeBytes(folder / "data/scenetimesync.txt", "intro 50\n");
    const std::string command =
        kImporter + " '" + scenes() + "/move_x.lws' '" + scenes() + "/ballcone.lws' --into data --fit";
    ASSERT_EQ(run(folder.path, command).status, 0);
    const std::map<std::string, std::string> first = contents(folder / "data");
    // These three caches are overwritten with junk. The second run must rewrite each of them,
    // because the folder comparison below includes their bytes.
    writeBytes(folder / "data/Scene/move_x.ch", "stale");
    writeBytes(folder / "data/object/vertbin/simple_cube.vertbin", "stale");
    writeBytes(folder / "data/texturerbin/simple_cube_Default.bin", "stale");
    ASSERT_EQ(run(folder.path, command).status, 0);
    EXPECT_EQ(contents(folder / "data"), first);
    EXPECT_EQ(readBytes(folder / "data/scene.txt"), "intro\nmove_x\nballcone\n");
    EXPECT_EQ(readBytes(folder / "data/scenetimesync.txt"), "intro 50\nmove_x 33.333333\nballcone 33.333333\n");
}

TEST(SceneImport, missingObjectsAreListedAndBadSoundtracksRefused) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay-import is not built";
    Scratch folder;
    // A scene that loads one missing object, at 25 fps and a backdrop of (1, 0.5, 0). 1000 / 25
    // gives 40 ms. 0.5 * 255 = 127.5, written as 128.
    writeBytes(folder / "in/lost.lws", "LWSC\n3\n\nLoadObjectLayer 1 Objects/nowhere.lwo\nFramesPerSecond 25\n"
                                       "BackdropColor 1 0.5 0\n");
    RunResult imported = run(folder.path, kImporter + " in/lost.lws --into data");
    // A missing object is reported but does not fail the import.
    EXPECT_EQ(imported.status, 0) << imported.output;
    EXPECT_NE(imported.output.find("not found (1):\n  Objects/nowhere.lwo"), std::string::npos) << imported.output;
    EXPECT_EQ(readBytes(folder / "data/scenetimesync.txt"), "lost 40\n");
    EXPECT_EQ(readBytes(folder / "data/scenebackground.txt"), "lost 255 128 0\n");
    // 5000 'x' bytes are no valid MP3. The importer must exit non-zero and copy nothing into
    // data/MP3.
    writeBytes(folder / "noise.mp3", std::string(5000, 'x'));
    RunResult refused = run(folder.path, kImporter + " --into data --soundtrack noise.mp3");
    EXPECT_NE(refused.status, 0);
    EXPECT_FALSE(fs::exists(folder / "data/MP3/kaleidon.mp3"));
    const std::string tune = std::string(DEMOPLAY_SOURCE_DIR) + "/data/MP3/kaleidon.mp3";
    RunResult accepted = run(folder.path, kImporter + " --into data --soundtrack '" + tune + "'");
    EXPECT_EQ(accepted.status, 0) << accepted.output;
    // A real soundtrack from the source tree is copied byte for byte under its own file name.
    EXPECT_EQ(readBytes(folder / "data/MP3/kaleidon.mp3"), readBytes(tune));
}

// The reach is measured on a copy of the scene without its textures: the
// engine's messages about that copy stay unsaid. What the importer says about
// the author's files carries its own name.
TEST(SceneImport, reachPassIsSilentAndMessagesCarryTheImportersName) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay-import is not built";
    Scratch folder;
    writeBox(folder);
    writeBytes(folder / "in/quiet.lws", "LWSC\n1\n\nPreviewFirstFrame 0\nPreviewLastFrame 10\n\nLoadObject box.obj\n"
                                        "ObjectMotion (unnamed)\n  9\n  1\n  0 0 0 0 0 0 1 1 1\n  0 0 0 0 0\n"
                                        "CameraMotion (unnamed)\n  9\n  1\n  0 0 -5 0 0 0 1 1 1\n  0 0 0 0 0\n");
    // Runs once plainly and once with --fit; both must stay silent about textures and produce the
    // texture file.
    for (const char* options : {"", " --fit"}) {
        RunResult imported = run(folder.path, kImporter + " in/quiet.lws --into data" + options);
        ASSERT_EQ(imported.status, 0) << imported.output;
        EXPECT_EQ(imported.output.find("texture missing"), std::string::npos) << imported.output;
        EXPECT_EQ(imported.output.find("demoplay:"), std::string::npos) << imported.output;
        EXPECT_TRUE(fs::exists(folder / "data/texturer/box_orange.rgb"));
    }
    RunResult failed = run(folder.path, kImporter + " in/nowhere.lws --into data");
    EXPECT_NE(failed.status, 0);
    // rfind at 0 checks that the error output begins with the importer's own name.
    EXPECT_EQ(failed.output.rfind("demoplay-import: ", 0), 0u) << failed.output;
}
