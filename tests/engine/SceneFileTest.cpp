// Scenes loaded from scene files through the engine, as the player does it: a
// small scene written in each dialect is drawn and turns once over its preview
// range, and every sample scene file loads and runs without a fault.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../assets/AssetFixtures.h"
#include "EngineTestSupport.h"
#include "TestData.h"
#include "core/ObjectArrayList.h"
#include "engine/Engine3d.h"
#include "engine/Scene3d.h"

namespace {

const int kWidth = 64, kHeight = 48;
const unsigned int kColour = 0x00C08040;

// One channel envelope of the newer dialect: a single key at time 0.
std::string envelope(int channel, float value) {
    return "Channel " + std::to_string(channel) + "\n{ Envelope\n  1\n  Key " + std::to_string(value) +
           " 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n";
}

std::string motion9(float x, float y, float z) {
    std::string text = "NumChannels 9\n";
    const float values[9] = {x, y, z, 0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 9; i++)
        text += envelope(i, values[i]);
    return text;
}

// Preview 1 ... 60 (61 scene frames), a square 4 units in front of a camera at the origin.
std::string newerDialectScene() {
    return "LWSC\n3\n\nFirstFrame 1\nLastFrame 60\nPreviewFirstFrame 1\nPreviewLastFrame 60\n\n"
           "LoadObjectLayer 1 Objects/square.lwo\nObjectMotion\n" +
           motion9(0, 0, 4) +
           "\nAmbientColor 1 1 1\nAmbientIntensity 0.5\n"
           "\nAddCamera 30000000\nCameraName Camera\nCameraMotion\n" +
           motion9(0, 0, 0);
}

std::string olderDialectScene() {
    return "LWSC\n1\n\nFirstFrame 1\nLastFrame 60\nPreviewFirstFrame 1\nPreviewLastFrame 60\n\n"
           "LoadObject Objects\\square.lwo\nObjectMotion (unnamed)\n  9\n  1\n"
           "  0 0 4 0 0 0 1 1 1\n  0 0 0 0 0\nEndBehavior 1\n\n"
           "CameraMotion (unnamed)\n  9\n  1\n  0 0 0 0 0 0 1 1 1\n  0 0 0 0 0\nEndBehavior 1\n";
}

// The same with a light ahead of the camera whose motion, as usual in this dialect, is
// named "(unnamed)" like the camera's: the light's node carries that name, and the
// scene must still be seen through the camera, not from the light 5 units above.
std::string olderDialectSceneWithLight() {
    const std::string scene = olderDialectScene();
    const size_t camera = scene.find("CameraMotion");
    return scene.substr(0, camera) +
           "AddLight\nLightName Light\nShowLight 1 7\nLightMotion (unnamed)\n  9\n  1\n"
           "  0 5 0 0 0 0 1 1 1\n  0 0 0 0 0\nEndBehavior 1\nLightColor 255 255 255\nLgtIntensity 1.0\n\n" +
           scene.substr(camera);
}

class SceneFileTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        std::vector<unsigned char> rgba;
        for (int i = 0; i < 8 * 8; i++) {
            rgba.push_back(0xC0);
            rgba.push_back(0x80);
            rgba.push_back(0x40);
            rgba.push_back(0xFF);
        }
        fixtures::writeFile(folder, "data/texturer/square.rgb", fixtures::sgiImage(8, 8, rgba));
        fixtures::writeFile(folder, "data/object/vertexe/square.vertexe",
                            enginetest::squareMesh("data/texturer/square.rgb"));
    }
    fixtures::ScratchFolder folder;
};

