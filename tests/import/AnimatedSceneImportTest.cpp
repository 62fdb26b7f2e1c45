// glTF files with motion become scenes that move as in the modelling tool. Each
// file is written here (JSON with its buffer inline), imported, and played by
// the player in capture mode at 30 frames a second; the centre of an object's
// pixels, found by its colour, is compared with the projection of the file's
// own transforms at that frame, worked by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "ImportFixtures.h"

using namespace importfixtures;

namespace {

const double kPi = 3.14159265358979323846;

// A glTF file under construction: accessors over one inline buffer.
class Gltf {
public:
    int floats(const std::vector<float>& values, const char* type, int components, bool bounds = false) {
        const size_t offset = bytes.size();
        bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * 4);
        std::string accessor = "{\"bufferView\":" + view(offset, values.size() * 4) +
                               ",\"componentType\":5126,\"count\":" + std::to_string(values.size() / components) +
                               ",\"type\":\"" + type + "\"";
        if (bounds) {
            std::string low, high;
            for (int c = 0; c < components; c++) {
                float lo = 1e30f, hi = -1e30f;
                for (size_t i = size_t(c); i < values.size(); i += size_t(components)) {
                    lo = std::min(lo, values[i]);
                    hi = std::max(hi, values[i]);
                }
                low += (c ? "," : "") + std::to_string(lo);
                high += (c ? "," : "") + std::to_string(hi);
            }
            accessor += ",\"min\":[" + low + "],\"max\":[" + high + "]";
        }
        accessors.push_back(accessor + "}");
        return int(accessors.size()) - 1;
    }
    int indices(const std::vector<uint16_t>& values) {
        const size_t offset = bytes.size();
        bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * 2);
        while (bytes.size() % 4 != 0)
            bytes += '\0';
        accessors.push_back("{\"bufferView\":" + view(offset, values.size() * 2) +
                            ",\"componentType\":5123,\"count\":" + std::to_string(values.size()) +
                            ",\"type\":\"SCALAR\"}");
        return int(accessors.size()) - 1;
    }
    // A cube 0.4 wide of one colour (small, so that its pixels centre on its middle); its mesh index.
    int cube(float r, float g, float b, const char* alphaMode = "OPAQUE") {
        std::vector<float> corners;
        for (int i = 0; i < 8; i++)
            for (int axis = 0; axis < 3; axis++)
                corners.push_back(i & (1 << axis) ? 0.2f : -0.2f);
        const int position = floats(corners, "VEC3", 3, true);
        const int faces = indices({0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                   2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5});
        materials.push_back("{\"pbrMetallicRoughness\":{\"baseColorFactor\":[" + std::to_string(r) + "," +
                            std::to_string(g) + "," + std::to_string(b) + ",1]},\"alphaMode\":\"" + alphaMode + "\"}");
        meshes.push_back("{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(position) +
                         "},\"indices\":" + std::to_string(faces) +
                         ",\"material\":" + std::to_string(materials.size() - 1) + "}]}");
        return int(meshes.size()) - 1;
    }
    // node: its JSON members without braces; its index.
    int node(const std::string& members) {
        nodes.push_back("{" + members + "}");
        return int(nodes.size()) - 1;
    }
    // A camera at (x, y, z) looking down -z, seeing 53.13 degrees both ways unless told; its node.
    int camera(const std::string& name, double x, double y, double z,
               const char* view = "0.927295218,\"aspectRatio\":1") {
        cameras.push_back("{\"type\":\"perspective\",\"perspective\":{\"yfov\":" + std::string(view) +
                          ",\"znear\":0.1}}");
        return node("\"name\":\"" + name + "\",\"camera\":" + std::to_string(cameras.size() - 1) +
                    ",\"translation\":[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + "]");
    }
    // One channel of an animation (by name; "move" unless told): times in seconds, values flat.
    void channel(int node, const char* path, const char* mode, const std::vector<float>& times,
                 const std::vector<float>& values, const std::string& animation = "move") {
        size_t a = 0;
        while (a < animations.size() && animations[a] != animation)
            a++;
        if (a == animations.size()) {
            animations.push_back(animation);
            samplers.emplace_back();
            channels.emplace_back();
        }
        const int components = std::string(path) == "rotation" ? 4 : 3;
        const int input = floats(times, "SCALAR", 1, true);
        const int output = floats(values, components == 4 ? "VEC4" : "VEC3", components);
        samplers[a].push_back("{\"input\":" + std::to_string(input) + ",\"output\":" + std::to_string(output) +
                              ",\"interpolation\":\"" + mode + "\"}");
        channels[a].push_back("{\"sampler\":" + std::to_string(samplers[a].size() - 1) +
                              ",\"target\":{\"node\":" + std::to_string(node) + ",\"path\":\"" + path + "\"}}");
    }
    std::string text(const std::vector<int>& roots) const {
        std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" + joined(roots) +
                           "]}],\"nodes\":[" + joined(nodes) + "],\"meshes\":[" + joined(meshes) + "],\"materials\":[" +
                           joined(materials) + "],\"accessors\":[" + joined(accessors) + "],\"bufferViews\":[" +
                           joined(views) + "],\"buffers\":[{\"byteLength\":" + std::to_string(bytes.size()) +
                           ",\"uri\":\"data:application/octet-stream;base64," + base64(bytes) + "\"}]";
        if (!cameras.empty())
            json += ",\"cameras\":[" + joined(cameras) + "]";
        std::vector<std::string> list;
        for (size_t a = 0; a < animations.size(); a++)
            list.push_back("{\"name\":\"" + animations[a] + "\",\"channels\":[" + joined(channels[a]) +
                           "],\"samplers\":[" + joined(samplers[a]) + "]}");
        if (!list.empty())
            json += ",\"animations\":[" + joined(list) + "]";
        return json + "}";
    }

