// DemoCheck: a whole demo loaded as the player would, and what its author must fix.
#include "DemoCheck.h"

#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "scene/LwsLoader.h"
#include "assets/SGI.h"
#include "assets/SgiImageFile.h"
#include "audio/MpegFileDecoder.h"
#include "core/DataFolder.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "core/Parse.h"
#include "core/ProblemReport.h"
#include "core/StringLinkedList.h"
#include "driver/Playlist.h"
#include "driver/Sequencer.h"
#include "engine/Engine3d.h"
#include "engine/Scene3d.h"
#include "scene/SceneNode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Returns the string's buffer, or an empty C string when it has none, so that building a
// std::string from the result or concatenating it never dereferences null.
const char* text(const String& value) {
    return value.getBuffer() != nullptr ? value.getBuffer() : "";
}

// True only when stat succeeds and the path is a regular file; a folder, a missing path or any
// stat failure gives false. On success, info is filled for the caller's timestamp comparison.
bool isFile(const std::string& path, struct stat* info) {
    return ::stat(path.c_str(), info) == 0 && S_ISREG(info->st_mode);
}

bool isFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Compares modification times to the nanosecond: seconds first, and nanoseconds only when the
// seconds tie. For example, 100 s + 900 ns is older than 100 s + 950 ns.
bool olderThan(const struct stat& a, const struct stat& b) {
    if (a.st_mtim.tv_sec != b.st_mtim.tv_sec)
        return a.st_mtim.tv_sec < b.st_mtim.tv_sec;
    return a.st_mtim.tv_nsec < b.st_mtim.tv_nsec;
}

// A cache older than its source: the player would show the source as it was.
void reportIfStale(ProblemReport& report, const std::string& cache, const std::string& source) {
    // Nothing is reported unless both files exist as regular files and the cache is strictly
    // older; equal timestamps count as up to date.
    struct stat cacheInfo;
    struct stat sourceInfo;
    if (!isFile(cache, &cacheInfo) || !isFile(source, &sourceInfo) || !olderThan(cacheInfo, sourceInfo))
        return;
    report.add(cache, "cache older than " + source +
                          ", which was edited after it: the player still shows the old version; delete " + cache +
                          " (or play once with demoplay --fresh)");
}

// Collects the records of the four playlist files through the readRecords callbacks, which reach
// it through their void* user argument. The folder and report it refers to must outlive it.
struct Playlists {
    Playlists(const DataFolder& folder, ProblemReport& problems) : data(folder), report(problems) {}
    const DataFolder& data;
    ProblemReport& report;
    std::vector<std::string> scenes;       // scene.txt in order
    std::map<std::string, float> timeSync; // scenetimesync.txt
    // Pairs of scene name and object name from scenetransparent.txt; checkScene checks each pair
    // against the scene it names.
    std::vector<std::pair<std::string, std::string>> transparent;
    std::vector<std::string> backgrounds;                           // scene of each scenebackground.txt record
    // Each record of a settings file, with the path of that file, so that checkSettingScenes can
    // report any record that names a scene scene.txt lacks.
    std::vector<std::pair<std::string, std::string>> settingScenes; // file, scene of each settings record
};

// Record callback for scene.txt (one word per record). Order and duplicates are kept here; run
// loads each distinct name once.
void sceneRecord(void* user, const String* words) {
    static_cast<Playlists*>(user)->scenes.push_back(text(words[0]));
}

void timeSyncRecord(void* user, const String* words) {
    Playlists* lists = static_cast<Playlists*>(user);
    // Parsed with the player's own parser, so that the report can quote the value the player would
    // actually use, even when the text is malformed.
    const float value = Parse::stringToFloat(words[1].getBuffer());
    lists->timeSync[text(words[0])] = value;
    const std::string file = DemoCheck::dataFile(lists->data, "scenetimesync.txt");
    lists->settingScenes.push_back({file, text(words[0])});
    const std::string record = std::string("record \"") + text(words[0]) + " " + text(words[1]) + "\": ";
    char* end = nullptr;
    // strtod is used only to see whether the whole word is a number. For "50ms", end stops at 'm',
    // so the record is reported as no number.
    std::strtod(text(words[1]), &end);
    if (end == nullptr || *end != 0) // the player still reads a number out of it, digit by digit
        lists->report.add(file, record + "\"" + text(words[1]) + "\" is no number, yet the player reads it as " +
                                    std::to_string(value) + " ms per animation frame; write milliseconds, such as 50");
    else if (!(value > 0.0f) || !std::isfinite(value))
        lists->report.add(file, record + "the value is no positive number of milliseconds, so the scene plays at the "
                                         "default 50 ms per frame; correct it");
}

