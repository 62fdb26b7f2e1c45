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
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1; // the pixels' bounds
    double tilt = 0.0; // the correlation of the pixels' x and y: 0 for a shape symmetric about either axis
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

enum class Colour { red, green, dimRed };

// Where the object of that colour shows in captured frame n (320 x 240), in the
// part of the picture where says (all of it unless told).
Spot spotOf(const Scratch& folder, int n, Colour colour, const std::function<bool(int, int)>& where = nullptr) {
    char name[40];
    std::snprintf(name, sizeof name, "out/frame_%06d.png", n);
    PictureReader frame;
    Spot spot;
    if (!frame.readFile(folder / name))
        return spot;
    double sumX = 0.0, sumY = 0.0, sumXX = 0.0, sumYY = 0.0, sumXY = 0.0;
    for (int y = 0; y < frame.height; y++)
        for (int x = 0; x < frame.width; x++) {
            const unsigned char* p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
            const bool match = colour == Colour::red     ? p[0] > 150 && p[1] < 80 && p[2] < 80
                               : colour == Colour::green ? p[1] > 150 && p[0] < 80 && p[2] < 80
                                                         : p[0] > 40 && p[1] * 2 < p[0] && p[2] * 2 < p[0];
            if (match && (!where || where(x, y))) {
                spot.pixels++;
                spot.left = std::min(spot.left, x);
                spot.right = std::max(spot.right, x);
                spot.top = std::min(spot.top, y);
                spot.bottom = std::max(spot.bottom, y);
                sumX += x;
                sumY += y;
                sumXX += double(x) * x;
                sumYY += double(y) * y;
                sumXY += double(x) * y;
            }
        }
    if (spot.pixels > 0) {
        spot.x = sumX / spot.pixels;
        spot.y = sumY / spot.pixels;
        const double xx = sumXX / spot.pixels - spot.x * spot.x, yy = sumYY / spot.pixels - spot.y * spot.y;
        const double xy = sumXY / spot.pixels - spot.x * spot.y;
        spot.tilt = xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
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
void expectPath(const Scratch& folder, Colour colour, int last, const std::function<Spot(double)>& expected,
                const std::function<bool(int, int)>& where = nullptr) {
    for (int n = 0; n <= last; n++) {
        const Spot seen = spotOf(folder, n, colour, where), wanted = expected(n);
        ASSERT_GT(seen.pixels, 4) << "frame " << n;
        EXPECT_NEAR(seen.x, wanted.x, 2.0) << "frame " << n;
        EXPECT_NEAR(seen.y, wanted.y, 2.0) << "frame " << n;
    }
}

std::vector<float> turnsAbout(int axis, const std::vector<double>& degrees) {
    std::vector<float> out;
    for (double d : degrees) {
        const double half = d * kPi / 360.0;
        float turn[4] = {0.0f, 0.0f, 0.0f, float(std::cos(half))};
        turn[axis] = float(std::sin(half));
        out.insert(out.end(), turn, turn + 4);
    }
    return out;
}

std::vector<float> turnsAboutY(const std::vector<double>& degrees) {
    return turnsAbout(1, degrees);
}

std::vector<float> turnsAboutZ(const std::vector<double>& degrees) {
    return turnsAbout(2, degrees);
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

// A camera seeing 30 degrees top to bottom looks down -z at a flat red square 2
// units wide that goes from 10 to 15 units away. Through that camera the square
// covers 2 / (2 d tan 15°) of the picture's height (240 px): 89.6 px at frame 0,
// 59.7 px at frame 30. The player sees tan = 0.5 each way, so without
// --match-fov it shows 2 / d of the height (48 px, 32 px) and the report names
// both views; with it the camera moves along its axis at every frame so that
// the square keeps the height the file's camera gives it.
TEST(AnimatedSceneImport, matchFovKeepsTheHeightTheFilesCameraGives) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    Gltf file;
    const int square =
        file.node("\"name\":\"square\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)) + ",\"scale\":[5,5,0.025]");
    const int camera = file.camera("narrow", 0, 0, 10, "0.523598776,\"aspectRatio\":1");
    file.channel(square, "translation", "LINEAR", {0.0f, 1.0f}, {0, 0, 0, 0, 0, -5});
    const std::string gltf = file.text({square, camera});
    const struct {
        const char* options;
        double tangent; // of the half angle the square's height follows
        const char* says;
    } cases[] = {{"", 0.5, "camera 30.0° × 30.0°, the player shows 53.1° × 53.1°: the picture will be wider"},
                 {" --match-fov", std::tan(kPi / 12.0), "--match-fov: the camera moves along its view axis"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        Scratch folder;
        const Imported done = importAndPlay(folder, gltf, c.options);
        ASSERT_EQ(done.import.status, 0) << done.import.output;
        EXPECT_NE(done.import.output.find(c.says), std::string::npos) << done.import.output;
        ASSERT_EQ(done.play.status, 0) << done.play.output;
        for (int n : {0, 15, 30}) {
            const double depth = 10.0 + 5.0 * n / 30.0;
            const Spot seen = spotOf(folder, n, Colour::red);
            EXPECT_NEAR(seen.height(), 2.0 / (2.0 * depth * c.tangent) * 240.0, 1.5) << "frame " << n;
            EXPECT_NEAR(seen.x, 160.0, 1.0) << "frame " << n;
            EXPECT_NEAR(seen.y, 120.0, 1.0) << "frame " << n;
        }
    }
}

// Three nodes draw one mesh: "left" rises on the left, "right" sinks on the
// right, and "rider" sits 1 unit right of a null sliding along the bottom. One
// object file is written and all three load it, yet each moves on its own. A
// green box 1 unit above the null follows it (the player counts the objects
// naming one file as one when parent links name them).
TEST(AnimatedSceneImport, nodesSharingAMeshShareOneFile) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    Scratch folder;
    Gltf file;
    const std::string mesh = std::to_string(file.cube(1, 0, 0));
    const int left = file.node("\"name\":\"left\",\"mesh\":" + mesh);
    const int right = file.node("\"name\":\"right\",\"mesh\":" + mesh);
    const int rider = file.node("\"name\":\"rider\",\"mesh\":" + mesh + ",\"translation\":[1,0,0]");
    const int flag =
        file.node("\"name\":\"flag\",\"mesh\":" + std::to_string(file.cube(0, 1, 0)) + ",\"translation\":[0,1,0]");
    const int carrier =
        file.node("\"name\":\"carrier\",\"children\":[" + std::to_string(rider) + "," + std::to_string(flag) + "]");
    const int camera = file.camera("view", 0, 0, 10);
    file.channel(left, "translation", "LINEAR", {0.0f, 1.0f}, {-3, -2, 0, -3, 2, 0});
    file.channel(right, "translation", "LINEAR", {0.0f, 1.0f}, {3, 2, 0, 3, -2, 0});
    file.channel(carrier, "translation", "LINEAR", {0.0f, 1.0f}, {-1, -3.5f, 0, 1, -3.5f, 0});
    const Imported done = importAndPlay(folder, file.text({left, right, carrier, camera}));
    ASSERT_EQ(done.import.status, 0) << done.import.output;
    EXPECT_NE(done.import.output.find("2 objects load the object file of another"), std::string::npos)
        << done.import.output;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder / "data/object/vertexe"))
        files += entry.path().extension() == ".vertexe" ? 1 : 0;
    EXPECT_EQ(files, 2);
    ASSERT_EQ(done.play.status, 0) << done.play.output;
    auto at = [](double n) { return n / 30.0; };
    expectPath(
        folder, Colour::red, 30, [&](double n) { return projected(-3, -2.0 + 4.0 * at(n), 0, 0, 0, 10); },
        [](int x, int y) { return x < 160 && y < 190; });
    expectPath(
        folder, Colour::red, 30, [&](double n) { return projected(3, 2.0 - 4.0 * at(n), 0, 0, 0, 10); },
        [](int x, int y) { return x >= 160 && y < 190; });
    expectPath(
        folder, Colour::red, 30, [&](double n) { return projected(2.0 * at(n), -3.5, 0, 0, 0, 10); },
        [](int, int y) { return y >= 190; });
    expectPath(folder, Colour::green, 30, [&](double n) { return projected(-1.0 + 2.0 * at(n), -2.5, 0, 0, 0, 10); });
}