private:
    std::string view(size_t offset, size_t length) {
        views.push_back("{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                        ",\"byteLength\":" + std::to_string(length) + "}");
        return std::to_string(views.size() - 1);
    }
    static std::string joined(const std::vector<std::string>& parts) {
        std::string out;
        for (const std::string& part : parts)
            out += (out.empty() ? "" : ",") + part;
        return out;
    }
    static std::string joined(const std::vector<int>& numbers) {
        std::string out;
        for (int n : numbers)
            out += (out.empty() ? "" : ",") + std::to_string(n);
        return out;
    }
    static std::string base64(const std::string& in) {
        static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (size_t i = 0; i < in.size(); i += 3) {
            uint32_t n = uint32_t(uint8_t(in[i])) << 16;
            if (i + 1 < in.size())
                n |= uint32_t(uint8_t(in[i + 1])) << 8;
            if (i + 2 < in.size())
                n |= uint8_t(in[i + 2]);
            out += digits[(n >> 18) & 63];
            out += digits[(n >> 12) & 63];
            out += i + 1 < in.size() ? digits[(n >> 6) & 63] : '=';
            out += i + 2 < in.size() ? digits[n & 63] : '=';
        }
        return out;
    }

    std::string bytes;
    std::vector<std::string> accessors, views, meshes, materials, nodes, cameras, animations;
    std::vector<std::vector<std::string>> samplers, channels; // per animation
};

struct Spot {
    double x = -1.0, y = -1.0;
    int pixels = 0;
};

enum class Colour { red, green, dimRed };

// Where the object of that colour shows in captured frame n (320 x 240).
Spot spotOf(const Scratch& folder, int n, Colour colour) {
    char name[40];
    std::snprintf(name, sizeof name, "out/frame_%06d.png", n);
    PictureReader frame;
    Spot spot;
    if (!frame.readFile(folder / name))
        return spot;
    double sumX = 0.0, sumY = 0.0;
    for (int y = 0; y < frame.height; y++)
        for (int x = 0; x < frame.width; x++) {
            const unsigned char* p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
            const bool match = colour == Colour::red     ? p[0] > 150 && p[1] < 80 && p[2] < 80
                               : colour == Colour::green ? p[1] > 150 && p[0] < 80 && p[2] < 80
                                                         : p[0] > 40 && p[1] * 2 < p[0] && p[2] * 2 < p[0];
            if (match) {
                spot.pixels++;
                sumX += x;
                sumY += y;
            }
        }
    if (spot.pixels > 0) {
        spot.x = sumX / spot.pixels;
        spot.y = sumY / spot.pixels;
    }
    return spot;
}

