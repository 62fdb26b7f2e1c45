// Scene file parser: small scene texts of both dialects, the scrambled
// companion, hostile files and the sample scenes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "core/DataFolder.h"
#include "scene/LwsLoader.h"
#include "assets/SGI.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "core/StringLinkedList.h"
#include "scene/ObjectInstance.h"
#include "scene/SceneNode.h"
#include "scene/Channel.h"
#include "scene/Motion.h"
#include "TestData.h"
#include "TestFolders.h"

namespace {

namespace fs = std::filesystem;

// The registries and node list a scene hands to its parser. Meshes are
// declared first so that the nodes (which only borrow them) go first.
struct ParsedScene {
    // This lookup is shared by every read of this scene object.
    FileLookup files;
    ObjectLinkedList<SGI> textures;
    ObjectLinkedList<SGI> textures2;
    ObjectLinkedList<Mesh> meshes;
    // Nodes go last among the owned lists, so they are destroyed before the meshes they borrow.
    ObjectArrayList<SceneNode> nodes;
    LwsLoader loader;
    // This holds the result of the latest read; tests that call loader.read themselves store it
    // here too.
    LwsReadResult result;

    explicit ParsedScene(const DataFolder& data = DataFolder())
        : loader(&textures, &textures2, &nodes, &meshes, data, &files) {
        // Companion writing is off by default, so parse tests never leave a companion file beside
        // their temporary scene.
        loader.setCompanionWriting(false);
    }

    void parse(const std::string& text) {
        // Each parse writes its text into its own temporary folder and reads it back through a
        // relative path.
        TempFolder folder("lwstest");
        folder.write("scene.lws", text);
        std::string file = folder.relative + "/scene.lws";
        result = loader.read(file.c_str());
    }

    int nodeCount() const { return nodes.getSize(); }
    std::string nodeName(int i) const {
        String* name = nodes.getName(i);
        // A null name or buffer reads as an empty string, so tests can compare names without a
        // null check.
        return name != nullptr && name->getBuffer() != nullptr ? name->getBuffer() : "";
    }
    SceneNode* node(int i) const { return nodes.getObject(i); }
    ObjectInstance* root(int i) const { return node(i) != nullptr ? node(i)->root : nullptr; }
    // Each step returns null if the one before it is null, so a node without a root or motion
    // reads as null, not a crash.
    Motion* motion(int i) const { return root(i) != nullptr ? root(i)->motion : nullptr; }
};

// Newer-dialect envelope of one key per channel, all values 0 except scale 1.
std::string flatMotion60() {
    std::string text = "NumChannels 9\n";
    for (int c = 0; c < 9; c++) {
        // The first number after Key is the value, as newerDialectEnvelopesConvertUnits shows.
        // Channels 6–8 get 1 and the rest 0, and Behaviors 1 1 holds at both ends.
        text += "Channel " + std::to_string(c) + "\n{ Envelope\n  1\n  Key " + (c >= 6 ? "1" : "0") +
                " 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n";
    }
    return text;
}

// Older-dialect motion block body of one key.
const char* const kFlatMotion56 = "  9\n  1\n  0 0 0 0 0 0 1 1 1\n  0 0 0 0 0\n";

std::string objectScene3(const std::string& parentItem) {
    // This is a newer-dialect scene with one object and a flat motion; only the ParentItem word
    // changes from case to case.
    return "LWSC\n3\n\nLoadObjectLayer 1 Objects/ship.lwo\nObjectMotion\n" + flatMotion60() + "ParentItem " +
           parentItem + "\n";
}

float valueAt(Channel* channel, float frame) {
    // The same channel is reused, so segment-search state carries over between reads in a test.
    channel->setSceneFrame(frame);
    return channel->getValue();
}

} // namespace

// ---------------------------------------------------------------- parent links

struct ParentCase {
    // These are the expected sceneParent index, kind and number, and the bone-owner number.
    const char* item;
    int index, kind, number, boneOwner;
};

TEST(LwsLoaderParent, newerDialectItemNumbersBecomeSceneParentFields) {
    // The kind is the leading hex digit. Index and number are one more than the digits
    // convertHexaToNumber reads: 3 gives 4, and bone part 1 of "4001000a" gives 2. That item's low
    // part, 10, gives bone owner 11.
    const ParentCase cases[] = {
        {"10000003", 4, 1, 4, 4},
        {"4001000a", 2, 4, 2, 11},
        {"20000000", 1, 2, 1, 1},
        {"30000001", 2, 3, 2, 2},
    };
    for (const ParentCase& c : cases) {
        SCOPED_TRACE(c.item);
        ParsedScene scene;
        scene.parse(objectScene3(c.item));
        ASSERT_EQ(scene.nodeCount(), 1);
        Motion* motion = scene.motion(0);
        ASSERT_NE(motion, nullptr);
        EXPECT_EQ(motion->sceneParentIndex, c.index);
        EXPECT_EQ(motion->sceneParentKind, c.kind);
        EXPECT_EQ(motion->sceneParentNumber, c.number);
        EXPECT_EQ(motion->sceneBoneOwnerNumber, c.boneOwner);
        EXPECT_FALSE(motion->parentByName);
        // the node-level fields are the scene's to fill in later
        EXPECT_EQ(motion->parentIndex, -1);
        EXPECT_EQ(motion->parentKind, 0);
    }
}