// Two words per record: the scene, then an object that scene should contain.
void transparentRecord(void* user, const String* words) {
    Playlists* lists = static_cast<Playlists*>(user);
    lists->transparent.push_back({text(words[0]), text(words[1])});
    lists->settingScenes.push_back({DemoCheck::dataFile(lists->data, "scenetransparent.txt"), text(words[0])});
}

// Records have four words, but only the first, the scene name, is kept here, so that it can be
// checked against scene.txt.
void backgroundRecord(void* user, const String* words) {
    Playlists* lists = static_cast<Playlists*>(user);
    lists->settingScenes.push_back({DemoCheck::dataFile(lists->data, "scenebackground.txt"), text(words[0])});
}

// The registries every scene of the demo shares, and the file lookup, as in the player.
// The files an author edits are checked, not caches made from them (a stale cache is
// reported on its own); caches stand in for missing files.
struct Registries {
    // Shared by every scene: once a file is loaded, a later scene finds it here.
    FileLookup files;
    ObjectLinkedList<SGI> textures;
    ObjectLinkedList<SGI> textures2;
    ObjectLinkedList<Mesh> meshes;
    explicit Registries(ProblemReport& report) {
        // File lookups send their problems into the same report as the rest of the check.
        files.reportTo(report);
        files.setCacheReading(false);
        // The "NULL" entry goes in first, so index 0 is the default texture; reportStaleCaches
        // starts at index 1 to skip it.
        textures.addLast(new SGI(), String("NULL"));
    }
};

// Every mesh a scene names, loaded into the registry without writing a cache,
// so the scene's own loading finds them there.
void preloadMeshes(const std::string& scenePath, const DataFolder& data, Registries& r) {
    ObjectLinkedList<SGI> textures;
    ObjectLinkedList<SGI> textures2;
    ObjectArrayList<SceneNode> nodes;
    // The listing pass uses its own local texture and node lists, so reading the scene to learn
    // its object files adds nothing to the shared registries.
    LwsLoader lister(&textures, &textures2, &nodes, nullptr, data, &r.files);
    lister.setCompanionWriting(false);
    const LwsReadResult listed = lister.read(scenePath.c_str());
    // Empties the node list that the listing pass filled, before the lists go out of scope.
    nodes.removeAll();
    for (const String& objectFile : listed.objectFiles) {
        Mesh* mesh = new Mesh(&r.textures, data, &r.files);
        mesh->setCacheWriting(false);
        mesh->load(objectFile);
        // Deduplicates by base name: a mesh whose base name is already registered, from this scene
        // or an earlier one, is deleted, and the first one loaded stays.
        if (r.meshes.getObject(mesh->getBaseName()) != nullptr)
            delete mesh;
        else
            r.meshes.addLast(mesh, mesh->getBaseName());
    }
}