// Where a point of the file's world shows from a camera at (cx, cy, cz)
// looking down -z (the player's view: |x/z|, |y/z| <= 0.5 across the picture).
Spot projected(double x, double y, double z, double cx, double cy, double cz) {
    const double depth = cz - z;
    Spot spot;
    spot.x = 160.0 + (x - cx) / depth * 320.0;
    spot.y = 120.0 - (y - cy) / depth * 240.0;
    return spot;
}

struct Imported {
    RunResult import;
    RunResult play;
};

Imported importAndPlay(const Scratch& folder, const std::string& gltf, const std::string& options = "") {
    writeBytes(folder / "in/scene.gltf", gltf);
    Imported done;
    done.import = run(folder.path, kImporter + " in/scene.gltf --into data --flat" + options);
    if (done.import.status == 0)
        done.play = run(folder.path, kPlayer + " --capture out --size 320x240 --fps 30");
    return done;
}

// Compares the object's place in frames 0 ... last with where the file puts it.
void expectPath(const Scratch& folder, Colour colour, int last, const std::function<Spot(double)>& expected) {
    for (int n = 0; n <= last; n++) {
        const Spot seen = spotOf(folder, n, colour), wanted = expected(n);
        ASSERT_GT(seen.pixels, 4) << "frame " << n;
        EXPECT_NEAR(seen.x, wanted.x, 2.0) << "frame " << n;
        EXPECT_NEAR(seen.y, wanted.y, 2.0) << "frame " << n;
    }
}

std::vector<float> turnsAboutY(const std::vector<double>& degrees) {
    std::vector<float> out;
    for (double d : degrees) {
        const double half = d * kPi / 360.0;
        out.insert(out.end(), {0.0f, float(std::sin(half)), 0.0f, float(std::cos(half))});
    }
    return out;
}

} // namespace

// A box slides from x = -2 to 2 in one second on LINEAR keys and stays there.
TEST(AnimatedSceneImport, linearKeysMoveTheBoxAsTheFileSays) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    Scratch folder;
    Gltf file;
    const int box = file.node("\"name\":\"box\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)));
    const int camera = file.camera("view", 0, 0, 10);
    file.channel(box, "translation", "LINEAR", {0.0f, 1.0f}, {-2, 0, 0, 2, 0, 0});
    const Imported done = importAndPlay(folder, file.text({box, camera}));
    ASSERT_EQ(done.import.status, 0) << done.import.output;
    EXPECT_NE(done.import.output.find("scene scene: 2 objects, camera view, animation move, 30 frames at 30 fps"),
              std::string::npos)
        << done.import.output;
    EXPECT_EQ(done.import.output.find("the player shows"), std::string::npos) << done.import.output;
    ASSERT_EQ(done.play.status, 0) << done.play.output;
    expectPath(folder, Colour::red, 30,
               [](double n) { return projected(-2.0 + 4.0 * std::min(n, 30.0) / 30.0, 0, 0, 0, 0, 10); });
}

