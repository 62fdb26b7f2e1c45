// demoplay-make-sampledemo: writes the bundled sample demo, the whole data folder the player reads,
// from nothing but procedural code: playlists, scene files of both dialects, render meshes, SGI
// textures, the font picture, and a synthesised tune encoded to MPEG Layer III with the lame encoder.
//
//   demoplay-make-sampledemo [--lame PROGRAM] [--no-music] [DATA_DIR]      (DATA_DIR defaults to "data")
//
// The output is the same on every run. Caches that the player wrote from an earlier version of these
// files are removed, because the player prefers a cache to the file it was made from.

#include "sampledemo/DemoArt.h"
#include "sampledemo/DemoScenes.h"
#include "sampledemo/Soundtrack.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

bool makeDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    std::fprintf(stderr, "make-sampledemo: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

bool writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// The folders the player reads, and the cache folders it writes into (it does not create them).
bool makeLayout(const std::string& data) {
    static const char* const folders[] = {"",
                                          "/Scene",
                                          "/object",
                                          "/object/vertexe",
                                          "/object/vertbin",
                                          "/texturer",
                                          "/texturerbin",
                                          "/backGroundPictures",
                                          "/MP3"};
    for (const char* f : folders)
        if (!makeDirectory(data + f))
            return false;
    // keep the cache folders in version control, but never what the player writes into them
    return writeFile(data + "/object/vertbin/.gitignore", "*\n!.gitignore\n") &&
           writeFile(data + "/texturerbin/.gitignore", "*\n!.gitignore\n") &&
           writeFile(data + "/Scene/.gitignore", "*.ch\n");
}

// The player reads a scene's scrambled copy, a mesh's binary cache and a texture's binary cache in
// preference to the files written here, so the ones made from earlier files must go.
void removeStaleCaches(const std::string& data) {
    for (const char* const* scene = DemoScenes::sceneNames(); *scene; scene++)
        std::remove((data + "/Scene/" + *scene + ".ch").c_str());
    for (const std::string& mesh : DemoArt::meshNames())
        std::remove((data + "/object/vertbin/" + mesh + ".vertbin").c_str());
    for (const std::string& texture : DemoArt::textureBases())
        std::remove((data + "/texturerbin/" + texture + ".bin").c_str());
}

// Runs lame on the WAV file; false when it cannot be started or fails.
bool encode(const std::string& lame, const std::string& wav, const std::string& mp3) {
    // constant 112 kbit/s joint stereo; -t: no info tag frame, so the file is plain audio frames
    std::vector<std::string> args = {lame, "--quiet", "-t", "-b", "112", "--cbr", "-m", "j", wav, mp3};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, lame.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "make-sampledemo: cannot run %s (install Debian's lame: tools/setup.sh)\n", lame.c_str());
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "make-sampledemo: %s failed to encode %s\n", lame.c_str(), wav.c_str());
        return false;
    }
    return true;
}

bool writeMusic(const std::string& data, const std::string& lame) {
    Soundtrack tune;
    std::vector<int16_t> pcm = tune.render();
    std::string wav = data + "/MP3/kaleidon.wav", mp3 = data + "/MP3/kaleidon.mp3";
    if (!Soundtrack::writeWav(wav, pcm)) {
        std::fprintf(stderr, "make-sampledemo: cannot write %s\n", wav.c_str());
        return false;
    }
    bool ok = encode(lame, wav, mp3);
    std::remove(wav.c_str());
    if (ok)
        std::printf("soundtrack: %.1f s of 44.1 kHz stereo, Layer III at 112 kbit/s\n",
                    double(pcm.size()) / 2 / Soundtrack::rate);
    return ok;
}

int usage() {
    std::fprintf(stderr, "usage: demoplay-make-sampledemo [--lame PROGRAM] [--no-music] [DATA_DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string data = "data", lame = "lame";
    bool music = true;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--lame" && i + 1 < argc)
            lame = argv[++i];
        else if (a == "--no-music")
            music = false;
        else if (!a.empty() && a[0] == '-')
            return usage();
        else
            data = a;
    }
    while (data.size() > 1 && data.back() == '/')
        data.pop_back();

    if (!makeLayout(data))
        return 1;
    removeStaleCaches(data);
    DemoArt art;
    if (!art.writeTextures(data) || !art.writeMeshes(data) || !DemoScenes::writeScenes(data) ||
        !DemoScenes::writePlaylists(data))
        return 1;
    std::printf("sample demo: %zu scenes, %zu meshes (%d triangles), %zu textures and the font in %s\n", size_t(3),
                DemoArt::meshNames().size(), art.triangleTotal(), DemoArt::textureBases().size(), data.c_str());
    if (music && !writeMusic(data, lame))
        return 1;
    return 0;
}
