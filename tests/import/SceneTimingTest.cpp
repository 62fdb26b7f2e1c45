// Imported scenes move as the modeller shows them: the last key's value held to
// the last frame, key times at other frame rates, version 2 key lists. Each
// scene is made here, imported, and played by the player in capture mode at the
// scene's own frame rate, so captured frame n is the modeller's frame n; a
// box's place on screen says where the player put it.

#include <gtest/gtest.h>

#include <cmath>

#include "ImportFixtures.h"

using namespace importfixtures;

namespace {

// The older dialect: one key list, nine values and "frame linear t c b" a key.
std::string keyListMotion(const char* keyword, const std::vector<std::pair<int, double>>& xKeys, double z) {
    std::string text = std::string(keyword) + " (unnamed)\n  9\n  " + std::to_string(xKeys.size()) + "\n";
    for (const auto& key : xKeys)
        text += "  " + std::to_string(key.second) + " 0 " + std::to_string(z) + " 0 0 0 1 1 1\n  " +
                std::to_string(key.first) + " 1 0 0 0\n";
    return text + "EndBehavior 1\n";
}

// The newer dialect: one envelope a channel, times in seconds, span type 3 (linear).
std::string envelopeMotion(const char* keyword, int channels, const std::vector<std::pair<double, double>>& xKeys,
                           double z) {
    std::string text = std::string(keyword) + "\nNumChannels " + std::to_string(channels) + "\n";
    for (int c = 0; c < channels; c++) {
        std::vector<std::pair<double, double>> keys = {{0.0, c == 2 ? z : c >= 6 ? 1.0 : 0.0}};
        if (c == 0)
            keys = xKeys;
        text += "Channel " + std::to_string(c) + "\n{ Envelope\n  " + std::to_string(keys.size()) + "\n";
        for (const auto& key : keys)
            text += "  Key " + std::to_string(key.second) + " " + std::to_string(key.first) + " 3 0 0 0 0 0 0\n";
        text += "  Behaviors 1 1\n}\n";
    }
    return text;
}

std::string olderScene(int lastFrame, const std::vector<std::pair<int, double>>& xKeys) {
    return "LWSC\n1\n\nPreviewFirstFrame 0\nPreviewLastFrame " + std::to_string(lastFrame) +
           "\nFramesPerSecond 30\n\nLoadObject box.obj\n" + keyListMotion("ObjectMotion", xKeys, 0.0) +
           "\nCameraMotion (unnamed)\n  9\n  1\n  0 0 -10 0 0 0 1 1 1\n  0 0 0 0 0\nEndBehavior 1\n";
}

std::string newerScene(int fps, int lastFrame, const std::vector<std::pair<double, double>>& xKeys) {
    return "LWSC\n3\n\nPreviewFirstFrame 0\nPreviewLastFrame " + std::to_string(lastFrame) + "\nFramesPerSecond " +
           std::to_string(fps) + "\n\nLoadObjectLayer 1 box.obj\n" + envelopeMotion("ObjectMotion", 9, xKeys, 0.0) +
           "\nCameraName Camera\nCameraMotion\n" + envelopeMotion("", 6, {{0.0, 0.0}}, -10.0).substr(1);
}

struct Played {
    RunResult import;
    RunResult play;
    int frames = 0;
};

// Imports in/NAME.lws and captures it at fps frames a second, 320 x 240.
Played importAndPlay(const Scratch& folder, const std::string& name, int fps) {
    Played played;
    played.import = run(folder.path, kImporter + " in/" + name + ".lws --into data");
    if (played.import.status != 0)
        return played;
    played.play = run(folder.path, kPlayer + " --capture out --size 320x240 --fps " + std::to_string(fps));
    while (fs::exists(folder / ("out/frame_" + std::string(6 - std::to_string(played.frames).size(), '0') +
                                std::to_string(played.frames) + ".png")))
        played.frames++;
    return played;
}

bool lit(int r, int g, int b) {
    return r + g + b > 30;
}

// The box's mean x on screen in captured frame n, -1 without it.
double boxX(const Scratch& folder, int n) {
    char name[40];
    std::snprintf(name, sizeof name, "out/frame_%06d.png", n);
    PictureReader frame;
    if (!frame.readFile(folder / name))
        return -1.0;
    double x = -1.0;
    return pixelsWhere(frame, lit, &x) > 20 ? x : -1.0;
}

// Screen x of a point at x, 10 units in front of the camera: 53 degrees across 320 columns.
double screenX(double x) {
    return 160.0 + x / 10.0 * 160.0 / std::tan(26.5 * M_PI / 180.0);
}

} // namespace