// A red box 0.4 wide scaled (2, 0.5, 1) turns about z from 0 to 90 degrees:
// scaled first, then turned, as the file composes them, its front face (9.8
// units away) is a 0.8 x 0.2 rectangle turned by a, which covers
// 0.8 cos a + 0.2 sin a across and 0.8 sin a + 0.2 cos a down. A thin green
// tile turned 45 degrees at (1, 2, 0) under a null scaled (2, 0.5, 1) is
// sheared into a flat rhombus, which no turn and scale along the tile's own
// axes can give: it is written in the world at every frame, at (2, 1) from the
// null as the null slides, turned and scaled so that its corners come nearest
// the file's. In the tile's plane the file carries its axes to
// m1 = (√2, √2/4) and m2 = (-√2, √2/4); a turn t and scales d1, d2 leave
// |m1|² + |m2|² - (r1·m1)² - (r2·m2)² = 17/4 - (17/8 + sin 2t) apart, least
// at t = 45° with d1 = d2 = r1·m1 = 5/4: a square 0.5 wide turned 45 degrees,
// 0.707 across and down (its face 9.99 units away), symmetric about both axes
// as the rhombus is. (Scaled along its own turned axes, as the player would
// do it, the tile would be a bar tilted 45 degrees: x and y correlated 0.88.)
TEST(AnimatedSceneImport, unevenScaleUnderRotation) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    Scratch folder;
    Gltf file;
    const int red =
        file.node("\"name\":\"plank\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)) + ",\"scale\":[2,0.5,1]");
    const float eighth = float(std::sin(kPi / 8.0)), rest = float(std::cos(kPi / 8.0));
    const int green = file.node("\"name\":\"tile\",\"mesh\":" + std::to_string(file.cube(0, 1, 0)) +
                                ",\"translation\":[1,2,0],\"scale\":[1,1,0.05],\"rotation\":[0,0," +
                                std::to_string(eighth) + "," + std::to_string(rest) + "]");
    const int stretcher =
        file.node("\"name\":\"stretcher\",\"scale\":[2,0.5,1],\"children\":[" + std::to_string(green) + "]");
    const int camera = file.camera("view", 0, 0, 10);
    file.channel(red, "rotation", "LINEAR", {0.0f, 1.0f}, turnsAboutZ({0, 90}));
    file.channel(stretcher, "translation", "LINEAR", {0.0f, 1.0f}, {-1, 0, 0, 1, 0, 0});
    const Imported done = importAndPlay(folder, file.text({red, stretcher, camera}));
    ASSERT_EQ(done.import.status, 0) << done.import.output;
    EXPECT_NE(done.import.output.find("1 objects turn under a parent's uneven scale, which shears them"),
              std::string::npos)
        << done.import.output;
    ASSERT_EQ(done.play.status, 0) << done.play.output;
    // (turned the other way round, at 30 degrees it would cover 35.7 px across
    // instead of 25.9; a turned corner may miss the pixel centres at each end)
    for (int n = 0; n <= 30; n += 5) {
        const double a = kPi / 2.0 * n / 30.0;
        const Spot seen = spotOf(folder, n, Colour::red);
        EXPECT_NEAR(seen.width(), (0.8 * std::cos(a) + 0.2 * std::sin(a)) / 9.8 * 320.0, 2.0) << "frame " << n;
        EXPECT_NEAR(seen.height(), (0.8 * std::sin(a) + 0.2 * std::cos(a)) / 9.8 * 240.0, 2.0) << "frame " << n;
    }
    expectPath(folder, Colour::green, 30, [](double n) { return projected(1.0 + 2.0 * n / 30.0, 1, 0, 0, 0, 10); });
    for (int n : {0, 15, 30}) {
        const Spot seen = spotOf(folder, n, Colour::green);
        EXPECT_NEAR(seen.width(), std::sqrt(0.5) / 9.99 * 320.0, 2.0) << "frame " << n;
        EXPECT_NEAR(seen.height(), std::sqrt(0.5) / 9.99 * 240.0, 2.0) << "frame " << n;
        EXPECT_NEAR(seen.tilt, 0.0, 0.1) << "frame " << n;
    }
}

