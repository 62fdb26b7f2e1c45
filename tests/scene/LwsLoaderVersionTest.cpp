// Scene files of versions 4 and later: the newer dialect with an item id after
// the item keywords, extra per-item lines and plug-in blocks.

#include "TestData.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "scene/LwsLoader.h"
#include "assets/SGI.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "core/StringLinkedList.h"
#include "scene/ObjectInstance.h"
#include "scene/SceneNode.h"
#include "scene/Channel.h"
#include "scene/Motion.h"
#include "TestFolders.h"

namespace {

namespace fs = std::filesystem;

struct VersionScene {
    FileLookup files;
    ObjectLinkedList<SGI> textures;
    ObjectLinkedList<SGI> textures2;
    ObjectLinkedList<Mesh> meshes;
    ObjectArrayList<SceneNode> nodes;
    LwsLoader loader;
    LwsReadResult result;

    VersionScene() : loader(&textures, &textures2, &nodes, &meshes, DataFolder(), &files) {
        loader.setCompanionWriting(false);
    }
    void parseText(const std::string& text) {
        TempFolder folder("lwsversion");
        ASSERT_TRUE(folder.ok());
        folder.write("scene.lws", text);
        result = loader.read((folder.relative + "/scene.lws").c_str());
    }
    std::string name(int i) const {
        String* text = nodes.getName(i);
        return text != nullptr && text->getBuffer() != nullptr ? text->getBuffer() : "";
    }
    ObjectInstance* root(int i) const { return nodes.getObject(i) != nullptr ? nodes.getObject(i)->root : nullptr; }
};

std::string flatMotion() {
    std::string text = "NumChannels 9\n";
    for (int c = 0; c < 9; c++)
        text += "Channel " + std::to_string(c) + "\n{ Envelope\n  1\n  Key " +
                (c == 0   ? "2"
                 : c >= 6 ? "1"
                          : "0") +
                " 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n";
    return text;
}

float valueAt(Channel* channel, float frame) {
    channel->setSceneFrame(frame);
    return channel->getValue();
}

} // namespace

// Every item keyword with its id, and a plug-in block whose words would
// otherwise start constructs of their own.
TEST(LwsLoaderVersion, itemIdsAndPluginBlocksAreSkipped) {
    VersionScene scene;
    scene.parseText("LWSC\n5\n\nLoadObjectLayer 1 10000000 Objects/ship.lwo\nChangeObject 0\nObjectMotion\n" +
                    flatMotion() + "IKInitCustomFrame 0\nGoalStrength 1\nCtrlPosItemBlend 1\n" +
                    "Plugin ItemMotionHandler 1 Wobble\nLoadObjectLayer 1 rock.lwo\nParentItem 10000000\nEndPlugin\n" +
                    "AddNullObject 10000001 Pointer\nObjectMotion\n" + flatMotion() +
                    "AddBone 40000001\nBoneName Arm\nBoneRestLength 2.5\nParentItem 10000000\n" +
                    "AddLight 20000000\nLightName Sun\nShowLight 1 6\nLightMotion\n" + flatMotion() +
                    "AddCamera 30000000\nCameraName Camera\nShowCamera 1 14\nCameraMotion\n" + flatMotion());
    ASSERT_EQ(scene.nodes.getSize(), 5);
    EXPECT_EQ(scene.name(0), "ship");
    EXPECT_EQ(scene.name(1), "Pointer");
    EXPECT_EQ(scene.name(2), "Arm");
    EXPECT_EQ(scene.name(3), "Sun");
    EXPECT_EQ(scene.name(4), "(unnamed)");
    EXPECT_EQ(scene.root(0)->motion->sceneParentIndex, -1); // the plug-in's parent line was not read
    EXPECT_FLOAT_EQ(scene.root(2)->boneState->restLength, 2.5f);
    EXPECT_EQ(scene.root(3)->kind, ObjectInstance::KIND_LIGHT);
    EXPECT_FLOAT_EQ(valueAt(scene.root(3)->motion->getChannel(0), 0.0f), 2.0f);
    EXPECT_EQ(scene.root(4)->kind, ObjectInstance::KIND_CAMERA);
    ASSERT_EQ(scene.result.objectFiles.size(), 1u);
}

// Version 3 has no item ids: a load line's word after the layer is its path
// even when it looks like an id.
TEST(LwsLoaderVersion, versionThreeReadsNoItemIds) {
    VersionScene scene;
    scene.parseText("LWSC\n3\n\nLoadObjectLayer 1 10000000 ship.lwo\nObjectMotion\n" + flatMotion());
    ASSERT_GE(scene.nodes.getSize(), 1);
    EXPECT_EQ(scene.name(0), "10000000");
}

// The two sample files differ only in the version word and what version 5 adds.
TEST(LwsLoaderVersion, versionFiveSampleReadsLikeItsVersionThreeTwin) {
    SKIP_WITHOUT_TESTDATA("lightwave/scenes");
    const fs::path folder = fs::path(testdata::path("lightwave/scenes"));
    VersionScene newer, older;
    newer.result = newer.loader.read((folder / "move_x.lws").string().c_str());
    older.result = older.loader.read((folder / "move_x_oldformat_6.lws").string().c_str());
    ASSERT_EQ(newer.nodes.getSize(), older.nodes.getSize());
    ASSERT_GE(newer.nodes.getSize(), 2);
    EXPECT_EQ(newer.name(0), "simple_cube");
    for (int i = 0; i < newer.nodes.getSize(); i++) {
        SCOPED_TRACE(older.name(i));
        EXPECT_EQ(newer.name(i), older.name(i));
        ASSERT_NE(newer.root(i), nullptr);
        EXPECT_EQ(newer.root(i)->kind, older.root(i)->kind);
        Motion* a = newer.root(i)->motion;
        Motion* b = older.root(i)->motion;
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(a->getChannelCount(), b->getChannelCount());
        for (int channel = 0; channel < a->getChannelCount(); channel++)
            for (float frame : {0.0f, 10.0f, 20.0f, 33.0f, 40.0f, 60.0f})
                EXPECT_NEAR(valueAt(a->getChannel(channel), frame), valueAt(b->getChannel(channel), frame), 1e-4f)
                    << "channel " << channel << " frame " << frame;
    }
    // the cube moves along x as its envelope says: 2.069 at 0.667 s (frame 20)
    EXPECT_NEAR(valueAt(newer.root(0)->motion->getChannel(0), 20.0f), 2.0691f, 1e-3f);
}

// The newest sample: bones with ids, a long list of plug-in blocks.
TEST(LwsLoaderVersion, versionEightSampleHasItsBones) {
    SKIP_WITHOUT_TESTDATA("lightwave/scenes");
    const fs::path file = fs::path(testdata::path("lightwave/scenes")) / "WeightTest_rig.lws";
    VersionScene scene;
    scene.result = scene.loader.read(file.string().c_str());
    int bones = 0;
    for (int i = 0; i < scene.nodes.getSize(); i++)
        if (scene.root(i) != nullptr && scene.root(i)->kind == ObjectInstance::KIND_BONE)
            bones++;
    EXPECT_EQ(bones, 2);
    EXPECT_EQ(scene.name(0), "WeightTest");
}