// The whole road: file, assembly, frames. The square covers columns 16 ... 47 and rows
// 12 ... 35 (see ScenePixelTest); 61 scene frames wrap after the 60th step of 1.
TEST_P(SceneFileTest, sceneTurnsOnceOverItsPreviewRangeAndShowsItsSquare) {
    const std::string kind = GetParam();
    const std::string text = kind == "newer"   ? newerDialectScene()
                             : kind == "older" ? olderDialectScene()
                                               : olderDialectSceneWithLight();
    fixtures::writeFile(folder, "data/Scene/square.lws", text);
    Engine3d engine(folder.data());
    testing::internal::CaptureStdout();
    engine.addSceneSoftware(String("square"), String("square"));
    EXPECT_EQ("square\n", testing::internal::GetCapturedStdout());
    Scene3d* scene = engine.getScene(String("square"));
    ASSERT_NE(nullptr, scene);
    ASSERT_TRUE(scene->hasCamera());
    EXPECT_EQ(ObjectInstance::KIND_CAMERA, scene->getCamera()->kind);
    EXPECT_FLOAT_EQ(61.0f, scene->getNumberOfSceneFrames());
    engine.setViewPort(String("square"), 0, 0, kWidth, kHeight);
    engine.setScene(String("square"));

    for (int frame = 1; frame <= 59; frame++)
        engine.run(1.0f);
    EXPECT_EQ(0, engine.getSceneTurnCounter(String("square")));
    engine.run(1.0f);
    EXPECT_EQ(1, engine.getSceneTurnCounter(String("square")));
    EXPECT_FLOAT_EQ(0.0f, scene->getTime());

    const unsigned int* pixels = scene->getFrameBuffer();
    ASSERT_NE(nullptr, pixels);
    int drawn = 0;
    for (int row = 0; row < kHeight; row++)
        for (int column = 0; column < kWidth; column++) {
            const bool inside = column >= 16 && column < 48 && row >= 12 && row < 36;
            const bool isDrawn = scene->getDepthBuffer()[row * kWidth + column] < Scene3d::CLEAR_DEPTH;
            EXPECT_EQ(inside, isDrawn) << column << " " << row;
            drawn += isDrawn;
            if (inside) {
                EXPECT_EQ(kColour, pixels[row * kWidth + column]) << column << " " << row;
            }
        }
    EXPECT_EQ(32 * 24, drawn);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, SceneFileTest, ::testing::Values("newer", "older", "olderWithLight"));

// The .lws files of a folder, sorted.
std::vector<std::string> scenesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lws") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each scene file of the folder is copied into a scratch folder (the parser writes its companion
// beside it), loaded twice (from the file, then from the companion) and run through more than a
// whole turn. Its meshes are not copied and leave null objects.
void loadAndRunEverySceneIn(const std::string& source) {
    const std::vector<std::string> names = scenesIn(source);
    ASSERT_FALSE(names.empty()) << source;
    fixtures::ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string text = fixtures::readFile(source + "/" + name);
        fixtures::writeFile(folder, "data/Scene/" + name, text);
        const std::string path = "data/Scene/" + name;
        for (int pass = 0; pass < 2; pass++) {
            Engine3d engine(folder.data());
            testing::internal::CaptureStdout();
            engine.addSceneSoftware(String("s"), String(path.c_str()));
            testing::internal::GetCapturedStdout();
            Scene3d* scene = engine.getScene(String("s"));
            ASSERT_NE(nullptr, scene);
            engine.setViewPort(String("s"), 0, 0, kWidth, kHeight);
            engine.setScene(String("s"));
            const int frames = std::min(200, static_cast<int>(scene->getNumberOfSceneFrames()) + 2);
            for (int frame = 0; frame < frames; frame++)
                engine.run(1.0f);
        }
    }
}

// The bundled sample demo's scenes, both dialects.
TEST(SampleScenes, everyBundledSceneLoadsAndRuns) {
    loadAndRunEverySceneIn(std::string(DEMOPLAY_SOURCE_DIR) + "/data/Scene");
}

// Real scene files of other authors, both dialects, most of their meshes missing.
TEST(SampleScenes, everySampleSceneLoadsAndRuns) {
    SKIP_WITHOUT_TESTDATA("lightwave/scenes");
    loadAndRunEverySceneIn(testdata::path("lightwave/scenes"));
}

} // namespace