// Without a camera the scene is looked at from the front, far enough for the
// bounds of every frame to fill the view: a box sliding from x = -6 to 6
// stays in the picture all the way. The bounds reach 6.2 along x and 0.2 along
// y and z, so the camera stands 1.15 r / sin(atan 0.5) in front of their centre.
TEST(AnimatedSceneImport, theDefaultCameraFramesTheWholeAnimation) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    Scratch folder;
    Gltf file;
    const int box = file.node("\"name\":\"box\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)));
    file.channel(box, "translation", "LINEAR", {0.0f, 1.0f}, {-6, 0, 0, 6, 0, 0});
    const Imported done = importAndPlay(folder, file.text({box}));
    ASSERT_EQ(done.import.status, 0) << done.import.output;
    EXPECT_NE(done.import.output.find("camera placed in front of the scene"), std::string::npos) << done.import.output;
    ASSERT_EQ(done.play.status, 0) << done.play.output;
    const double away = 1.15 * std::sqrt(6.2 * 6.2 + 0.2 * 0.2 + 0.2 * 0.2) / std::sin(std::atan(0.5));
    expectPath(folder, Colour::red, 30,
               [away](double n) { return projected(-6.0 + 12.0 * n / 30.0, 0, 0, 0, 0, away); });
}

// The corners and triangles of the 0.4 cube, as text lists: "x y z ..." and
// "a b c ...", or FBX's polygon list where the last corner of each is -(i + 1).
std::string cubeCorners(const char* between) {
    std::string out;
    for (int i = 0; i < 8; i++)
        for (int axis = 0; axis < 3; axis++)
            out += std::string(out.empty() ? "" : between) + (i & (1 << axis) ? "0.2" : "-0.2");
    return out;
}