// Loads one scene as the player does; its running time in seconds, or -1 when
// it cannot play (then it has been reported).
double checkScene(const std::string& name, const Playlists& lists, Registries& r, std::vector<std::string>& notes) {
    const String sceneName(name.c_str());
    const std::string path = text(Engine3d::scenePath(sceneName, lists.data));
    // The order matters: the stale companion is reported first, the meshes are preloaded next, and
    // only then does Scene3d load the scene, so it finds its meshes already in r.meshes.
    DemoCheck::reportStaleSceneCompanion(path, lists.report);
    preloadMeshes(path, lists.data, r);
    Scene3d* scene = new Scene3d(&r.textures, &r.textures2, &r.meshes, true, lists.data, &r.files);
    scene->setCompanionWriting(false);
    scene->lwsLoad(path.c_str());
    double seconds = -1.0;
    // Running time, camera and transparency records are checked only when the sequencer accepts
    // the scene; otherwise seconds stays -1.
    if (Sequencer::checkSceneFile(sceneName, scene, lists.data, &r.files)) {
        const auto sync = lists.timeSync.find(name);
        // The synced value is used only when it is positive, NaN included among the rejects.
        // Otherwise the sequencer's default applies.
        const float ms =
            sync != lists.timeSync.end() && sync->second > 0.0f ? sync->second : Sequencer::DEFAULT_TIME_SYNC;
        // Frames times milliseconds per frame, in seconds: 300 frames at 50 ms give 15 s.
        seconds = scene->getNumberOfSceneFrames() * ms / 1000.0;
        if (!scene->hasCamera())
            notes.push_back("scene \"" + name + "\" (" + path +
                            ") has no camera, so its animation never ends and "
                            "the scenes after it never play");
        // The loop runs over every transparency record, and only those naming this scene are
        // compared against its nodes.
        for (const auto& record : lists.transparent) {
            String object(record.second.c_str());
            if (record.first == name && scene->getSceneNode(object) == nullptr)
                lists.report.add(DemoCheck::dataFile(lists.data, "scenetransparent.txt"),
                                 "record \"" + record.first + " " + record.second + "\": scene \"" + name +
                                     "\" has no object \"" + record.second + "\"; correct the object's name");
        }
    }
    delete scene; // before the meshes and textures it borrows
    return seconds;
}

// Records of the settings files that name a scene the playlist lacks do nothing.
void checkSettingScenes(const Playlists& lists) {
    // A record is reported only when its scene is absent from scene.txt. A record that repeats the
    // same scene is reported each time.
    std::set<std::string> listed(lists.scenes.begin(), lists.scenes.end());
    for (const auto& record : lists.settingScenes)
        if (listed.count(record.second) == 0)
            lists.report.add(record.first, "a record names scene \"" + record.second + "\", which " +
                                               DemoCheck::dataFile(lists.data, "scene.txt") +
                                               " does not list: correct the name");
}

// Reads only the first 44 bytes and assumes the plain header layout: the byte rate at offset 28
// and the data size at offset 40, both little-endian. For example, 44.1 kHz 16-bit stereo is
// 176400 bytes per second, so a data size of 1764000 bytes gives 10 s. A shorter file or a zero
// rate gives -1.
double wavSeconds(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return -1.0;
    unsigned char h[44];
    const size_t got = std::fread(h, 1, sizeof h, file);
    std::fclose(file);
    if (got != sizeof h)
        return -1.0;
    auto word = [&](int at) {
        // The top byte is cast to unsigned, so shifting it by 24 cannot move into the sign bit of
        // int.
        return (double)(h[at] | (h[at + 1] << 8) | (h[at + 2] << 16) | ((unsigned)h[at + 3] << 24));
    };
    const double bytesPerSecond = word(28);
    return bytesPerSecond > 0.0 ? word(40) / bytesPerSecond : -1.0;
}