// STEP keys jump exactly on their frames: x = 0 up to frame 14, 2 from frame 15.
TEST(AnimatedSceneImport, stepKeysJumpOnTheirFrames) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    Scratch folder;
    Gltf file;
    const int box = file.node("\"name\":\"box\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)));
    const int camera = file.camera("view", 0, 0, 10);
    file.channel(box, "translation", "STEP", {0.0f, 0.5f, 1.0f}, {0, 0, 0, 2, 0, 0, -1, 1, 0});
    const Imported done = importAndPlay(folder, file.text({box, camera}));
    ASSERT_EQ(done.import.status, 0) << done.import.output;
    ASSERT_EQ(done.play.status, 0) << done.play.output;
    expectPath(folder, Colour::red, 30, [](double n) {
        return n < 15   ? projected(0, 0, 0, 0, 0, 10)
               : n < 30 ? projected(2, 0, 0, 0, 0, 10)
                        : projected(-1, 1, 0, 0, 0, 10);
    });
}

// A null turning about y carries its child 2 units out round it: the orbit of
// the child, mirrored into the player's convention and back on screen. Keys
// every 90 degrees over two turns must not flip the heading between them; as
// a cubic spline with flat tangents the turn eases in and out of every key
// (the quaternions blended by the Hermite weights, then normalized).
TEST(AnimatedSceneImport, aParentsTurnCarriesItsChildRound) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    const struct {
        const char* name;
        std::vector<double> degrees;
        bool eased;
    } cases[] = {{"half a turn", {0, 90, 180}, false},
                 {"two turns", {0, 90, 180, 270, 360, 450, 540, 630, 720}, false},
                 {"two turns on a cubic spline", {0, 90, 180, 270, 360, 450, 540, 630, 720}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch folder;
        Gltf file;
        const int keys = int(c.degrees.size());
        const int moon =
            file.node("\"name\":\"moon\",\"mesh\":" + std::to_string(file.cube(0, 1, 0)) + ",\"translation\":[2,0,0]");
        const int pivot = file.node("\"name\":\"pivot\",\"children\":[" + std::to_string(moon) + "]");
        const int camera = file.camera("view", 0, 0, 10);
        std::vector<float> times;
        for (int k = 0; k < keys; k++)
            times.push_back(float(k) * 0.5f);
        std::vector<float> turns = turnsAboutY(c.degrees);
        if (c.eased) {
            std::vector<float> withTangents;
            for (size_t k = 0; k < turns.size(); k += 4) {
                withTangents.insert(withTangents.end(), {0, 0, 0, 0});
                withTangents.insert(withTangents.end(), turns.begin() + long(k), turns.begin() + long(k) + 4);
                withTangents.insert(withTangents.end(), {0, 0, 0, 0});
            }
            turns = withTangents;
        }
        file.channel(pivot, "rotation", c.eased ? "CUBICSPLINE" : "LINEAR", times, turns);
        const Imported done = importAndPlay(folder, file.text({pivot, camera}));
        ASSERT_EQ(done.import.status, 0) << done.import.output;
        ASSERT_EQ(done.play.status, 0) << done.play.output;
        const int last = (keys - 1) * 15;
        const bool eased = c.eased;
        expectPath(folder, Colour::green, last, [eased](double n) {
            const double k = std::min(std::floor(n / 15.0), 7.0), u = (n - 15.0 * k) / 15.0;
            const double s = eased ? 3 * u * u - 2 * u * u * u : u;
            const double from = k * kPi / 4.0, to = (k + 1) * kPi / 4.0; // half angles
            const double turn = 2.0 * std::atan2((1 - s) * std::sin(from) + s * std::sin(to),
                                                 (1 - s) * std::cos(from) + s * std::cos(to));
            return projected(2.0 * std::cos(turn), 0, -2.0 * std::sin(turn), 0, 0, 10);
        });
    }
}