std::string cubeTriangles(const char* between, bool fbx) {
    const int corners[36] = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                             2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    std::string out;
    for (int i = 0; i < 36; i++)
        out += std::string(i ? between : "") + std::to_string(fbx && i % 3 == 2 ? -corners[i] - 1 : corners[i]);
    return out;
}

// A red box moved by LINEAR keys from (-2, 0, 0) to (2, 0, 1) in one second,
// with z up, and a camera 10 units down -y looking along +y (turned 90 degrees
// about x, z up on screen). Read with y up that is the box going from (-2, 0, 0)
// to (2, 1, 0) before a camera at (0, 0, 10) looking down -z.
std::string colladaFile() {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><unit name="meter" meter="1"/><up_axis>Z_UP</up_axis></asset>
<library_cameras><camera id="view-camera" name="view"><optics><technique_common><perspective>
<yfov>53.130102</yfov><aspect_ratio>1</aspect_ratio><znear>0.1</znear><zfar>100</zfar>
</perspective></technique_common></optics></camera></library_cameras>
<library_effects><effect id="red-effect"><profile_COMMON><technique sid="common"><lambert>
<diffuse><color>1 0 0 1</color></diffuse></lambert></technique></profile_COMMON></effect></library_effects>
<library_materials><material id="red"><instance_effect url="#red-effect"/></material></library_materials>
<library_geometries><geometry id="cube"><mesh>
<source id="corners"><float_array id="corner-list" count="24">)" +
           cubeCorners(" ") + R"(</float_array><technique_common>
<accessor source="#corner-list" count="8" stride="3"><param name="X" type="float"/><param name="Y" type="float"/>
<param name="Z" type="float"/></accessor></technique_common></source>
<vertices id="cube-vertices"><input semantic="POSITION" source="#corners"/></vertices>
<triangles material="red" count="12"><input semantic="VERTEX" source="#cube-vertices" offset="0"/><p>)" +
           cubeTriangles(" ", false) + R"(</p></triangles>
</mesh></geometry></library_geometries>
<library_animations><animation id="move">
<source id="times"><float_array id="time-list" count="2">0 1</float_array><technique_common>
<accessor source="#time-list" count="2" stride="1"><param name="TIME" type="float"/></accessor></technique_common></source>
<source id="places"><float_array id="place-list" count="6">-2 0 0 2 0 1</float_array><technique_common>
<accessor source="#place-list" count="2" stride="3"><param name="X" type="float"/><param name="Y" type="float"/>
<param name="Z" type="float"/></accessor></technique_common></source>
<source id="modes"><Name_array id="mode-list" count="2">LINEAR LINEAR</Name_array><technique_common>
<accessor source="#mode-list" count="2" stride="1"><param name="INTERPOLATION" type="name"/></accessor>
</technique_common></source>
<sampler id="mover"><input semantic="INPUT" source="#times"/><input semantic="OUTPUT" source="#places"/>
<input semantic="INTERPOLATION" source="#modes"/></sampler>
<channel source="#mover" target="box/location"/>
</animation></library_animations>
<library_visual_scenes><visual_scene id="scene">
<node id="box" name="box" type="NODE"><translate sid="location">-2 0 0</translate>
<instance_geometry url="#cube"><bind_material><technique_common><instance_material symbol="red" target="#red"/>
</technique_common></bind_material></instance_geometry></node>
<node id="view" name="view" type="NODE"><translate sid="location">0 -10 0</translate>
<rotate sid="turn">1 0 0 90</rotate><instance_camera url="#view-camera"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
}