// The soundtrack's length in seconds, decoded with the player's decoder; -1
// when it is missing or holds no MPEG audio (then it has been reported).
double checkSoundtrack(const std::string& soundtrack, ProblemReport& report) {
    const char* path = soundtrack.c_str();
    struct stat info;
    if (!isFile(path, &info)) {
        report.add(path, "soundtrack missing: the demo plays without sound; add an MPEG audio file "
                         "(Layer II or III) under this name");
        return -1.0;
    }
    // mkstemp replaces the XXXXXX with a unique name and creates the file. It is closed at once
    // because the decoder writes by path, and it is removed whether or not decoding succeeds.
    char wav[] = "/tmp/demoplay-inspect-XXXXXX";
    const int fd = ::mkstemp(wav);
    if (fd < 0)
        return -1.0;
    ::close(fd);
    std::fflush(stdout);
    // the decoder's own messages are not the report's
    const int saved = ::dup(2);
    FILE* null = std::fopen("/dev/null", "w");
    if (null != nullptr)
        ::dup2(fileno(null), 2);
    const bool decoded = MpegFileDecoder::decodeToFile(path, wav, false);
    if (saved >= 0) {
        ::dup2(saved, 2);
        ::close(saved);
    }
    if (null != nullptr)
        std::fclose(null);
    // A failed decode and an unreadable WAV header both give -1, and both lead to the report
    // below.
    const double seconds = decoded ? wavSeconds(wav) : -1.0;
    std::remove(wav);
    if (seconds < 0.0) {
        // Names what the file seems to be instead, such as "a PNG image". When fileKind cannot
        // tell, the message says "no MPEG audio".
        const std::string kind = DemoCheck::fileKind(path);
        report.add(path, "soundtrack unusable: " + (kind.empty() ? std::string("no MPEG audio") : kind) +
                             " the player can decode; save it as MP3 (Layer III) or MP2 (Layer II)");
    }
    return seconds;
}

// Prints the problems, then the notes, then a summary that counts distinct files through a set.
// For example, three problems in two files give "3 problems in 2 files". Notes alone still return
// 0; only a problem makes the exit status 1.
int printReport(const ProblemReport& report, const std::vector<std::string>& notes) {
    const auto& problems = report.problems();
    std::set<std::string> files;
    for (const auto& p : problems) {
        std::printf("problem: %s: %s\n", p.file.c_str(), p.text.c_str());
        files.insert(p.file);
    }
    for (const std::string& note : notes)
        std::printf("note: %s\n", note.c_str());
    if (problems.empty()) {
        std::printf("no problems found: the demo plays as written\n");
        return 0;
    }
    std::printf("%d problem%s in %d file%s: the demo would not play as written\n", (int)problems.size(),
                problems.size() == 1 ? "" : "s", (int)files.size(), files.size() == 1 ? "" : "s");
    return 1;
}

} // namespace

std::string DemoCheck::dataFolderOf(const std::string& path) {
    struct stat info;
    // Prefers the data subfolder over path itself. "." maps to "data" rather than "./data". Each
    // candidate must hold scene.txt as a regular file.
    const std::string inside = path == "." ? std::string("data") : path + "/data";
    if (isFile(inside + "/scene.txt", &info))
        return inside;
    if (isFile(path + "/scene.txt", &info))
        return path;
    return std::string();
}

std::string DemoCheck::dataFile(const DataFolder& data, const char* inside) {
    return text(data.file(inside));
}

void DemoCheck::reportStaleSceneCompanion(const std::string& scenePath, ProblemReport& report) {
    // The companion's path is derived from the scene's path by LwsLoader, and it is reported when
    // it is older than the scene file.
    reportIfStale(report, text(LwsLoader::companionPath(String(scenePath.c_str()))), scenePath);
}

void DemoCheck::reportStaleCaches(ObjectLinkedList<Mesh>& meshes, ObjectLinkedList<SGI>& textures,
                                  ProblemReport& report) {
    // Each mesh's binary cache is compared with its vertexe source.
    for (int i = 0; i < meshes.getSize(); i++) {
        const Mesh* mesh = meshes.getObject(i);
        if (mesh != nullptr)
            reportIfStale(report, text(mesh->getVertbinPath()), text(mesh->getVertexePath()));
    }
    for (int i = 1; i < textures.getSize(); i++) { // 0 is the default texture "NULL"
        const SGI* texture = textures.getObject(i);
        // Textures with an empty base name are skipped, along with the default entry at index 0.
        if (texture != nullptr && texture->getBase().getLength() > 0)
            reportIfStale(report, text(texture->getBinaryCachePath()), text(texture->getName()));
    }
}

