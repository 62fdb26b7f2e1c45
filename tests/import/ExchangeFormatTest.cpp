// Today's exchange formats through assimp: an OBJ cube with its MTL and PNG, a
// glTF cube with its picture embedded, and a model whose left must stay left.

#include <gtest/gtest.h>

#include <algorithm>

#include "ImportFixtures.h"
#include "import/ImportedMesh.h"
#include "import/ModelConverter.h"

using namespace importfixtures;

namespace {

// A cube of side 2 around the origin; every face maps the whole picture.
std::string objCube() {
    std::string text = "mtllib cube.mtl\n";
    const char* const corners[8] = {"-1 -1 -1", "1 -1 -1", "1 1 -1", "-1 1 -1", "-1 -1 1", "1 -1 1", "1 1 1", "-1 1 1"};
    for (const char* corner : corners)
        text += std::string("v ") + corner + "\n";
    text += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl painted\n";
    const int faces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
    for (const auto& face : faces)
        text += "f " + std::to_string(face[0]) + "/1 " + std::to_string(face[1]) + "/2 " + std::to_string(face[2]) +
                "/3 " + std::to_string(face[3]) + "/4\n";
    return text;
}

std::string base64(const std::string& bytes) {
    static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t a = static_cast<unsigned char>(bytes[i]);
        const uint32_t b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const uint32_t c = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        const uint32_t word = a << 16 | b << 8 | c;
        out += digits[word >> 18 & 63];
        out += digits[word >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[word >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[word & 63] : '=';
    }
    return out;
}

// glTF 2.0 cube: 24 vertices (4 per face, each face the whole picture), 36
// indices, the picture as a data URI inside the file.
int gltfUniqueCorners = 0; // distinct (position, uv) of the cube below

std::string gltfCube(const std::string& png) {
    Bytes buffer;
    auto littleFloat = [&](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        buffer.u1(v).u1(v >> 8).u1(v >> 16).u1(v >> 24);
    };
    const float normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    std::vector<float> positions, uvs;
    for (const auto& n : normals) {
        // two axes across the face: a perpendicular to n, b = n x a
        const float a[3] = {n[0] != 0 ? 0.0f : 1.0f, 0.0f, n[0] != 0 ? 1.0f : 0.0f};
        const float b[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            for (int k = 0; k < 3; k++)
                positions.push_back(n[k] + c[0] * a[k] + c[1] * b[k]);
            uvs.push_back((c[0] + 1) / 2);
            uvs.push_back((1 - c[1]) / 2);
        }
    }
    std::vector<std::vector<float>> corners;
    for (size_t i = 0; i < 24; i++) {
        std::vector<float> corner = {positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2], uvs[i * 2],
                                     uvs[i * 2 + 1]};
        if (std::find(corners.begin(), corners.end(), corner) == corners.end())
            corners.push_back(corner);
    }
    gltfUniqueCorners = static_cast<int>(corners.size());
    for (float f : positions)
        littleFloat(f);
    for (float f : uvs)
        littleFloat(f);
    for (int face = 0; face < 6; face++)
        for (int k : {0, 1, 2, 0, 2, 3})
            buffer.u1(face * 4 + k).u1(0);
    const size_t positionBytes = positions.size() * 4, uvBytes = uvs.size() * 4, indexBytes = 36 * 2;
    return std::string("{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],") +
           "\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1}," +
           "\"indices\":2,\"material\":0}]}],\"materials\":[{\"name\":\"skin\",\"pbrMetallicRoughness\":" +
           "{\"baseColorTexture\":{\"index\":0}}}],\"textures\":[{\"source\":0}],\"images\":[{\"uri\":" +
           "\"data:image/png;base64," + base64(png) +
           "\"}],\"buffers\":[{\"byteLength\":" + std::to_string(buffer.data.size()) +
           ",\"uri\":\"data:application/octet-stream;base64," + base64(buffer.data) +
           "\"}],\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" + std::to_string(positionBytes) +
           "},{\"buffer\":0,\"byteOffset\":" + std::to_string(positionBytes) +
           ",\"byteLength\":" + std::to_string(uvBytes) +
           "},{\"buffer\":0,\"byteOffset\":" + std::to_string(positionBytes + uvBytes) +
           ",\"byteLength\":" + std::to_string(indexBytes) +
           "}],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":24,\"type\":\"VEC3\",\"min\":" +
           "[-1,-1,-1],\"max\":[1,1,1]},{\"bufferView\":1,\"componentType\":5126,\"count\":24,\"type\":\"VEC2\"}," +
           "{\"bufferView\":2,\"componentType\":5123,\"count\":36,\"type\":\"SCALAR\"}]}";
}

} // namespace