// The same in ASCII FBX with y up: the box from (-2, 0, 0) to (2, 1, 0) in one
// second (46186158000 ticks), a camera at (0, 0, 10) turned 90 degrees about y
// (an FBX camera looks down its +x), 53.13 degrees across at aspect 1, and the
// file's frame rate 24 (time mode 11).
std::string fbxFile() {
    std::string curves;
    const char* ends[3][2] = {{"-2", "2"}, {"0", "1"}, {"0", "0"}};
    for (int axis = 0; axis < 3; axis++)
        curves += "AnimationCurve: " + std::to_string(901 + axis) +
                  ", \"AnimCurve::\", \"\" {\nDefault: 0\nKeyVer: 4009\nKeyTime: *2 {\na: 0,46186158000\n}\n"
                  "KeyValueFloat: *2 {\na: " +
                  ends[axis][0] + "," + ends[axis][1] +
                  "\n}\nKeyAttrFlags: *1 {\na: 260\n}\nKeyAttrDataFloat: *4 {\na: 0,0,0,0\n}\n"
                  "KeyAttrRefCount: *1 {\na: 2\n}\n}\n";
    return R"(; FBX 7.4.0 project file
FBXHeaderExtension:  {
FBXHeaderVersion: 1003
FBXVersion: 7400
}
GlobalSettings:  {
Version: 1000
Properties70:  {
P: "UpAxis", "int", "Integer", "",1
P: "UpAxisSign", "int", "Integer", "",1
P: "FrontAxis", "int", "Integer", "",2
P: "FrontAxisSign", "int", "Integer", "",1
P: "CoordAxis", "int", "Integer", "",0
P: "CoordAxisSign", "int", "Integer", "",1
P: "UnitScaleFactor", "double", "Number", "",1
P: "TimeMode", "enum", "", "",11
}
}
Objects:  {
Geometry: 100, "Geometry::cube", "Mesh" {
Vertices: *24 {
a: )" + cubeCorners(",") +
           R"(
}
PolygonVertexIndex: *36 {
a: )" + cubeTriangles(",", true) +
           R"(
}
GeometryVersion: 124
LayerElementMaterial: 0 {
Version: 101
MappingInformationType: "AllSame"
ReferenceInformationType: "IndexToDirect"
Materials: *1 {
a: 0
}
}
Layer: 0 {
Version: 100
LayerElement:  {
Type: "LayerElementMaterial"
TypedIndex: 0
}
}
}
Model: 200, "Model::box", "Mesh" {
Version: 232
Properties70:  {
P: "Lcl Translation", "Lcl Translation", "", "A",-2,0,0
}
}
Material: 300, "Material::red", "" {
Version: 102
ShadingModel: "lambert"
Properties70:  {
P: "DiffuseColor", "Color", "", "A",1,0,0
}
}
NodeAttribute: 400, "NodeAttribute::view", "Camera" {
Properties70:  {
P: "FieldOfView", "FieldOfView", "", "A",53.130102
P: "AspectWidth", "double", "Number", "",320
P: "AspectHeight", "double", "Number", "",320
}
TypeFlags: "Camera"
}
Model: 500, "Model::view", "Camera" {
Version: 232
Properties70:  {
P: "Lcl Translation", "Lcl Translation", "", "A",0,0,10
P: "Lcl Rotation", "Lcl Rotation", "", "A",0,90,0
}
}
AnimationStack: 600, "AnimStack::move", "" {
}
AnimationLayer: 700, "AnimLayer::base", "" {
}
AnimationCurveNode: 800, "AnimCurveNode::T", "" {
Properties70:  {
P: "d|X", "Number", "", "A",-2
P: "d|Y", "Number", "", "A",0
P: "d|Z", "Number", "", "A",0
}
}
)" + curves +
           R"(}
