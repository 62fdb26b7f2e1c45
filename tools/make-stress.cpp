// demoplay-make-stress: writes a demo folder holding one scene whose size grows with N, to measure how the
// player's loading and frame time follow the number of items in a scene.
//
//   demoplay-make-stress KIND N [DIR]          (DIR defaults to "stress"; the player runs in DIR)
//
// KIND is one of:
//   objects   N object lines, each loading a different (one-triangle) mesh
//   bones     one object whose mesh has N bones, each parented to the one before (N at most 4096)
//   lights    N lights, each parented to the one before
//   nulls     N null objects in one parent chain, the camera parented to the last
//   instances N "AddNullObject" lines of one name: one node with N instances
//
// The scene is DIR/data/Scene/stress.lws, listed alone in DIR/data/scene.txt; its animation lasts a few
// frames so that "demoplay --bench" started in DIR prints the start-up time and the time per frame.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

const char* const kProgram = "make-stress";
const int kLastFrame = 4;                           // frames of animation: a short bench run
const int kMostBones = 4096;                        // a bone item number has three hexadecimal digits

void usage(FILE* out)
{
    std::fprintf(out,
                 "usage: demoplay-make-stress KIND N [DIR]\n"
                 "  KIND: objects | bones | lights | nulls | instances\n"
                 "  N:    number of items (bones: at most %d)\n"
                 "  DIR:  demo folder to write (default \"stress\"); run \"demoplay --bench\" in it\n",
                 kMostBones);
}

bool makeDirectory(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    std::fprintf(stderr, "%s: cannot create %s: %s\n", kProgram, path.c_str(), std::strerror(errno));
    return false;
}

bool writeFile(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f != nullptr && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "%s: cannot write %s\n", kProgram, path.c_str());
    return ok;
}

std::string hexItem(char kind, unsigned number)
{
    char id[16];
    std::snprintf(id, sizeof id, "%c%07x", kind, number);
    return id;
}

// A motion of one channel (position y, one key): the other channels keep their defaults.
std::string motion(const char* keyword, float y)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s\nNumChannels 1\nChannel 1\n{ Envelope\n 1\n Key %g 0 0 0 0 0 0 0 0\n"
                  " Behaviors 1 1\n}\n", keyword, y);
    return text;
}

// One triangle; with bones, every vertex carries weight-map value 1.
std::string triangleMesh(bool withBones)
{
    std::string text = "VertexList NumberOfPolygons: 1 NumberOfVertices: 3\n"
                       "Points Point1: 0 Point2: 1 Point3: 2\n"
                       "Vertex X: 0 Y: 0 Z: 0\nVertex X: 1 Y: 0 Z: 0\nVertex X: 0 Y: 1 Z: 0\n"
                       "TextureSize 0\n"
                       "Polygon U1: 0 V1: 0 U2: 0 V2: 0 U3: 0 V3: 0 Colour: 16777215 Texture: -1\n";
    if (withBones)
        text += "BoneSize 3\n0 : 1\n1 : 1\n2 : 1\n";
    return text;
}

std::string camera(const std::string& parentLine)
{
    return "AddCamera\nCameraName Camera\nShowCamera 1 7\n" + motion("CameraMotion", 0.0f) + parentLine +
           "ZoomFactor 2\nFrameSize 640 480\n";
}

std::string header()
{
    return "LWSC\n3\n\nFirstFrame 0\nLastFrame " + std::to_string(kLastFrame) +
           "\nFrameStep 1\nPreviewFirstFrame 0\nPreviewLastFrame " + std::to_string(kLastFrame) +
           "\nPreviewFrameStep 1\nFramesPerSecond 30\n\n";
}

std::string objectsScene(int n, const std::string& data)
{
    std::string text = header();
    for (int i = 0; i < n; i++) {
        const std::string name = "m" + std::to_string(i);
        if (!writeFile(data + "/object/vertexe/" + name + ".vertexe", triangleMesh(false)))
            return "";
        text += "LoadObjectLayer 1 Objects/" + name + ".lwo\n" + motion("ObjectMotion", 0.0f);
    }
    return text + camera("");
}