int DemoCheck::run(const std::string& given) {
    const std::string folder = dataFolderOf(given);
    if (folder.empty()) {
        std::fprintf(stderr, "demoplay-inspect: %s holds no data/scene.txt: not a demo folder\n", given.c_str());
        return 1;
    }
    const DataFolder data(folder);
    ProblemReport report("demoplay-inspect", false); // listed at the end
    Playlists lists(data, report);
    // The second argument is the number of words each record of that file has.
    Playlist::readRecords(data.file("scene.txt"), 1, sceneRecord, &lists, report);
    Playlist::readRecords(data.file("scenetimesync.txt"), 2, timeSyncRecord, &lists, report);
    Playlist::readRecords(data.file("scenetransparent.txt"), 2, transparentRecord, &lists, report);
    Playlist::readRecords(data.file("scenebackground.txt"), 4, backgroundRecord, &lists, report);
    // Runs after all four files are read, because settingScenes comes from three of them and the
    // scene list from the fourth.
    checkSettingScenes(lists);
    if (lists.scenes.empty())
        report.add(dataFile(data, "scene.txt"), "lists no scenes: add one scene name per line");

    Registries registries(report);
    std::vector<std::string> notes;
    double total = 0.0;
    int playable = 0;
    std::set<std::string> checked;
    for (const std::string& name : lists.scenes) {
        // A scene listed twice is loaded and timed once, yet it still counts in the "listed"
        // figure: "a b a" gives 3 listed and at most 2 playable.
        if (!checked.insert(name).second)
            continue;
        const double seconds = checkScene(name, lists, registries, notes);
        if (seconds >= 0.0) {
            total += seconds;
            playable++;
        }
    }
    // Runs after every scene, when the registries hold every mesh and texture the demo loads.
    reportStaleCaches(registries.meshes, registries.textures, report);
    std::printf("demo: %s\n", given.c_str());
    std::printf("scenes: %d listed, %d playable, %.1f s of animation in all\n", (int)lists.scenes.size(), playable,
                total);
    const std::string soundtrack = dataFile(data, "MP3/kaleidon.mp3");
    const double sound = checkSoundtrack(soundtrack, report);
    if (sound >= 0.0) {
        std::printf("soundtrack: %s, %.1f s\n", soundtrack.c_str(), sound);
        // Allows half a second of slack: a 59.7 s soundtrack against 60.0 s of animation adds no
        // note, but against 60.3 s it does.
        if (sound + 0.5 < total)
            notes.push_back("the soundtrack (" + std::to_string((int)sound) + " s) ends before the scenes (" +
                            std::to_string((int)total) + " s): the rest plays in silence");
    }
    return printReport(report, notes);
}

std::string DemoCheck::fileKind(const std::string& path) {
    // The tests run in order, and the first match wins: folder, then the image formats
    // SgiImageFile recognises, then the other signatures, and text last.
    if (isFolder(path))
        return "a folder";
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return std::string();
    // The buffer is zeroed so a short read leaves zeros, and every test also checks got before
    // comparing bytes.
    unsigned char head[64] = {0};
    const long got = (long)std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    const std::string image = SgiImageFile::otherImageFormat(head, got);
    if (!image.empty())
        return "a " + image + " image";
    if (got >= 12 && std::memcmp(head, "FORM", 4) == 0 && std::memcmp(head + 8, "LWO", 3) == 0)
        return "a LightWave object (the player reads its mesh from data/object/vertexe/NAME.vertexe)";
    if (got >= 3 && std::memcmp(head, "ID3", 3) == 0)
        return "MPEG audio (with an ID3 tag)";
    // The MPEG frame sync: all 8 bits of the first byte and the top 3 bits of the second byte are
    // set.
    if (got >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0)
        return "MPEG audio";
    if (got >= 4 && std::memcmp(head, "RIFF", 4) == 0)
        return "a RIFF (WAV) file";
    // An empty file is not text. Bytes of 0x80 and above count as printable, so UTF-8 text
    // qualifies; any other control byte makes the kind unknown.
    bool printable = got > 0;
    for (long i = 0; i < got && printable; i++)
        printable = head[i] == '\n' || head[i] == '\r' || head[i] == '\t' || (head[i] >= 32 && head[i] < 127) ||
                    head[i] >= 0x80;
    if (printable)
        return "a text file";
    return std::string();
}