// The box reaches x = 2 at frame 10 and stays there: from the last key on, the
// player holds the value of the frame before that key (x = 1.8 here) unless
// the importer mends it. The scene also plays through its last frame, 20.
TEST(SceneTiming, motionsHoldTheirLastKeyToTheLastFrame) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    const struct {
        const char* dialect;
        std::string scene;
    } cases[] = {
        {"older", olderScene(20, {{0, 0.0}, {10, 2.0}})},
        {"newer", newerScene(30, 20, {{0.0, 0.0}, {10.0 / 30.0, 2.0}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialect);
        Scratch folder;
        writeBox(folder);
        writeBytes(folder / "in/hold.lws", c.scene);
        const Played played = importAndPlay(folder, "hold", 30);
        ASSERT_EQ(played.import.status, 0) << played.import.output;
        ASSERT_EQ(played.play.status, 0) << played.play.output;
        EXPECT_EQ(played.frames, 21) << "frames 0 to 20, as the modeller plays them";
        EXPECT_NEAR(boxX(folder, 0), screenX(0.0), 1.5);
        EXPECT_NEAR(boxX(folder, 5), screenX(1.0), 1.5);
        for (int n = 10; n < played.frames; n++)
            EXPECT_NEAR(boxX(folder, n), screenX(2.0), 1.5) << "frame " << n;
    }
}

// A key one second in reaches its place at the scene's frame rate, and the
// capture at that rate shows it there: wall-clock timing as in the modeller.
TEST(SceneTiming, keysInSecondsKeepTheirTimeAtEveryFrameRate) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    for (int fps : {24, 25, 60}) {
        SCOPED_TRACE(std::to_string(fps) + " frames a second");
        Scratch folder;
        writeBox(folder);
        writeBytes(folder / "in/rate.lws", newerScene(fps, fps + fps / 2, {{0.0, 0.0}, {1.0, 2.0}}));
        const Played played = importAndPlay(folder, "rate", fps);
        ASSERT_EQ(played.import.status, 0) << played.import.output;
        ASSERT_EQ(played.play.status, 0) << played.play.output;
        EXPECT_NEAR(std::strtod(readBytes(folder / "data/scenetimesync.txt").substr(5).c_str(), nullptr), 1000.0 / fps,
                    1e-5);
        // the record's milliseconds are rounded (16.666667 at 60): the capture may take one frame more
        EXPECT_NEAR(played.frames, fps + fps / 2 + 1, 1);
        const int quarter = fps / 4;
        EXPECT_NEAR(boxX(folder, quarter), screenX(2.0 * quarter / fps), 1.5);
        EXPECT_NEAR(boxX(folder, fps - 1), screenX(2.0 * (fps - 1) / fps), 1.5);
        EXPECT_NEAR(boxX(folder, fps), screenX(2.0), 1.5) << "the key's frame";
        EXPECT_NEAR(boxX(folder, played.frames - 1), screenX(2.0), 1.5);
    }
}

// Version 2 keeps a key list per channel with times in seconds. The box goes
// 0 -> 2 -> -2 in x at 0, 0.5 and 1 s (spline keys), and up in y on keys at
// other times (so the channels share no frames); the camera has six channels.
TEST(SceneTiming, version2ScenesMoveAsTheirKeysSay) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    Scratch folder;
    writeBox(folder);
    std::string scene = "LWSC\n2\n\nPreviewFirstFrame 0\nPreviewLastFrame 30\nFramesPerSecond 30\n\n"
                        "LoadObject box.obj\nObjectMotion (unnamed)\n  9\n"
                        "  3\n  0 0 0 0 0 0\n  2 0.5 0 0 0 0\n  -2 1.0 0 0 0 0\n"
                        "  2\n  0 0 3 0 0 0\n  0.5 0.8 3 0 0 0\n";
    for (int c = 2; c < 9; c++)
        scene += "  1\n  " + std::string(c >= 6 ? "1" : "0") + " 0 0 0 0 0\n";
    scene += "Pre/PostBehavior";
    for (int c = 0; c < 9; c++)
        scene += " 1 1";
    scene += "\n\nAddCamera\nCameraName Camera\nShowCamera 1 -1 0.1 0.8 0.1\nCameraMotion (unnamed)\n  6\n";
    for (int c = 0; c < 6; c++)
        scene += "  1\n  " + std::string(c == 2 ? "-10" : "0") + " 0 0 0 0 0\n";
    scene += "Pre/PostBehavior 1 1 1 1 1 1 1 1 1 1 1 1\n";
    writeBytes(folder / "in/old.lws", scene);
    const Played played = importAndPlay(folder, "old", 30);
    ASSERT_EQ(played.import.status, 0) << played.import.output;
    ASSERT_EQ(played.play.status, 0) << played.play.output;
    EXPECT_EQ(played.frames, 31);
    EXPECT_NEAR(boxX(folder, 0), screenX(0.0), 1.5);
    EXPECT_NEAR(boxX(folder, 15), screenX(2.0), 1.5);
    EXPECT_NEAR(boxX(folder, 30), screenX(-2.0), 1.5);
}

// The same scene from the modeller in version 2 and in version 3: the cube is
// where the version 3 file puts it in every frame.
TEST(SceneTiming, version2AndVersion3OfOneSceneAgree) {
    SKIP_WITHOUT_TESTDATA("lightwave/scenes");
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    const std::string scenes = kShared + "/lightwave/scenes";
    std::vector<double> x[2];
    int index = 0;
    for (const char* name : {"move_x_oldformat_56", "move_x_oldformat_6"}) {
        Scratch folder;
        RunResult imported = run(folder.path, kImporter + " '" + scenes + "/" + name + ".lws' --into data");
        ASSERT_EQ(imported.status, 0) << imported.output;
        RunResult played = run(folder.path, kPlayer + " --capture out --size 320x240 --fps 30");
        ASSERT_EQ(played.status, 0) << played.output;
        for (int n = 0; n <= 60; n += 5)
            x[index].push_back(boxX(folder, n));
        index++;
    }
    for (size_t n = 0; n < x[0].size(); n++) {
        EXPECT_GT(x[1][n], 0.0) << "frame " << n * 5;
        EXPECT_NEAR(x[0][n], x[1][n], 1.0) << "frame " << n * 5;
    }
}