Connections:  {
C: "OO",200,0
C: "OO",100,200
C: "OO",300,200
C: "OO",500,0
C: "OO",400,500
C: "OO",700,600
C: "OO",800,700
C: "OP",800,200, "Lcl Translation"
C: "OP",901,800, "d|X"
C: "OP",902,800, "d|Y"
C: "OP",903,800, "d|Z"
}
)";
}

// Collada and FBX files go the same way: the box's centre against the
// projection of its keys through the file's camera. The Collada file has no
// frame rate (30 a second); the FBX file's own 24 is used without --fps.
TEST(AnimatedSceneImport, colladaAndFbxFilesMoveAsTheySay) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    const struct {
        const char* file;
        std::string text;
        int fps;
    } cases[] = {{"box.dae", colladaFile(), 30}, {"box.fbx", fbxFile(), 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Scratch folder;
        writeBytes(folder / (std::string("in/") + c.file), c.text);
        const RunResult import = run(folder.path, kImporter + " in/" + c.file + " --into data --flat");
        ASSERT_EQ(import.status, 0) << import.output;
        const std::string frames = std::to_string(c.fps) + " frames at " + std::to_string(c.fps) + " fps";
        EXPECT_NE(import.output.find("camera view, animation"), std::string::npos) << import.output;
        EXPECT_NE(import.output.find(frames), std::string::npos) << import.output;
        EXPECT_EQ(import.output.find("the player shows"), std::string::npos) << import.output; // the same view
        const RunResult play =
            run(folder.path, kPlayer + " --capture out --size 320x240 --fps " + std::to_string(c.fps));
        ASSERT_EQ(play.status, 0) << play.output;
        const double last = c.fps;
        expectPath(folder, Colour::red, c.fps, [last](double n) {
            const double t = n / last;
            return projected(-2.0 + 4.0 * t, t, 0, 0, 0, 10);
        });
    }
}

// Files that cannot be played are refused with a message, never a crash.
TEST(AnimatedSceneImport, hostileFilesAreRefused) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    const float nan = std::nanf("");
    auto boxSeenThrough = [](const char* view) {
        Gltf file;
        const int box = file.node("\"name\":\"box\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)));
        const int camera = file.camera("view", 0, 0, 10, view);
        return file.text({box, camera});
    };
    const struct {
        const char* name;
        std::function<std::string()> file;
        const char* says;
        const char* options;
    } cases[] = {
        {"keys going back in time",
         [] {
             Gltf file;
             const int box = file.node("\"name\":\"box\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)));
             file.channel(box, "translation", "LINEAR", {0.0f, 1.0f, 0.5f}, {0, 0, 0, 1, 0, 0, 2, 0, 0});
             return file.text({box});
         },
         "back in time", ""},
        {"a value that is not a number",
         [nan] {
             Gltf file;
             const int box = file.node("\"name\":\"box\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)));
             file.channel(box, "translation", "LINEAR", {0.0f, 1.0f}, {0, 0, 0, nan, 0, 0});
             return file.text({box});
         },
         "not a number", ""},
        {"a channel without keys",
         [] {
             Gltf file;
             const int box = file.node("\"name\":\"box\",\"mesh\":" + std::to_string(file.cube(1, 0, 0)));
             file.channel(box, "translation", "LINEAR", {}, {});
             return file.text({box});
         },
         "without keys", ""},
        {"a cycle in the node tree",
         [] {
             Gltf file;
             const int a = file.node("\"name\":\"a\",\"children\":[1]");
             file.node("\"name\":\"b\",\"children\":[0],\"mesh\":" + std::to_string(file.cube(1, 0, 0)));
             file.channel(a, "translation", "LINEAR", {0.0f, 1.0f}, {0, 0, 0, 1, 0, 0});
             return file.text({a});
         },
         "cycle", ""},
        // a view of no angle, or of half a turn, has no distance that matches it
        {"--match-fov with no angle", [&] { return boxSeenThrough("0"); }, "--match-fov needs an angle",
         " --match-fov"},
        {"--match-fov with half a turn", [&] { return boxSeenThrough("3.14159265"); }, "--match-fov needs an angle",
         " --match-fov"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch folder;
        writeBytes(folder / "in/bad.gltf", c.file());
        const RunResult done = run(folder.path, kImporter + " in/bad.gltf --into data" + c.options);
        EXPECT_EQ(done.status, 1) << done.output;
        EXPECT_NE(done.output.find(c.says), std::string::npos) << done.output;
    }
}