// An asymmetric pair turned 90 degrees about z: the red box on +x rises to the
// top, the green one on +y goes left, as in the modelling tool (a rotation
// mirrored by positions alone would turn them the other way).
TEST(AnimatedSceneImport, leftStaysLeftUnderRotation) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    Scratch folder;
    Gltf file;
    const int red =
        file.node("\"name\":\"east\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)) + ",\"translation\":[1.5,0,0]");
    const int green =
        file.node("\"name\":\"north\",\"mesh\":" + std::to_string(file.cube(0, 1, 0)) + ",\"translation\":[0,1.5,0]");
    const int turner =
        file.node("\"name\":\"turner\",\"children\":[" + std::to_string(red) + "," + std::to_string(green) + "]");
    const int camera = file.camera("view", 0, 0, 10);
    const float half = float(std::sin(kPi / 4.0)), whole = float(std::cos(kPi / 4.0));
    file.channel(turner, "rotation", "LINEAR", {0.0f, 1.0f}, {0, 0, 0, 1, 0, 0, half, whole});
    const Imported done = importAndPlay(folder, file.text({turner, camera}));
    ASSERT_EQ(done.import.status, 0) << done.import.output;
    ASSERT_EQ(done.play.status, 0) << done.play.output;
    expectPath(folder, Colour::red, 30, [](double n) {
        const double turn = kPi / 2.0 * n / 30.0;
        return projected(1.5 * std::cos(turn), 1.5 * std::sin(turn), 0, 0, 0, 10);
    });
    expectPath(folder, Colour::green, 30, [](double n) {
        const double turn = kPi / 2.0 * n / 30.0;
        return projected(-1.5 * std::sin(turn), 1.5 * std::cos(turn), 0, 0, 0, 10);
    });
}

// A third of a turn about the diagonal (1, 1, 1) carries x to y: straight
// heading/pitch/bank segments between the two keys would swing wide of the
// slerp, so the importer writes that rotation at every frame.
TEST(AnimatedSceneImport, aWideSlerpIsFollowedFrameByFrame) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    Scratch folder;
    Gltf file;
    const int red =
        file.node("\"name\":\"east\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)) + ",\"translation\":[1.5,0,0]");
    const int turner = file.node("\"name\":\"turner\",\"children\":[" + std::to_string(red) + "]");
    const int camera = file.camera("view", 0, 0, 10);
    const float axis = float(std::sin(kPi / 3.0) / std::sqrt(3.0)), w = float(std::cos(kPi / 3.0));
    file.channel(turner, "rotation", "LINEAR", {0.0f, 1.0f}, {0, 0, 0, 1, axis, axis, axis, w});
    const Imported done = importAndPlay(folder, file.text({turner, camera}));
    ASSERT_EQ(done.import.status, 0) << done.import.output;
    EXPECT_NE(done.import.output.find("1 rotations written at every frame"), std::string::npos) << done.import.output;
    ASSERT_EQ(done.play.status, 0) << done.play.output;
    expectPath(folder, Colour::red, 30, [](double n) {
        // Rodrigues: (1.5, 0, 0) turned by a about the unit diagonal
        const double a = 2.0 * kPi / 3.0 * n / 30.0, c = std::cos(a), s = std::sin(a), k = 1.0 / std::sqrt(3.0);
        const double along = 1.5 * k * (1 - c) * k;
        return projected(1.5 * c + along, 1.5 * k * s + along, -1.5 * k * s + along, 0, 0, 10);
    });
}

// A camera sliding along x past two boxes that stand still.
TEST(AnimatedSceneImport, aMovingCameraPassesStillBoxes) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    Scratch folder;
    Gltf file;
    const int left =
        file.node("\"name\":\"left\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)) + ",\"translation\":[-1,0,0]");
    const int right =
        file.node("\"name\":\"right\",\"mesh\":" + std::to_string(file.cube(0, 1, 0)) + ",\"translation\":[1,0.5,0]");
    // 27.0 degrees high, 1.5 times as wide: the player shows more of the scene
    const int camera = file.camera("dolly", -2, 0, 10, "0.4712389,\"aspectRatio\":1.5");
    file.channel(camera, "translation", "LINEAR", {0.0f, 1.0f}, {-2, 0, 10, 2, 0, 10});
    const Imported done = importAndPlay(folder, file.text({left, right, camera}));
    ASSERT_EQ(done.import.status, 0) << done.import.output;
    ASSERT_EQ(done.play.status, 0) << done.play.output;
    EXPECT_NE(done.import.output.find("camera dolly"), std::string::npos) << done.import.output;
    EXPECT_NE(
        done.import.output.find("camera 39.6° × 27.0°, the player shows 53.1° × 53.1°: the picture will be wider"),
        std::string::npos)
        << done.import.output;
    auto cameraX = [](double n) { return -2.0 + 4.0 * std::min(n, 30.0) / 30.0; };
    expectPath(folder, Colour::red, 30, [&](double n) { return projected(-1, 0, 0, cameraX(n), 0, 10); });
    expectPath(folder, Colour::green, 30, [&](double n) { return projected(1, 0.5, 0, cameraX(n), 0, 10); });
}

