// demoplay-make-stress: writes a demo folder holding one scene whose size grows with N, to measure how the
// player's loading and frame time follow the number of items in a scene.
//
//   demoplay-make-stress KIND N [DIR]          (DIR defaults to "stress"; play it with demoplay --data DIR/data)
//
// KIND is one of:
//   objects   N object lines, each loading a different (one-triangle) mesh
//   missing   the same N object lines with none of their meshes written (each is reported missing)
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

#include "stress/StressScene.h"

namespace {

const char* const kProgram = "make-stress";

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: demoplay-make-stress KIND N [DIR]\n"
                 "  KIND: objects | missing | bones | lights | nulls | instances\n"
                 "  N:    number of items (bones: at most %d)\n"
                 "  DIR:  demo folder to write (default \"stress\"); run \"demoplay --bench\" in it\n",
                 stress::kMostBones);
}

bool makeDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    std::fprintf(stderr, "%s: cannot create %s: %s\n", kProgram, path.c_str(), std::strerror(errno));
    return false;
}

bool writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f != nullptr && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "%s: cannot write %s\n", kProgram, path.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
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
    if (kind == "bones" && n > stress::kMostBones) {
        std::fprintf(stderr, "%s: a scene names at most %d bones of one object\n", kProgram, stress::kMostBones);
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
    if (kind == "objects") {
        for (int i = 0; i < count; i++)
            if (!writeFile(data + "/object/vertexe/" + stress::meshName(i) + ".vertexe", stress::triangleMesh(false)))
                return 1;
        scene = stress::objectsScene(count);
    } else if (kind == "missing") {
        scene = stress::objectsScene(count);
    } else if (kind == "bones") {
        if (!writeFile(data + "/object/vertexe/skin.vertexe", stress::triangleMesh(true)))
            return 1;
        scene = stress::bonesScene(count);
    } else if (kind == "lights")
        scene = stress::lightsScene(count);
    else if (kind == "nulls")
        scene = stress::nullsScene(count);
    else if (kind == "instances")
        scene = stress::instancesScene(count);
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