std::string bonesScene(int n, const std::string& data)
{
    if (!writeFile(data + "/object/vertexe/skin.vertexe", triangleMesh(true)))
        return "";
    std::string text = header() + "LoadObjectLayer 1 Objects/skin.lwo\n" + motion("ObjectMotion", 0.0f) +
                       "BoneFalloffType 0\n";
    for (int i = 0; i < n; i++) {
        text += "AddBone\nBoneName b" + std::to_string(i) +
                "\nBoneRestPosition 0 0.001 0\nBoneRestDirection 0 0 0\nBoneRestLength 0.001\n" +
                motion("BoneMotion", 0.001f);
        // the first bone hangs below the object, every other one below the bone before it
        char parent[16];
        if (i == 0)
            std::snprintf(parent, sizeof parent, "10000000");
        else
            std::snprintf(parent, sizeof parent, "4%03x0000", unsigned(i - 1));
        text += std::string("ParentItem ") + parent + "\n";
    }
    return text + camera("");
}

std::string lightsScene(int n)
{
    std::string text = header() + "AmbientColor 1 1 1\nAmbientIntensity 0.25\n";
    for (int i = 0; i < n; i++) {
        text += "AddLight\nLightName l" + std::to_string(i) + "\nShowLight 1 7\n" + motion("LightMotion", 0.0f);
        if (i > 0)
            text += "ParentItem " + hexItem('2', unsigned(i - 1)) + "\n";
        text += "LightColor 1 1 1\nLightIntensity 1\nLightType 0\n";
    }
    return text + camera("");
}

std::string nullsScene(int n)
{
    std::string text = header();
    for (int i = 0; i < n; i++) {
        text += "AddNullObject n" + std::to_string(i) + "\n" + motion("ObjectMotion", 0.0f);
        if (i > 0)
            text += "ParentItem " + hexItem('1', unsigned(i - 1)) + "\n";
    }
    return text + camera(n > 0 ? "ParentItem " + hexItem('1', unsigned(n - 1)) + "\n" : "");
}

std::string instancesScene(int n)
{
    std::string text = header();
    for (int i = 0; i < n; i++)
        text += "AddNullObject NullObject\n";
    return text + camera("");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    if (argc < 3 || argc > 4) {
        usage(stderr);
        return 2;
    }
    const std::string kind = argv[1];
    char* end = nullptr;
    const long n = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || n < 0 || n > 100000000) {
        std::fprintf(stderr, "%s: N must be a whole number from 0 to 100000000, not \"%s\"\n", kProgram, argv[2]);
        return 2;
    }
    if (kind == "bones" && n > kMostBones) {
        std::fprintf(stderr, "%s: a scene names at most %d bones of one object\n", kProgram, kMostBones);
        return 2;
    }
    const std::string dir = argc == 4 ? argv[3] : "stress";
    const std::string data = dir + "/data";
    for (const char* folder : {"", "/data", "/data/Scene", "/data/object", "/data/object/vertexe",
                               "/data/object/vertbin", "/data/texturer", "/data/texturerbin", "/data/MP3"})
        if (!makeDirectory(dir + folder))
            return 1;

    std::string scene;
    const int count = static_cast<int>(n);
    if (kind == "objects")
        scene = objectsScene(count, data);
    else if (kind == "bones")
        scene = bonesScene(count, data);
    else if (kind == "lights")
        scene = lightsScene(count);
    else if (kind == "nulls")
        scene = nullsScene(count);
    else if (kind == "instances")
        scene = instancesScene(count);
    else {
        std::fprintf(stderr, "%s: unknown kind \"%s\"\n", kProgram, kind.c_str());
        usage(stderr);
        return 2;
    }
    if (scene.empty())
        return 1;
    // a cache written from an earlier scene of another size would be read instead of the text
    std::remove((data + "/Scene/stress.ch").c_str());
    if (!writeFile(data + "/Scene/stress.lws", scene) || !writeFile(data + "/scene.txt", "stress\n") ||
        !writeFile(data + "/scenetimesync.txt", "stress 30\n") || !writeFile(data + "/scenetransparent.txt", "") ||
        !writeFile(data + "/scenebackground.txt", "stress 0 0 0\n"))
        return 1;
    std::printf("%s: %s scene of %d items, %zu bytes: %s/Scene/stress.lws\n", kProgram, kind.c_str(), count,
                scene.size(), data.c_str());
    return 0;
}