TEST(LwsLoaderParent, aWordThatIsNoItemNumberIsAParentName) {
    ParsedScene scene;
    // A word that does not read as an item number is kept as a name, and the index stays -1.
    scene.parse(objectScene3("Spaceship"));
    Motion* motion = scene.motion(0);
    ASSERT_NE(motion, nullptr);
    EXPECT_TRUE(motion->parentByName);
    EXPECT_STREQ(motion->parentName.getBuffer(), "Spaceship");
    EXPECT_EQ(motion->sceneParentIndex, -1);
}

TEST(LwsLoaderParent, olderDialectParentIsADecimalObjectNumber) {
    const std::pair<const char*, int> cases[] = {{"1", 1}, {"12", 12}, {"7", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        ParsedScene scene;
        scene.parse(std::string("LWSC\n1\nLoadObject Objects\\a.lwo\nObjectMotion (unnamed)\n") + kFlatMotion56 +
                    "ParentObject " + c.first + "\n");
        ASSERT_NE(scene.motion(0), nullptr);
        // The older dialect uses the decimal number as the index as it stands, without the + 1
        // seen for item numbers.
        EXPECT_EQ(scene.motion(0)->sceneParentIndex, c.second);
        EXPECT_FALSE(scene.motion(0)->parentByName);
    }
}

TEST(LwsLoaderParent, itemNumbersReadLowerCaseHexadecimalDigits) {
    struct {
        const char* item;
        bool bonePart;
        int expected;
    } cases[] = {
        {"10000003", true, 3},   {"10000003", false, 3},    {"4001000a", true, 1},
        {"4001000a", false, 10}, {"4abc0002", true, 0xabc}, {"1000ffff", false, 0xffff},
        {"1000FFFF", false, 0},  {"3", false, 3},           {"4", true, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(LwsLoader::convertHexaToNumber(String(c.item), c.bonePart), c.expected);
    }
}

// ---------------------------------------------------------------- constructs

TEST(LwsLoaderScene, defaultCameraNameBecomesUnnamed) {
    ParsedScene scene;
    // The camera is named Camera in the file, but its node is named "(unnamed)".
    scene.parse("LWSC\n3\nAddCamera 30000000\nCameraName Camera\nShowCamera 1 -1 0 0 0\nCameraMotion\n" +
                flatMotion60());
    ASSERT_EQ(scene.nodeCount(), 1); // a camera in a scene without other nodes
    EXPECT_EQ(scene.nodeName(0), "(unnamed)");
    ASSERT_NE(scene.root(0), nullptr);
    EXPECT_EQ(scene.root(0)->kind, ObjectInstance::KIND_CAMERA);
    EXPECT_NE(scene.root(0)->motion, nullptr);
    // result.camera must point at the very instance stored as the node's root.
    EXPECT_EQ(scene.result.camera, scene.root(0));
}

TEST(LwsLoaderScene, ambientColourTimesIntensity) {
    ParsedScene scene;
    // 255 x 0.5 = 127.5 and 128 x 0.5 = 64: the colour is read on a 0–255 scale and multiplied by
    // the intensity.
    scene.parse("LWSC\n3\nAmbientColor 255 128 0\nAmbientIntensity 0.5\n");
    EXPECT_FLOAT_EQ(scene.result.ambient[0], 127.5f);
    EXPECT_FLOAT_EQ(scene.result.ambient[1], 64.0f);
    EXPECT_FLOAT_EQ(scene.result.ambient[2], 0.0f);
}

TEST(LwsLoaderScene, lightColoursByDialect) {
    struct {
        const char* version;
        const char* colour;
        float diffuse;
        float ambient;
    } cases[] = {
        // older: 255 / 255 x (1 + 1); ambient 255 / 255 x 0.25
        {"1", "255 255 255", 2.0f, 0.25f},
        // newer: colours from 0 to 1, ambient as read x intensity
        {"3", "0.5 0.5 0.5", 1.0f, 255.0f * 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ParsedScene scene;
        // The older dialect needs a motion name after LightMotion and its numeric block; the newer
        // one takes a newline and channel envelopes.
        std::string motion =
            std::string(c.version) == "1" ? std::string(" (unnamed)\n") + kFlatMotion56 : "\n" + flatMotion60();
        // This test spells the keyword AmbIntensity, where the one above uses AmbientIntensity;
        // the older expectation 255 / 255 x 0.25 needs it read.
        scene.parse(std::string("LWSC\n") + c.version + "\nAmbientColor 255 255 255\nAmbIntensity 0.25\n" +
                    "AddLight\nLightName Lamp\nShowLight 1 -1\nLightMotion" + motion + "LightColor " + c.colour +
                    "\nLightIntensity 1.0\nLightType 1\n");
        ASSERT_EQ(scene.nodeCount(), 1);
        EXPECT_EQ(scene.root(0)->kind, ObjectInstance::KIND_LIGHT);
        for (int i = 0; i < 3; i++) {
            EXPECT_FLOAT_EQ(scene.result.lightDiffuse[i], c.diffuse);
            EXPECT_FLOAT_EQ(scene.result.lightAmbient[i], c.ambient);
        }
    }
}

TEST(LwsLoaderScene, lightNodesAreNamedByDialect) {
    // In the older dialect the light node takes the name after LightMotion, here "Key"; LightName
    // is ignored for naming.
    ParsedScene older;
    older.parse(std::string("LWSC\n1\nAddLight\nLightName Lamp\nShowLight 1 7\nLightMotion Key\n") + kFlatMotion56);
    ParsedScene newer;
    newer.parse("LWSC\n3\nAddLight\nLightName Lamp\nShowLight 1 -1\nLightMotion\n" + flatMotion60());
    ASSERT_EQ(older.nodeCount(), 1);
    ASSERT_EQ(newer.nodeCount(), 1);
    EXPECT_EQ(older.nodeName(0), "Key");  // the motion's name
    EXPECT_EQ(newer.nodeName(0), "Lamp"); // the light's name
}

TEST(LwsLoaderScene, objectsOfOneFileShareANode) {
    ParsedScene scene;
    scene.parse(std::string("LWSC\n1\nLoadObject Objects\\ship.lwo\nObjectMotion (unnamed)\n") + kFlatMotion56 +
                "LoadObject Objects\\ship.lwo\nObjectMotion (unnamed)\n" + kFlatMotion56 +
                "AddNullObject Pivot\nLoadObject rock.lwo\n");
    // The two ship lines share one node, the null object gets its own, and the bare rock.lwo gets
    // a third.
    ASSERT_EQ(scene.nodeCount(), 3);
    EXPECT_EQ(scene.nodeName(0), "ship");
    EXPECT_EQ(scene.node(0)->instances->getSize(), 2);
    // Instances of one file share a node but each keeps its own Motion.
    EXPECT_NE(scene.node(0)->instances->getObject(0)->motion, scene.node(0)->instances->getObject(1)->motion);
    EXPECT_EQ(scene.nodeName(1), "Pivot");
    EXPECT_EQ(scene.nodeName(2), "rock"); // a bare file name keeps its name
    ASSERT_EQ(scene.result.objectFiles.size(), 3u);
    // The file part of each object path is rewritten into data/object/.
    EXPECT_STREQ(scene.result.objectFiles.at(0).getBuffer(), "data/object/ship.lwo");
    EXPECT_STREQ(scene.result.objectFiles.at(2).getBuffer(), "data/object/rock.lwo");
}

// The mesh file is the part after the last '/' or '\\' in both dialects; a
// separator of the other dialect once sent the lookup into a wrong folder.
TEST(LwsLoaderScene, objectPathTakesThePartAfterEitherSeparator) {
    struct {
        const char* header;
        const char* path;
    } cases[] = {
        {"LWSC\n1\nLoadObject ", "Objects\\floor.lwo"},
        {"LWSC\n1\nLoadObject ", "Objects/floor.lwo"},
        {"LWSC\n1\nLoadObject ", "C:\\work/Objects\\floor.lwo"},
        {"LWSC\n1\nLoadObject ", "floor.lwo"},
        {"LWSC\n3\nLoadObjectLayer 1 ", "Objects/floor.lwo"},
        {"LWSC\n3\nLoadObjectLayer 1 ", "Objects\\floor.lwo"},
        {"LWSC\n3\nLoadObjectLayer 1 ", "floor.lwo"},
    };
    for (const auto& c : cases) {
        ParsedScene scene;
        // Every spelling must reduce to floor.lwo. The third case mixes both separators, so only
        // the very last one of either kind may count.
        scene.parse(std::string(c.header) + c.path + "\n");
        ASSERT_EQ(scene.result.objectFiles.size(), 1u) << c.path;
        EXPECT_STREQ(scene.result.objectFiles.at(0).getBuffer(), "data/object/floor.lwo") << c.header << c.path;
        EXPECT_EQ(scene.nodeName(0), "floor") << c.path;
    }
}

TEST(LwsLoaderScene, versionWordChoosesTheDialect) {
    struct {
        const char* version;
        bool newer;
    } cases[] = {{"1", false}, {"2", false}, {"3", true}, {"4", true}, {"5", true}, {"8", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ParsedScene scene;
        // The preview range is read in both dialects, so the test checks that parsing went past
        // the version word.
        scene.parse(std::string("LWSC\n") + c.version + "\nPreviewFirstFrame 3\nPreviewLastFrame 40\n");
        EXPECT_EQ(scene.result.sceneVersion3, c.newer);
        EXPECT_EQ(scene.result.previewFirstFrame, 3);
        EXPECT_EQ(scene.result.previewLastFrame, 40);
    }
}

TEST(LwsLoaderScene, withoutHeaderNothingIsBuilt) {
    ParsedScene scene;
    scene.parse(std::string("LoadObject Objects\\ship.lwo\nObjectMotion (unnamed)\n") + kFlatMotion56 +
                "PreviewLastFrame 9\n");
    // Without the LWSC header, no line is acted on: no node is built and PreviewLastFrame 9 is not
    // read either.
    EXPECT_EQ(scene.nodeCount(), 0);
    EXPECT_EQ(scene.result.previewLastFrame, 0);
}

TEST(LwsLoaderScene, objectLinesAfterTheFirstLightAreSkipped) {
    ParsedScene scene;
    scene.parse(std::string("LWSC\n1\nAddLight\nLightName L\nShowLight 1 7\nLightMotion L\n") + kFlatMotion56 +
                "LoadObject Objects\\ship.lwo\nPreviewLastFrame 12\n");
    ASSERT_EQ(scene.nodeCount(), 1);
    EXPECT_EQ(scene.root(0)->kind, ObjectInstance::KIND_LIGHT);
    EXPECT_EQ(scene.result.previewLastFrame, 12);
}

TEST(LwsLoaderScene, bonesGetTheirNodeAtTheNextParentLine) {
    ParsedScene scene;
    // BoneFalloffType comes before AddBone and still reaches the bone. Fields are picked by
    // position: restY is the second rest-position number and restBank the third rest-direction
    // number.
    scene.parse("LWSC\n3\nLoadObjectLayer 1 Objects/arm.lwo\nObjectMotion\n" + flatMotion60() +
                "BoneFalloffType 2\nAddBone\nBoneName Upper\nShowBone 1 -1\nBoneActive 0\n"
                "BoneRestPosition 1 2 3\nBoneRestDirection 10 20 30\nBoneRestLength 0.5\nBoneStrength 2\n"
                "BoneMotion\n" +
                flatMotion60() +
                "ParentItem 10000000\n"
                "AddBone\nBoneName Orphan\nBoneMotion\n" +
                flatMotion60());
    // A bone's node is made only at its ParentItem line, so the second bone, which has none, adds
    // nothing.
    ASSERT_EQ(scene.nodeCount(), 2); // the orphan bone (no parent line) gets no node
    EXPECT_EQ(scene.nodeName(1), "Upper");
    ObjectInstance* bone = scene.root(1);
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->kind, ObjectInstance::KIND_BONE);
    EXPECT_EQ(bone->boneState->boneOwner, scene.root(0));
    EXPECT_EQ(bone->boneState->falloffType, 2);
    EXPECT_FLOAT_EQ(bone->boneState->restY, 2.0f);
    EXPECT_FLOAT_EQ(bone->boneState->restBank, 30.0f);
    EXPECT_FLOAT_EQ(bone->boneState->restLength, 0.5f);
    ASSERT_NE(bone->motion, nullptr);
    // Item 10000000 reads low part 0, so the index is 0 + 1 = 1 and the kind is 1, the object.
    EXPECT_EQ(bone->motion->sceneParentIndex, 1);
    EXPECT_EQ(bone->motion->sceneParentKind, 1);
}

TEST(LwsLoaderScene, pivotsAndEndBehaviourGoToTheCurrentMotion) {
    ParsedScene scene;
    // EndBehavior and the pivot lines name no item; they go to the motion read last.
    scene.parse(std::string("LWSC\n1\nLoadObject Objects\\a.lwo\nObjectMotion (unnamed)\n") + kFlatMotion56 +
                "EndBehavior 2\nPivotPoint 1 2 3\nPivotRotation 4 5 6\n");
    Motion* motion = scene.motion(0);
    ASSERT_NE(motion, nullptr);
    EXPECT_FLOAT_EQ(motion->pivotX, 1.0f);
    // PivotRotation is read in the order heading, pitch, bank, so the 4 and 6 land in pivotHeading
    // and pivotBank.
    EXPECT_FLOAT_EQ(motion->pivotZ, 3.0f);
    EXPECT_FLOAT_EQ(motion->pivotHeading, 4.0f);
    EXPECT_FLOAT_EQ(motion->pivotBank, 6.0f);
    for (int c = 0; c < 9; c++)
        EXPECT_EQ(motion->getChannel(c)->getEndBehavior(), 2);
}

// Without a light, the camera's parent and end lines are still the camera's,
// not the last object's.
TEST(LwsLoaderScene, cameraLinesInASceneWithoutLights) {
    ParsedScene scene;
    // With no light in the scene, the last motion read is the camera's, and EndBehavior and
    // ParentObject must go to it.
    scene.parse(std::string("LWSC\n1\nLoadObject Objects\\a.lwo\nObjectMotion (unnamed)\n") + kFlatMotion56 +
                "CameraMotion (unnamed)\n" + kFlatMotion56 + "EndBehavior 2\nParentObject 1\n");
    ASSERT_EQ(scene.nodeCount(), 2);
    EXPECT_EQ(scene.root(1)->kind, ObjectInstance::KIND_CAMERA);
    EXPECT_EQ(scene.motion(1)->sceneParentIndex, 1);
    EXPECT_EQ(scene.motion(1)->getChannel(0)->getEndBehavior(), 2);
    // The object keeps the defaults: no parent (-1) and end behaviour 1.
    EXPECT_EQ(scene.motion(0)->sceneParentIndex, -1);
    EXPECT_EQ(scene.motion(0)->getChannel(0)->getEndBehavior(), 1);
}

// Older-dialect lights are named after their motion, "(unnamed)" like the
// default camera: the camera still gets a camera node of its own.
TEST(LwsLoaderScene, cameraNeverJoinsALightNodeOfTheSameName) {
    ParsedScene scene;
    // Both the light's motion and the camera are named "(unnamed)"; the camera must not be added
    // as a second instance of the light node.
    scene.parse(std::string("LWSC\n1\nAddLight\nLightName Light\nShowLight 1 7\nLightMotion (unnamed)\n") +
                kFlatMotion56 + "CameraMotion (unnamed)\n" + kFlatMotion56);
    ASSERT_EQ(scene.nodeCount(), 2);
    EXPECT_EQ(scene.root(0)->kind, ObjectInstance::KIND_LIGHT);
    EXPECT_EQ(scene.root(1)->kind, ObjectInstance::KIND_CAMERA);
    EXPECT_EQ(scene.nodeName(1), "(unnamed)");
}

// ---------------------------------------------------------------- motions

TEST(LwsLoaderMotion, olderDialectKeyListFeedsAllNineChannels) {
    ParsedScene scene;
    // "9" after the motion name is the channel count and "2" the key count. Each key is nine
    // values, then a line whose first number is the frame.
    scene.parse("LWSC\n1\nLoadObject Objects\\a.lwo\nObjectMotion (unnamed) 9\n"
                "  2\n  1 2 3 90 0 0 1 1 1\n  0 0 0 0 0\n  11 2 3 180 0 0 2 1 1\n  10 1 0 0 0\n");
    Motion* motion = scene.motion(0);
    ASSERT_NE(motion, nullptr);
    ASSERT_EQ(motion->getChannelCount(), 9);
    for (int c = 0; c < 9; c++)
        EXPECT_EQ(motion->getChannel(c)->getKeyCount(), 2);
    // Channels are picked by their Motion constants, so X is the first of the nine numbers and
    // heading the fourth.
    EXPECT_FLOAT_EQ(valueAt(motion->getChannel(Motion::CHANNEL_HEADING), 0.0f), 90.0f);
    EXPECT_FLOAT_EQ(valueAt(motion->getChannel(Motion::CHANNEL_SCALE_X), 0.0f), 1.0f);
    // key 0 is linear: halfway along frames 0 ... 10
    EXPECT_NEAR(valueAt(motion->getChannel(Motion::CHANNEL_X), 5.0f), 6.0f, 1e-4);
    EXPECT_NEAR(valueAt(motion->getChannel(Motion::CHANNEL_HEADING), 5.0f), 135.0f, 1e-3);
}

TEST(LwsLoaderMotion, newerDialectEnvelopesConvertUnits) {
    ParsedScene scene;
    // Channels appear in the order 0, 3, 1, 2. The number after Channel picks the slot, and the
    // Behaviors line gives the pre and end behaviours.
    scene.parse("LWSC\n3\nLoadObjectLayer 1 Objects/a.lwo\nObjectMotion\nNumChannels 4\n"
                "Channel 0\n{ Envelope\n  2\n  Key 1.57 0 3 0 0 0 0 0 0\n  Key 31.57 1.0 3 0 0 0 0 0 0\n"
                "  Behaviors 1 2\n}\n"
                "Channel 3\n{ Envelope\n  0\n  Key 1.57 0 0 0 0 0 0 0 0\n  Behaviors 3 4\n}\n"
                "Channel 1\n{ Envelope\n  3\n  Key 0 0 3 0 0 0 0 0 0\n  Key 10 1 3 0 0 0 0 0 0\n"
                "  Key 0 2 3 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
                "Channel 2\n{ Envelope\n  3\n  Key 0 0 0 0 0 0 0 0 0\n  Key 10 1 0 0 0 0 0 0 0\n"
                "  Key 0 2 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n");
    Motion* motion = scene.motion(0);
    ASSERT_NE(motion, nullptr);
    // The count comes from NumChannels 4, not from nine fixed slots.
    ASSERT_EQ(motion->getChannelCount(), 4);
    Channel* x = motion->getChannel(0);
    Channel* heading = motion->getChannel(3);
    EXPECT_FLOAT_EQ(valueAt(x, 0.0f), 1.57f);         // no conversion on a position
    // Channel 3 is heading; its value is read in radians and turned into degrees by 180 / 3.14, so
    // 1.57 gives 90.
    EXPECT_NEAR(valueAt(heading, 0.0f), 90.0f, 1e-3); // 1.57 x 180 / 3.14
    EXPECT_EQ(heading->getKeyCount(), 1);             // a key count of 0 reads one key
    // 1 second lands at frame 1.0 / 0.0333333: halfway at frame 15 (linear)
    const float lastFrame = 1.0f / 0.0333333f;
    // The second key lies at 1 / 0.0333333 ≈ 30 frames, so halfway the straight X segment reads
    // 1.57 + 15 = 16.57.
    EXPECT_NEAR(valueAt(x, lastFrame / 2.0f), 16.57f, 1e-3);
    EXPECT_NEAR(valueAt(x, 29.0f), 1.57f + 30.0f * 29.0f / lastFrame, 1e-3);
    // span type 3 is a straight line, 0 a spline through the same keys
    EXPECT_NEAR(valueAt(motion->getChannel(1), lastFrame / 2.0f), 5.0f, 1e-3);
    EXPECT_GT(std::fabs(valueAt(motion->getChannel(2), lastFrame / 2.0f) - 5.0f), 0.1f);
    EXPECT_EQ(x->getPreBehavior(), 1);
    EXPECT_EQ(x->getEndBehavior(), 2);
    EXPECT_EQ(heading->getPreBehavior(), 3);
    EXPECT_EQ(heading->getEndBehavior(), 4);
    EXPECT_EQ(motion->getChannel(1)->getEndBehavior(), 1);
}

// ---------------------------------------------------------------- companion

TEST(LwsLoaderCompanion, firstLoadWritesTheScrambledTextAndLaterLoadsPreferIt) {
    TempFolder folder("lwstest");
    const std::string text = "LWSC\n1\nPreviewLastFrame 20\n";
    folder.write("intro.lws", text);
    const std::string scene = folder.file("intro.lws");
    {
        // The scene lies inside the given data folder, which is required for the companion to be
        // written.
        ParsedScene parsed(DataFolder(folder.path)); // the companion is written inside the data folder only
        parsed.loader.setCompanionWriting(true);
        parsed.result = parsed.loader.read(scene.c_str());
        EXPECT_EQ(parsed.result.previewLastFrame, 20);
    }
    // The block above has already ended, so its ParsedScene is gone before the companion is looked
    // for.
    ASSERT_TRUE(folder.exists("intro.ch"));
    const std::string scrambled = folder.read("intro.ch");
    ASSERT_EQ(scrambled.size(), text.size());
    for (size_t i = 0; i < text.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Each byte is written with its two 4-bit halves swapped, so the companion has the same
        // length as the text.
        EXPECT_EQ(static_cast<unsigned char>(scrambled[i]), static_cast<unsigned char>((c << 4) | (c >> 4)));
    }
    // The text is changed to 99 but the companion remains; the next read must still report 20.
    folder.write("intro.lws", "LWSC\n1\nPreviewLastFrame 99\n");
    ParsedScene again;
    // This loader has companion writing off and the default data folder, yet it still reads the
    // companion first.
    again.result = again.loader.read(scene.c_str());
    EXPECT_EQ(again.result.previewLastFrame, 20); // the companion wins
}

TEST(LwsLoaderCompanion, noCompanionWhenWritingIsOffTheFileIsMissingOrOutsideTheDataFolder) {
    TempFolder folder("lwstest");
    folder.write("quiet.lws", "LWSC\n1\n");
    const std::string scene = folder.file("quiet.lws");
    const DataFolder data(folder.path);
    // Writing is off, so a read inside the data folder writes no companion.
    ParsedScene parsed(data); // writing off
    parsed.result = parsed.loader.read(scene.c_str());
    EXPECT_FALSE(folder.exists("quiet.ch"));
    ParsedScene missing(data);
    missing.loader.setCompanionWriting(true);
    // A scene that cannot be read builds no node and writes no companion, even with writing on.
    missing.result = missing.loader.read(folder.file("absent.lws").c_str());
    EXPECT_EQ(missing.nodeCount(), 0);
    EXPECT_FALSE(folder.exists("absent.ch"));
    // The data folder is now a subfolder named data, so the scene lies outside it. The text is
    // still read (textRead), but no companion is written.
    ParsedScene outside(DataFolder(folder.file("data")));
    outside.loader.setCompanionWriting(true);
    outside.result = outside.loader.read(scene.c_str());
    EXPECT_TRUE(outside.result.textRead);
    EXPECT_FALSE(folder.exists("quiet.ch"));
}

TEST(LwsLoaderCompanion, companionPathReplacesOnlyTheFileExtension) {
    struct {
        const char* path;
        const char* companion;
    } cases[] = {
        {"data/Scene/intro.lws", "data/Scene/intro.ch"},
        {"data/Scene.d/intro", "data/Scene.d/intro.ch"},
        {"a.b.lws", "a.b.ch"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(LwsLoader::companionPath(String(c.path)).getBuffer(), c.companion);
}

// ---------------------------------------------------------------- hostile files

TEST(LwsLoaderHostile, countsLargerThanTheFileStopWithTheWords) {
    // Each text declares key or channel counts, some negative or near INT_MAX, that the words that
    // follow cannot fill; parsing must stop when the words run out.
    const std::string texts[] = {
        "LWSC\n1\nLoadObject a.lwo\nObjectMotion (unnamed) 9\n2000000000\n1 2 3",
        "LWSC\n1\nLoadObject a.lwo\nObjectMotion (unnamed) 9\n-5\nPreviewLastFrame 7",
        "LWSC\n3\nLoadObject 1 a.lwo\nObjectMotion\nNumChannels 2000000000\nChannel 0 { Envelope 2000000000 Key 1",
        "LWSC\n3\nLoadObject 1 a.lwo\nObjectMotion\nNumChannels -3\nPreviewLastFrame 7",
        "LWSC\n3\nLoadObject 1 a.lwo\nObjectMotion\nNumChannels 9\nChannel 900 { Envelope -4 Behaviors 1 1 }",
        "LWSC\n3\nAddLight 1 2 3 4 SchematicPosition",
        "LWSC\n3\nAddLight 1 2 3 4 LightMotion NumChannels 2147483647",
        "LWSC\n1\nCameraMotion",
        "LWSC\n",
        "LWSC",
        [] {
            // 300 null objects each declare 2e9 channels, so an allocation sized by the declared
            // count would multiply 300 times.
            std::string many = "LWSC\n3\n";
            for (int i = 0; i < 300; i++)
                many += "AddNullObject n" + std::to_string(i) + " ObjectMotion NumChannels 2000000000 ";
            return many;
        }(),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ParsedScene scene;
        scene.parse(text);
        int channels = 0;
        for (int i = 0; i < scene.nodeCount(); i++) {
            Motion* motion = scene.motion(i);
            if (motion == nullptr)
                continue;
            channels += motion->getChannelCount();
            // Every channel needs at least one word of text, so the running channel total over all
            // nodes must stay within the text's byte count.
            EXPECT_LE(channels, static_cast<int>(text.size()));
            for (int c = 0; c < motion->getChannelCount(); c++)
                EXPECT_LE(motion->getChannel(c)->getKeyCount(), static_cast<int>(text.size()));
        }
    }
}

TEST(LwsLoaderHostile, keywordsWithoutTheirItemAreIgnored) {
    ParsedScene scene;
    // Bone, parent, pivot and light lines come before any item of their kind, and a second
    // ObjectMotion has no object; all must be skipped.
    scene.parse("LWSC\n3\nBoneRestPosition 1 2 3\nBoneRestLength 4\nShowBone 1 1\nBoneActive 1\n"
                "BoneMotion\n" +
                flatMotion60() +
                "ExcludeLight 20000000\nParentItem 10000000\n"
                "PivotPoint 1 2 3\nObjectMotion\nLightColor 1 1 1\nLightIntensity 1\nLightType 2\n"
                "LightRange 4\nAddBone\nBoneName Lonely\nParentItem 10000000\n");
    // only the bone, whose parent line made its node
    ASSERT_EQ(scene.nodeCount(), 1);
    EXPECT_EQ(scene.nodeName(0), "Lonely");
    EXPECT_EQ(scene.root(0)->boneState->boneOwner, nullptr);
}

TEST(LwsLoaderHostile, manyObjectsStayFast) {
    std::string text = "LWSC\n1\n";
    // 20000 lines repeat 5000 names, so each name joins an existing node three times after the
    // first.
    for (int i = 0; i < 20000; i++)
        text += "AddNullObject n" + std::to_string(i % 5000) + "\n";
    ParsedScene scene;
    scene.parse(text);
    EXPECT_EQ(scene.nodeCount(), 5000);
    EXPECT_EQ(scene.node(4999)->instances->getSize(), 4);
}

// ---------------------------------------------------------------- sample scenes

// Every .lws file of a folder loads and gives nodes; the number of files read.
int loadEverySceneIn(const fs::path& folder) {
    // Files are counted only if their extension is .lws; each one must build at least one node.
    int scenes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".lws")
            continue;
        SCOPED_TRACE(entry.path().string());
        ParsedScene scene;
        scene.result = scene.loader.read(entry.path().string().c_str());
        EXPECT_GT(scene.nodeCount(), 0);
        scenes++;
    }
    return scenes;
}

// The bundled sample demo's scenes, both dialects; their meshes lie elsewhere and leave null objects.
TEST(LwsLoaderSamples, everyBundledSceneLoads) {
    // The bundled folder must hold exactly three .lws files.
    EXPECT_EQ(loadEverySceneIn(fs::path(DEMOPLAY_SOURCE_DIR) / "data" / "Scene"), 3);
}

// Real scene files of every version word: most of their meshes are absent and
// simply leave null objects.
TEST(LwsLoaderSamples, everySampleSceneLoads) {
    SKIP_WITHOUT_TESTDATA("lightwave/scenes");
    // At least 15 sample scenes are expected, so an emptied folder cannot pass.
    EXPECT_GE(loadEverySceneIn(testdata::path("lightwave/scenes")), 15);
}

// The sample demo's older-dialect scene: two meshes, one of them placed eight times, a named light,
// the unnamed camera, keyed motions, the preview range and the ambient light.
TEST(LwsLoaderSamples, olderDialectBundledSceneHasItsObjectsLightAndCamera) {
    ParsedScene scene;
    scene.result = scene.loader.read((std::string(DEMOPLAY_SOURCE_DIR) + "/data/Scene/intro.lws").c_str());
    // Node order follows the file: the three object files first, then the light, then the camera.
    ASSERT_EQ(scene.nodeCount(), 5);
    EXPECT_EQ(scene.nodeName(0), "gridfloor");
    EXPECT_EQ(scene.nodeName(1), "knot");
    EXPECT_EQ(scene.nodeName(2), "goldcube");
    // goldcube is loaded eight times and shares one node.
    EXPECT_EQ(scene.node(2)->instances->getSize(), 8);
    EXPECT_EQ(scene.root(3)->kind, ObjectInstance::KIND_LIGHT);
    EXPECT_EQ(scene.nodeName(3), "KeyLight");
    EXPECT_EQ(scene.root(4)->kind, ObjectInstance::KIND_CAMERA);
    EXPECT_EQ(scene.nodeName(4), "(unnamed)");
    // Key counts and first values of chosen channels pin the parsed key lists to the file's
    // contents.
    EXPECT_EQ(scene.motion(1)->getChannel(1)->getKeyCount(), 65);
    EXPECT_FLOAT_EQ(valueAt(scene.motion(1)->getChannel(1), 0.0f), 3.0f);
    EXPECT_EQ(scene.motion(2)->getChannel(0)->getKeyCount(), 31);
    EXPECT_FLOAT_EQ(valueAt(scene.motion(2)->getChannel(0), 0.0f), 6.0f);
    EXPECT_EQ(scene.motion(4)->getChannel(0)->getKeyCount(), 61);
    EXPECT_EQ(scene.result.previewFirstFrame, 1);
    EXPECT_EQ(scene.result.previewLastFrame, 300);
    // The ambient check expects the older-dialect scale: 255 / 255 x 0.25 on the 0–255 range,
    // which is 255 x 0.25.
    EXPECT_FLOAT_EQ(scene.result.ambient[0], 255.0f * 0.25f);
}

TEST(LwsLoaderSamples, olderDialectSampleHasItsObjectsLightAndCamera) {
    SKIP_WITHOUT_TESTDATA("lightwave/scenes");
    ParsedScene scene;
    scene.result = scene.loader.read(testdata::path("lightwave/scenes/ballcone.lws").c_str());
    // The scene has two objects, then the light, then the unnamed camera.
    ASSERT_EQ(scene.nodeCount(), 4);
    EXPECT_EQ(scene.nodeName(0), "greenball");
    EXPECT_EQ(scene.nodeName(1), "redcone");
    EXPECT_EQ(scene.root(2)->kind, ObjectInstance::KIND_LIGHT);
    EXPECT_EQ(scene.root(3)->kind, ObjectInstance::KIND_CAMERA);
    EXPECT_EQ(scene.nodeName(3), "(unnamed)");
    EXPECT_EQ(scene.motion(1)->getChannel(0)->getKeyCount(), 3);
    // The first channel of the second object starts at 87.0955, read from the scene's first key.
    EXPECT_FLOAT_EQ(valueAt(scene.motion(1)->getChannel(0), 0.0f), 87.0955f);
    EXPECT_EQ(scene.result.previewFirstFrame, 1);
    EXPECT_EQ(scene.result.previewLastFrame, 60);
    EXPECT_FLOAT_EQ(scene.result.ambient[0], 255.0f * 0.25f);
}