TEST(ExchangeFormat, objCubeWithMaterialAndPicture) {
    Scratch folder;
    const std::vector<unsigned char> picture = testPicture(4, 4);
    writeBytes(folder / "model/cube.obj", objCube());
    writeBytes(folder / "model/cube.mtl", "newmtl painted\nKd 1 1 1\nmap_Kd tex.png\n");
    writeBytes(folder / "model/tex.png", pngBytes(4, 4, picture));
    ModelConverter converter(folder / "data");
    converter.quiet = true;
    ASSERT_TRUE(converter.convert(folder / "model/cube.obj", "cube", 0, ModelConverter::Options())) << converter.error;
    // corners of different faces that share position and UV are one vertex:
    // 24 face corners, 4 pairs of them alike (worked out from the faces above)
    EXPECT_EQ(converter.mesh.vertexCount(), 20);
    EXPECT_EQ(converter.mesh.triangleCount(), 12);
    EXPECT_EQ(converter.textureCount, 1);
    expectSameTexels(folder / "data/texturer/cube_painted.rgb", picture, 4, 4);
    // every corner on a picture corner, v counted from the top
    for (const ImportedMesh::Triangle& t : converter.mesh.triangles)
        for (int k = 0; k < 3; k++) {
            EXPECT_TRUE(t.u[k] == 0.0f || t.u[k] == 1.0f);
            EXPECT_TRUE(t.v[k] == 0.0f || t.v[k] == 1.0f);
        }
}

TEST(ExchangeFormat, gltfCubeWithEmbeddedPicture) {
    Scratch folder;
    const std::vector<unsigned char> picture = testPicture(2, 3);
    writeBytes(folder / "cube.gltf", gltfCube(pngBytes(2, 3, picture)));
    ModelConverter converter(folder / "data");
    converter.quiet = true;
    ASSERT_TRUE(converter.convert(folder / "cube.gltf", "box", 0, ModelConverter::Options())) << converter.error;
    EXPECT_EQ(converter.mesh.vertexCount(), gltfUniqueCorners);
    EXPECT_EQ(converter.mesh.triangleCount(), 12);
    EXPECT_EQ(converter.textureCount, 1);
    EXPECT_TRUE(converter.missingPictures.empty());
    expectSameTexels(folder / "data/texturer/box_skin.rgb", picture, 2, 3);
    // the face at +z in the file faces -z in the scene: mirrored, texture coordinates kept
    float low[3], high[3];
    ASSERT_TRUE(converter.mesh.bounds(low, high));
    EXPECT_FLOAT_EQ(low[2], -1.0f);
    EXPECT_FLOAT_EQ(high[2], 1.0f);
}

// A right-handed model seen from its front in its own tool (camera on +z):
// red on the left, green on the right, a blue card behind them. In the scene
// the camera stands on -z looking along +z; the import must show the same.
TEST(ExchangeFormat, rightHandedModelKeepsItsLeftOnScreen) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    Scratch folder;
    writeBytes(folder / "hand.obj", "mtllib hand.mtl\n"
                                    "v -1 -1 0.5\nv 0 -1 0.5\nv 0 1 0.5\nv -1 1 0.5\n"
                                    "v 0 -1 0.5\nv 1 -1 0.5\nv 1 1 0.5\nv 0 1 0.5\n"
                                    "v -1 -1 -0.5\nv 1 -1 -0.5\nv 1 1 -0.5\nv -1 1 -0.5\n"
                                    "usemtl red\nf 1 2 3 4\nusemtl green\nf 5 6 7 8\nusemtl blue\nf 10 9 12 11\n");
    writeBytes(folder / "hand.mtl", "newmtl red\nKd 1 0 0\nnewmtl green\nKd 0 1 0\nnewmtl blue\nKd 0 0 1\n");
    RunResult imported = run(folder.path, kImporter + " hand.obj --into data --flat");
    ASSERT_EQ(imported.status, 0) << imported.output;
    const char* const flatMotion = "  9\n  1\n  %s 0 0 0 1 1 1\n  0 0 0 0 0\nEndBehavior 1\n";
    char object[128], camera[128];
    std::snprintf(object, sizeof object, flatMotion, "0 0 0");
    std::snprintf(camera, sizeof camera, flatMotion, "0 0 -4");
    writeBytes(folder / "data/Scene/hand.lws", std::string("LWSC\n1\n\nPreviewFirstFrame 0\nPreviewLastFrame 2\n\n") +
                                                   "LoadObject hand.lwo\nObjectMotion (unnamed)\n" + object +
                                                   "\nShowCamera 1 7\nCameraMotion (unnamed)\n" + camera);
    writeBytes(folder / "data/scene.txt", "hand\n");
    RunResult played = run(folder.path, kPlayer + " --capture out --fps 10");
    ASSERT_EQ(played.status, 0) << played.output;
    PictureReader frame;
    ASSERT_TRUE(frame.readFile(folder / "out/frame_000000.png")) << frame.error;
    double redX = 0, greenX = 0;
    const int red = pixelsWhere(
        frame, [](int r, int g, int b) { return r > 100 && g < 50 && b < 50; }, &redX);
    const int green = pixelsWhere(
        frame, [](int r, int g, int b) { return g > 100 && r < 50 && b < 50; }, &greenX);
    const int blue = pixelsWhere(frame, [](int r, int g, int b) { return b > 100 && r < 50 && g < 50; });
    EXPECT_GT(red, 1000);
    EXPECT_GT(green, 1000);
    EXPECT_EQ(blue, 0) << "the card behind the model shows in front";
    EXPECT_LT(redX, frame.width / 2.0);
    EXPECT_GT(greenX, frame.width / 2.0);
}