// The frame rate, the scene scale and blended materials: a box sliding from
// x = -2 to 2 in one second.
TEST(AnimatedSceneImport, optionsAndBlendedMaterials) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    Gltf file;
    const int box = file.node("\"name\":\"box\",\"mesh\":" + std::to_string(file.cube(1, 0, 0, "BLEND")));
    const int camera = file.camera("view", 0, 0, 10);
    file.channel(box, "translation", "LINEAR", {0.0f, 1.0f}, {-2, 0, 0, 2, 0, 0});
    const std::string gltf = file.text({box, camera});
    {
        SCOPED_TRACE("24 frames a second");
        Scratch folder;
        const Imported done = importAndPlay(folder, gltf, " --fps 24");
        ASSERT_EQ(done.import.status, 0) << done.import.output;
        EXPECT_NE(done.import.output.find("24 frames at 24 fps"), std::string::npos) << done.import.output;
        EXPECT_EQ(readBytes(folder / "data/scenetimesync.txt"), "scene 41.666667\n");
        EXPECT_EQ(readBytes(folder / "data/scenetransparent.txt"), "scene scene_box\n");
    }
    {
        SCOPED_TRACE("half the size");
        Scratch folder;
        const Imported done = importAndPlay(folder, gltf, " --scene-scale 0.5");
        ASSERT_EQ(done.import.status, 0) << done.import.output;
        ASSERT_EQ(done.play.status, 0) << done.play.output;
        // the blended box shows dimmer: any reddish pixel counts
        for (int n : {0, 15, 30}) {
            const Spot seen = spotOf(folder, n, Colour::dimRed), wanted = projected(-1.0 + n / 15.0, 0, 0, 0, 0, 5);
            EXPECT_NEAR(seen.x, wanted.x, 2.0) << "frame " << n;
        }
    }
}

// A box 110 units in front of the camera is beyond the player's drawing
// distance; --fit scales the scene about the origin, camera too, so the box
// shows where the file has it on screen.
TEST(AnimatedSceneImport, fitBringsFarObjectsIntoReach) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    Gltf file;
    const int box =
        file.node("\"name\":\"box\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)) + ",\"scale\":[20,20,20]");
    const int camera = file.camera("view", 0, 0, 10);
    file.channel(box, "translation", "LINEAR", {0.0f, 1.0f}, {-20, 0, -100, 20, 0, -100});
    Scratch folder;
    const Imported done = importAndPlay(folder, file.text({box, camera}), " --fit");
    ASSERT_EQ(done.import.status, 0) << done.import.output;
    EXPECT_NE(done.import.output.find("fit: scene scaled by"), std::string::npos) << done.import.output;
    ASSERT_EQ(done.play.status, 0) << done.play.output;
    expectPath(folder, Colour::red, 30, [](double n) { return projected(-20.0 + 40.0 * n / 30.0, 0, -100, 0, 0, 10); });
}

