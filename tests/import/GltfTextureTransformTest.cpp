// glTF pictures with a KHR_texture_transform: the coordinates are scaled,
// rotated and offset as the extension defines, worked by hand for a quad.

#include <gtest/gtest.h>

#include <cmath>

#include "ImportFixtures.h"
#include "import/AssimpModelReader.h"
#include "import/ImportedMesh.h"

using namespace importfixtures;

namespace {

// The unit quad in z = 0 whose texture coordinates equal its x and y, its
// material's colour picture carrying the given extension object (JSON).
void writeQuad(const Scratch& folder, const std::string& transform) {
    // The buffer is written by hand in little-endian order, as glTF buffers require, because
    // Bytes::f4 and u2 write the high byte first. Its layout is 48 bytes of positions, then 32
    // bytes of coordinates, then 12 bytes of indices, 92 bytes in all, which matches the
    // byteLength and the bufferView offsets 0, 48 and 80 below.
    Bytes buffer;
    // memcpy takes the float's bit pattern without converting its value, and the four u1 calls
    // then emit it lowest byte first.
    auto littleFloat = [&](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        buffer.u1(v).u1(v >> 8).u1(v >> 16).u1(v >> 24);
    };
    // Corners (0,0,0), (1,0,0), (1,1,0) and (0,1,0), in the same order as the corner numbers 0 to
    // 3 used by the expectations.
    for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f})
        littleFloat(f);
    for (float f : {0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 0.f, 1.f})
        littleFloat(f);
    // Two triangles, 0 1 2 and 0 2 3, as unsigned 16-bit values (componentType 5123); the high
    // byte is always 0 because every index is below 256.
    for (int index : {0, 1, 2, 0, 2, 3})
        buffer.u1(static_cast<unsigned>(index)).u1(0);
    // The glTF names its buffer by the relative uri "quad.bin", so the file must sit in the same
    // folder as quad.gltf.
    writeBytes(folder / "quad.bin", buffer.data);
    // An empty transform leaves the texture reference with no extensions object, which gives the
    // "none" case.
    const std::string extension =
        transform.empty() ? std::string() : ",\"extensions\":{\"KHR_texture_transform\":" + transform + "}";
    writeBytes(folder / "quad.gltf",
               "{\"asset\":{\"version\":\"2.0\"},\"extensionsUsed\":[\"KHR_texture_transform\"],\"scene\":0,"
               "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":"
               "{\"POSITION\":0,\"TEXCOORD_0\":1},\"indices\":2,\"material\":0}]}],\"materials\":[{\"name\":\"m\","
               "\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0" +
                   extension +
                   "}}}],\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"pic.png\"}],"
                   "\"buffers\":[{\"byteLength\":92,\"uri\":\"quad.bin\"}],\"bufferViews\":["
                   "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":48},{\"buffer\":0,\"byteOffset\":48,\"byteLength\":32},"
                   "{\"buffer\":0,\"byteOffset\":80,\"byteLength\":12}],\"accessors\":["
                   "{\"bufferView\":0,\"componentType\":5126,\"count\":4,\"type\":\"VEC3\",\"min\":[0,0,0],"
                   "\"max\":[1,1,0]},{\"bufferView\":1,\"componentType\":5126,\"count\":4,\"type\":\"VEC2\"},"
                   "{\"bufferView\":2,\"componentType\":5123,\"count\":6,\"type\":\"SCALAR\"}]}");
}

} // namespace

// (u, v) -> R(rotation) S(scale) (u, v) + offset, R = [cos sin; -sin cos];
// expected coordinates of the corners (0,0), (1,0), (1,1), (0,1).
TEST(GltfTextureTransform, offsetScaleAndRotationReachTheCorners) {
    // A worked check of the last case, corner (1,0): scale gives (2,0); R gives (2 cos 0.5, -2 sin
    // 0.5) = (1.7551652, -0.9588510); adding the offset gives (1.8551652, -0.7588510).
    const struct {
        const char* what;
        std::string transform;
        float uv[4][2];
    } cases[] = {
        {"none", "", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"offset", "{\"offset\":[0.25,0.5]}", {{0.25f, 0.5f}, {1.25f, 0.5f}, {1.25f, 1.5f}, {0.25f, 1.5f}}},
        {"scale from the top left", "{\"scale\":[2,3]}", {{0, 0}, {2, 0}, {2, 3}, {0, 3}}},
        {"quarter turn: (u, v) -> (v, -u)", "{\"rotation\":1.5707963268}", {{0, 0}, {0, -1}, {1, -1}, {1, 0}}},
        // cos 0.5 = 0.8775826, sin 0.5 = 0.4794255
        {"all three: scale, then turn, then offset",
         "{\"offset\":[0.1,0.2],\"scale\":[2,3],\"rotation\":0.5}",
         {{0.1f, 0.2f}, {1.8551651f, -0.7588511f}, {3.2934417f, 1.8738967f}, {1.5382766f, 2.8327478f}}},
    };
    // Each case gets a fresh folder and reader, so no file or state carries over from the case
    // before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch folder;
        writeQuad(folder, c.transform);
        AssimpModelReader reader;
        ImportedMesh mesh;
        ASSERT_TRUE(reader.readFile(folder / "quad.gltf", mesh)) << reader.error;
        ASSERT_EQ(mesh.triangleCount(), 2);
        for (const ImportedMesh::Triangle& t : mesh.triangles)
            for (int k = 0; k < 3; k++) {
                const size_t p = static_cast<size_t>(t.corner[k]);
                // The corner number comes from the position rather than from vertex order, so the
                // check does not depend on how the reader stores vertices: x 0 and y 0 give 0, x 1
                // and y 0 give 1, x 1 and y 1 give 2, x 0 and y 1 give 3.
                const int corner = mesh.y[p] == 0.0f ? (mesh.x[p] == 0.0f ? 0 : 1) : (mesh.x[p] == 0.0f ? 3 : 2);
                SCOPED_TRACE("corner " + std::to_string(corner));
                // The tolerance absorbs float rounding in cos and sin, and the fact that
                // 1.5707963268 is only close to a quarter turn.
                EXPECT_NEAR(t.u[k], c.uv[corner][0], 1e-5f);
                EXPECT_NEAR(t.v[k], c.uv[corner][1], 1e-5f);
            }
    }
}
