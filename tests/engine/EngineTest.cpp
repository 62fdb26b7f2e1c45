// The engine facade: shared registries, scene registration by name, the shown
// list, and by-name operations on names that are not registered.
#include <gtest/gtest.h>

#include "../assets/AssetFixtures.h"
#include "assets/SGI.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "engine/Engine3d.h"
#include "engine/Scene3d.h"

namespace {

// Each test gets its own scratch folder and builds its engine over that folder's data directory;
// SetUp stops the test if the folder could not be made.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.ok()); }
    fixtures::ScratchFolder folder;
};

TEST_F(EngineTest, startsWithTheDefaultTexture) {
    Engine3d engine(folder.data());
    // A new engine holds exactly one texture, named "NULL" at index 0 and without a pixel buffer,
    // while the second texture list and the scene list start empty.
    ASSERT_EQ(1, engine.textureList->getSize());
    EXPECT_EQ(String("NULL"), *engine.textureList->getName(0));
    EXPECT_EQ(nullptr, engine.textureList->getObject(0)->getBuffer());
    EXPECT_EQ(0, engine.textureList2->getSize());
    EXPECT_EQ(0, engine.sceneList->getSize());
}

TEST_F(EngineTest, fileArgumentIsAPathOnlyWhenTextFollowsASlash) {
    struct Case {
        const char* file;
        const char* path;
    };
    // A bare name becomes data/Scene/<name>.lws; text after a slash makes it a path used as given;
    // "dir/" has nothing after its slash, so it still gets the prefix and suffix.
    const Case cases[] = {
        {"intro", "data/Scene/intro.lws"},        {"dir/x.lws", "dir/x.lws"},
        {"dir/", "data/Scene/dir/.lws"},          {"/abs/y.lws", "/abs/y.lws"},
        {"data/Scene/x.lws", "data/Scene/x.lws"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String(c.path), Engine3d::scenePath(String(c.file), DataFolder())) << c.file;
    // another data folder: names follow it as the demo's files name files
    const DataFolder other("/demos/one");
    // With another data folder, a bare name goes under its Scene directory, a leading data/ is
    // replaced by the folder, and "dir/x.lws" lands beside the folder: /demos/dir/x.lws.
    EXPECT_EQ(String("/demos/one/Scene/intro.lws"), Engine3d::scenePath(String("intro"), other));
    EXPECT_EQ(String("/demos/one/Scene/x.lws"), Engine3d::scenePath(String("data/Scene/x.lws"), other));
    EXPECT_EQ(String("/demos/dir/x.lws"), Engine3d::scenePath(String("dir/x.lws"), other));
}

// A missing scene file still gives a registered, empty scene; a name is loaded and printed once.
TEST_F(EngineTest, sceneIsRegisteredOncePerName) {
    Engine3d engine(folder.data());
    testing::internal::CaptureStdout();
    // The first argument is the registration name and the second the scene file. The repeated name
    // "intro" is skipped and not printed, while "again" loads the intro file as a second, separate
    // scene.
    engine.addSceneSoftware(String("intro"), String("intro"));
    engine.addSceneSoftware(String("intro"), String("other"));
    engine.addSceneSoftware(String("again"), String("intro"));
    EXPECT_EQ("intro\nagain\n", testing::internal::GetCapturedStdout());
    ASSERT_EQ(2, engine.sceneList->getSize());
    Scene3d* intro = engine.getScene(String("intro"));
    ASSERT_NE(nullptr, intro);
    EXPECT_NE(intro, engine.getScene(String("again")));
    // The intro file does not exist, so the scene has no camera and no nodes.
    EXPECT_FALSE(intro->hasCamera());
    EXPECT_EQ(0, intro->getSceneNodes()->getSize());
    EXPECT_EQ(nullptr, engine.getScene(String("nothing")));
}

TEST_F(EngineTest, settingsReachTheNamedSceneOnly) {
    Engine3d engine(folder.data());
    testing::internal::CaptureStdout();
    engine.addSceneSoftware(String("a"), String("a"));
    engine.addSceneSoftware(String("b"), String("b"));
    // The loading output is read only to empty the capture.
    testing::internal::GetCapturedStdout();
    engine.setViewPort(String("a"), 0, 0, 32, 16);
    engine.setBackGroundColour(String("a"), 0x11, 0x22, 0x33);
    engine.setClearBackBufferWithColour(String("a"), true);
    Scene3d* a = engine.getScene(String("a"));
    Scene3d* b = engine.getScene(String("b"));
    EXPECT_EQ(32, a->getViewportWidth());
    EXPECT_EQ(16, a->getViewportHeight());
    EXPECT_EQ(0, b->getViewportWidth());
    EXPECT_TRUE(a->getClearBackBufferWithColour());
    EXPECT_FALSE(b->getClearBackBufferWithColour());

    engine.setScene(String("a"));
    // Only the shown scene runs. Clearing with red 0x11, green 0x22 and blue 0x33 gives 0x00112233
    // in each pixel, while b, never drawn, has no buffer yet.
    engine.run(1.0f);
    ASSERT_NE(nullptr, a->getFrameBuffer());
    EXPECT_EQ(0x00112233u, a->getFrameBuffer()[0]);
    EXPECT_EQ(nullptr, b->getFrameBuffer());
    EXPECT_EQ(0, engine.getSceneTurnCounter(String("a")));
}

TEST_F(EngineTest, shownListFollowsSetSceneAndShowScene) {
    Engine3d engine(folder.data());
    testing::internal::CaptureStdout();
    engine.addSceneSoftware(String("a"), String("a"));
    testing::internal::GetCapturedStdout();
    // showScene appends even a name that is already in the list, so the list holds "a" twice.
    engine.showScene(String("a"));
    engine.showScene(String("a"));
    EXPECT_EQ(2, engine.sceneShowList.getSize());
    // setScene replaces the whole shown list with this one name, even if no scene has it.
    engine.setScene(String("unknown"));
    ASSERT_EQ(1, engine.sceneShowList.getSize());
    EXPECT_EQ(String("unknown"), engine.sceneShowList.getString(0));
    engine.run(1.0f); // draws nothing
    EXPECT_EQ(nullptr, engine.getScene(String("a"))->getFrameBuffer());
}

TEST_F(EngineTest, unknownSceneNamesChangeNothing) {
    Engine3d engine(folder.data());
    // By-name setters do nothing for a name that is not registered, and they add no scene.
    engine.setViewPort(String("x"), 0, 0, 10, 10);
    engine.setBackGroundColour(String("x"), 1, 2, 3);
    engine.setClearBackBufferWithColour(String("x"), true);
    engine.setTransparent(String("x"), String("n"), String("i"), true);
    // An unknown name gives a turn counter of -1.
    EXPECT_EQ(-1, engine.getSceneTurnCounter(String("x")));
    EXPECT_EQ(0, engine.sceneList->getSize());
}

} // namespace