// Two animations: "slide" moves the red box, "hop" moves the green one (an
// unnamed node, STEP keys) and the red one too. By default both play and the
// red box follows the first; --animation hop plays hop alone.
TEST(AnimatedSceneImport, animationsPlayTogetherAndTheFirstWins) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    Gltf file;
    const int red = file.node("\"name\":\"red\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)));
    const int green = file.node("\"mesh\":" + std::to_string(file.cube(0, 1, 0)) + ",\"translation\":[0,1,0]");
    const int camera = file.camera("view", 0, 0, 10);
    file.channel(red, "translation", "LINEAR", {0.0f, 1.0f}, {-2, 0, 0, 2, 0, 0}, "slide");
    file.channel(green, "translation", "STEP", {0.0f, 0.5f}, {0, 1, 0, 2, 1, 0}, "hop");
    file.channel(red, "translation", "LINEAR", {0.0f, 1.0f}, {0, -1, 0, 0, -2, 0}, "hop");
    const std::string gltf = file.text({red, green, camera});
    auto hop = [](double n) { return projected(n < 15 ? 0.0 : 2.0, 1, 0, 0, 0, 10); };
    {
        SCOPED_TRACE("both");
        Scratch folder;
        const Imported done = importAndPlay(folder, gltf);
        ASSERT_EQ(done.import.status, 0) << done.import.output;
        EXPECT_NE(done.import.output.find("animation all 2 together"), std::string::npos) << done.import.output;
        EXPECT_NE(done.import.output.find("hop drives objects that slide drives already: the first one wins there"),
                  std::string::npos)
            << done.import.output;
        ASSERT_EQ(done.play.status, 0) << done.play.output;
        expectPath(folder, Colour::red, 30, [](double n) { return projected(-2.0 + 4.0 * n / 30.0, 0, 0, 0, 0, 10); });
        expectPath(folder, Colour::green, 30, hop);
    }
    {
        SCOPED_TRACE("hop alone");
        Scratch folder;
        const Imported done = importAndPlay(folder, gltf, " --animation hop");
        ASSERT_EQ(done.import.status, 0) << done.import.output;
        EXPECT_NE(done.import.output.find("animation slide: 1 s, 1 objects driven (not played"), std::string::npos)
            << done.import.output;
        ASSERT_EQ(done.play.status, 0) << done.play.output;
        expectPath(folder, Colour::red, 30, [](double n) { return projected(0, -1.0 - n / 30.0, 0, 0, 0, 10); });
        expectPath(folder, Colour::green, 30, hop);
    }
}

// Files that cannot be played are refused with a message, never a crash.
TEST(AnimatedSceneImport, hostileFilesAreRefused) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    const float nan = std::nanf("");
    const struct {
        const char* name;
        std::function<std::string()> file;
        const char* says;
    } cases[] = {
        {"keys going back in time",
         [] {
             Gltf file;
             const int box = file.node("\"name\":\"box\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)));
             file.channel(box, "translation", "LINEAR", {0.0f, 1.0f, 0.5f}, {0, 0, 0, 1, 0, 0, 2, 0, 0});
             return file.text({box});
         },
         "back in time"},
        {"a value that is not a number",
         [nan] {
             Gltf file;
             const int box = file.node("\"name\":\"box\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)));
             file.channel(box, "translation", "LINEAR", {0.0f, 1.0f}, {0, 0, 0, nan, 0, 0});
             return file.text({box});
         },
         "not a number"},
        {"a channel without keys",
         [] {
             Gltf file;
             const int box = file.node("\"name\":\"box\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)));
             file.channel(box, "translation", "LINEAR", {}, {});
             return file.text({box});
         },
         "without keys"},
        {"a cycle in the node tree",
         [] {
             Gltf file;
             const int a = file.node("\"name\":\"a\",\"children\":[1]");
             file.node("\"name\":\"b\",\"children\":[0],\"mesh\":" + std::to_string(file.cube(1, 0, 0)));
             file.channel(a, "translation", "LINEAR", {0.0f, 1.0f}, {0, 0, 0, 1, 0, 0});
             return file.text({a});
         },
         "cycle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch folder;
        writeBytes(folder / "in/bad.gltf", c.file());
        const RunResult done = run(folder.path, kImporter + " in/bad.gltf --into data");
        EXPECT_EQ(done.status, 1) << done.output;
        EXPECT_NE(done.output.find(c.says), std::string::npos) << done.output;
    }
}
