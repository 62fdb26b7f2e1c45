// The mistakes a new author makes, each built into a small two-scene demo in a
// scratch folder: what the player says on standard error, the exit status of a
// short capture, and the verdict of demoplay-inspect on the whole demo. Then
// --fresh, --scene and unknown options on a copy of the sample demo.

#include <gtest/gtest.h>
#include "CommandRun.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The source and build folders come from compile definitions; the player and demoplay-inspect are
// run as separate processes through the shell.
const std::string kSource = DEMOPLAY_SOURCE_DIR;
const std::string kPlayer = std::string(DEMOPLAY_BINARY_DIR) + "/demoplay";
const std::string kInspect = std::string(DEMOPLAY_BINARY_DIR) + "/demoplay-inspect";

using testrun::run;
using testrun::RunResult;

// The whole file is read in binary mode; a file that cannot be opened yields an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The parent folders are created through the shell first, so a row can write into data/Scene/
    // or similar in a fresh folder; the file is then truncated and rewritten.
    std::system(("mkdir -p \"$(dirname '" + path + "')\"").c_str());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Rows marked needsImageMagick are skipped when /usr/bin/convert cannot run.
bool haveImageMagick() {
    return std::system("/usr/bin/convert -version > /dev/null 2>&1") == 0;
}

// Removes any folder of that name left below the working directory and recreates it empty,
// returning its absolute path, so each call discards the files of the previous run.
std::string freshFolder(const std::string& name) {
    char cwd[4096];
    std::string base = std::string(getcwd(cwd, sizeof cwd)) + "/" + name;
    std::system(("rm -rf '" + base + "' && mkdir -p '" + base + "'").c_str());
    return base;
}

// A four-plane SGI image of one colour.
std::string sgiImage(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
    // A 512-byte header that stays zero except for the fields set below; width and height are
    // written into one byte each, so both must be below 256.
    std::string file(512, '\0');
    file[0] = 0x01;
    file[1] = static_cast<char>(0xDA);
    file[7] = static_cast<char>(width);
    file[9] = static_cast<char>(height);
    // Planar, uncompressed data: one full plane for red, green and blue, then a fully opaque
    // fourth plane, each width*height bytes; a 4x4 image gives 512 + 4*16 = 576 bytes.
    for (unsigned char value : {r, g, b, static_cast<unsigned char>(255)})
        file += std::string(static_cast<size_t>(width) * height, static_cast<char>(value));
    return file;
}

// A square facing the camera, textured with wood.
std::string floorMesh(int polygonCount = 2) {
    // The polygon count in the header is a parameter, so a row can claim more polygons than the
    // two listed; four vertices and one texture are written every time.
    return "VertexList NumberOfPolygons: " + std::to_string(polygonCount) +
           " NumberOfVertices: 4\n"
           "Points Point1: 0 Point2: 1 Point3: 2\n"
           "Points Point1: 0 Point2: 2 Point3: 3\n"
           "Vertex X: -1 Y: -1 Z: 0\nVertex X: 1 Y: -1 Z: 0\nVertex X: 1 Y: 1 Z: 0\nVertex X: -1 Y: 1 Z: 0\n"
           "TextureSize 1\nTextureName data/texturer/wood.rgb\n"
           "Polygon U1: 0.1 V1: 0.1 U2: 0.9 V2: 0.1 U3: 0.9 V3: 0.9 Colour: 0 Texture: 0\n"
           "Polygon U1: 0.1 V1: 0.1 U2: 0.9 V2: 0.9 U3: 0.1 V3: 0.9 Colour: 0 Texture: 0\n";
}

// Older dialect: one object and a camera five units in front of it; the
// camera's key list (last in the file) may claim more keys than it has.
std::string olderScene(const std::string& objectPath = "Objects\\floor.lwo", int cameraKeys = 1) {
    // cameraKeys changes only the count line of the camera's motion; a single key line follows
    // whatever it says, so a value above 1 leaves the list short at the end of the file.
    return "LWSC\n1\n\nPreviewFirstFrame 0\nPreviewLastFrame 6\n\nLoadObject " + objectPath +
           "\nObjectMotion (unnamed)\n  9\n  1\n  0 0 0 0 0 0 1 1 1\n  0 0 0 0 0\nEndBehavior 1\n\n"
           "ShowCamera 1 7\nCameraMotion (unnamed)\n  9\n  " +
           std::to_string(cameraKeys) + "\n  0 0 -5 0 0 0 1 1 1\n  0 0 0 0 0\n";
}

// Writes one single-key envelope per channel, with values[c] as that channel's key, so values
// needs at least channels entries.
std::string envelopes(int channels, const std::vector<float>& values) {
    std::string text = "NumChannels " + std::to_string(channels) + "\n";
    for (int c = 0; c < channels; c++)
        text += "Channel " + std::to_string(c) + "\n{ Envelope\n  1\n  Key " + std::to_string(values[c]) +
                " 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n";
    return text;
}

// Newer dialect: the same picture.
std::string newerScene(const std::string& objectPath = "Objects/floor.lwo") {
    // The object has nine envelope channels and the camera six, with the camera at z = -5 as in
    // the older scene.
    return "LWSC\n3\n\nPreviewFirstFrame 0\nPreviewLastFrame 6\n\nLoadObjectLayer 1 " + objectPath +
           "\nObjectMotion\n" + envelopes(9, {0, 0, 0, 0, 0, 0, 1, 1, 1}) +
           "\nAddCamera\nCameraName Camera\nCameraMotion\n" + envelopes(6, {0, 0, -5, 0, 0, 0});
}

// The small demo every row starts from: two scenes, one per dialect, one
// textured object each, the font and a short soundtrack.
std::string writeMiniDemo(const std::string& name) {
    // Each call starts from an emptied folder, so a row never sees files that an earlier row
    // changed.
    std::string dir = freshFolder(name);
    // scene.txt gives the playlist, one scene per line; in each of the other data files a line
    // starts with a scene name, and every file ends with a line break.
    writeFile(dir + "/data/scene.txt", "one\ntwo\n");
    writeFile(dir + "/data/scenetimesync.txt", "one 50\ntwo 50\n");
    writeFile(dir + "/data/scenetransparent.txt", "two floor\n");
    writeFile(dir + "/data/scenebackground.txt", "one 0 0 64\n");
    writeFile(dir + "/data/Scene/one.lws", olderScene());
    writeFile(dir + "/data/Scene/two.lws", newerScene());
    writeFile(dir + "/data/object/vertexe/floor.vertexe", floorMesh());
    writeFile(dir + "/data/texturer/wood.rgb", sgiImage(4, 4, 200, 120, 40));
    // The font picture is copied from the source tree; when the first cp fails because
    // backGroundPictures does not exist yet, the branch after || creates it and copies again.
    std::system(("mkdir -p '" + dir + "/data/object/vertbin' '" + dir + "/data/texturerbin' && cp '" + kSource +
                 "/data/backGroundPictures/tahoma3.rgb' '" + dir +
                 "/data/backGroundPictures/' 2>/dev/null || "
                 "{ mkdir -p '" +
                 dir + "/data/backGroundPictures' && cp '" + kSource + "/data/backGroundPictures/tahoma3.rgb' '" + dir +
                 "/data/backGroundPictures/'; }")
                    .c_str());
    // The soundtrack is a short MPEG fixture copied from the audio tests.
    writeFile(dir + "/data/MP3/kaleidon.mp3", readFile(kSource + "/tests/audio/mpeg_fixtures/l3_22k_mono_32.mp3"));
    return dir;
}

std::string toPng(const std::string& dir, const std::string& file) {
    // Returns a shell command rather than running it; the png: prefix makes ImageMagick write a
    // 4x4 orange PNG, whatever extension the name has.
    return "/usr/bin/convert -size 4x4 xc:orange 'png:" + dir + "/" + file + "'";
}

// One row of the table: how to break the mini demo, what the capture must print and which status
// it must return, and what demoplay-inspect must report and return.
struct BrokenDemo {
    const char* what;
    std::function<void(const std::string& dir)> breakIt;
    const char* playerSays; // expected on standard error of the capture ("" : no problem line at all)
    int captureStatus;
    const char* inspectSays; // expected in demoplay-inspect's report
    int inspectStatus;
    bool needsImageMagick;
};

} // namespace

TEST(Authoring, BrokenDemosAreNamedByThePlayerAndTheInspector) {
    // The table needs both programs, so without the inspector the whole test is skipped.
    if (!exists(kInspect))
        GTEST_SKIP() << "demoplay-inspect is not built";
    // Each breakIt makes a single change to a fresh mini demo; most rows expect the capture to
    // exit 0 after it names the problem, and every row that has a problem expects the inspector to
    // return 1.
    const BrokenDemo rows[] = {
        {"nothing broken", [](const std::string&) {}, "", 0, "no problems found", 0, false},
        {"a scene without its .lws file",
         [](const std::string& d) { writeFile(d + "/data/scene.txt", "one\nghost\ntwo\n"); },
         "demoplay: data/Scene/ghost.lws: not found: scene \"ghost\" is left out of the playlist", 0,
         "problem: data/Scene/ghost.lws: not found", 1, false},
        {"a scene file without LWSC header",
         [](const std::string& d) { writeFile(d + "/data/Scene/two.lws", "not a scene\n"); },
         "demoplay: data/Scene/two.lws: is not a scene file (no \"LWSC\" header)", 0,
         "problem: data/Scene/two.lws: is not a scene file", 1, false},
        {"no scene left", [](const std::string& d) { writeFile(d + "/data/scene.txt", "ghost\n"); },
         "demoplay: no scene left to play", 1, "problem: data/Scene/ghost.lws: not found", 1, false},
        {"an object whose mesh is missing",
         [](const std::string& d) { writeFile(d + "/data/Scene/one.lws", olderScene("Objects\\nothing.lwo")); },
         "demoplay: data/object/vertexe/nothing.vertexe: mesh missing: object data/object/nothing.lwo", 0,
         "problem: data/object/vertexe/nothing.vertexe: mesh missing", 1, false},
        {"a PNG texture named .rgb",
         [](const std::string& d) { std::system(toPng(d, "data/texturer/wood.rgb").c_str()); },
         "demoplay: data/texturer/wood.rgb: texture unusable: a PNG image, not SGI: convert it to SGI", 0,
         "problem: data/texturer/wood.rgb: texture unusable: a PNG image", 1, true},
        {"a PNG texture named .png",
         [](const std::string& d) {
             // The texture is written as a PNG under a .png name and the mesh is pointed at it, so
             // only the image format is wrong.
             std::system(toPng(d, "data/texturer/wood.png").c_str());
             std::string mesh = floorMesh();
             // Replaces the eight characters of "wood.rgb" in the TextureName line.
             mesh.replace(mesh.find("wood.rgb"), 8, "wood.png");
             writeFile(d + "/data/object/vertexe/floor.vertexe", mesh);
         },
         "demoplay: data/texturer/wood.png: texture unusable: a PNG image, not SGI", 0,
         "problem: data/texturer/wood.png: texture unusable: a PNG image", 1, true},
        {"a missing texture", [](const std::string& d) { std::remove((d + "/data/texturer/wood.rgb").c_str()); },
         "demoplay: data/texturer/wood.rgb: texture missing", 0, "problem: data/texturer/wood.rgb: texture missing", 1,
         false},
        {"an SGI texture as ImageMagick writes it (run-length, 3 channels)",
         [](const std::string& d) {
             // from an 8-bit PNG, with ImageMagick's defaults for SGI
             std::system(("/usr/bin/convert -size 33x17 plasma:fractal -depth 8 '" + d +
                          "/in.png' && "
                          "/usr/bin/convert '" +
                          d + "/in.png' 'sgi:" + d + "/data/texturer/wood.rgb'")
                             .c_str());
         },
         "", 0, "no problems found", 0, true},
        {"an SGI texture of 16-bit samples",
         [](const std::string& d) {
             // -depth 16 makes ImageMagick write an SGI file with two bytes per sample.
             std::system(("/usr/bin/convert -size 8x8 plasma:fractal -depth 16 'sgi:" + d + "/data/texturer/wood.rgb'")
                             .c_str());
         },
         "demoplay: data/texturer/wood.rgb: texture unusable: an SGI image with 2 bytes per sample", 0,
         "problem: data/texturer/wood.rgb: texture unusable", 1, true},
        {"older dialect with a forward slash",
         [](const std::string& d) { writeFile(d + "/data/Scene/one.lws", olderScene("Objects/floor.lwo")); }, "", 0,
         "no problems found", 0, false},
        {"newer dialect with a backslash",
         [](const std::string& d) { writeFile(d + "/data/Scene/two.lws", newerScene("Objects\\floor.lwo")); }, "", 0,
         "no problems found", 0, false},
        {"a .lws edited after its .ch companion",
         [](const std::string& d) {
             // A bench run first writes the .ch companion and the other caches; the scene is then
             // rewritten and its time set two seconds ahead, so it is newer than its companion.
             run(d, kPlayer + " --bench > /dev/null 2>&1"); // writes the caches
             writeFile(d + "/data/Scene/one.lws", olderScene() + "\n");
             std::system(("touch -d '+2 seconds' '" + d + "/data/Scene/one.lws'").c_str());
         },
         "", 0, "problem: data/Scene/one.ch: cache older than data/Scene/one.lws", 1, false},
        {"scene.txt starting with a byte-order mark",
         [](const std::string& d) { writeFile(d + "/data/scene.txt", "\xEF\xBB\xBFone\ntwo\n"); }, "", 0,
         "no problems found", 0, false},
        {"a playlist without a final line break",
         [](const std::string& d) { writeFile(d + "/data/scenetransparent.txt", "two floor"); },
         "demoplay: data/scenetransparent.txt: its last record \"two floor\" is dropped: add a line break at the end "
         "of data/scenetransparent.txt",
         0, "problem: data/scenetransparent.txt: its last record", 1, false},
        {"a settings file without a final line break",
         [](const std::string& d) { writeFile(d + "/data/scenebackground.txt", "one 0 0 64"); },
         "add a line break at the end of data/scenebackground.txt", 0,
         "problem: data/scenebackground.txt: its last record \"one 0 0 64\" is dropped", 1, false},
        {"a time-sync value below zero",
         [](const std::string& d) { writeFile(d + "/data/scenetimesync.txt", "one -5\ntwo 50\n"); }, "", 0,
         "problem: data/scenetimesync.txt: record \"one -5\": the value is no positive number", 1, false},
        {"a time-sync value that is no number (read digit by digit: the scene crawls)",
         [](const std::string& d) { writeFile(d + "/data/scenetimesync.txt", "one 50\ntwo fast\n"); },
         "demoplay: capture stopped after 3 seconds of demo time in scene \"two\"", 3,
         "problem: data/scenetimesync.txt: record \"two fast\": \"fast\" is no number", 1, false},
        {"a setting for a scene the playlist lacks",
         [](const std::string& d) { writeFile(d + "/data/scenebackground.txt", "three 0 0 64\n"); }, "", 0,
         "problem: data/scenebackground.txt: a record names scene \"three\"", 1, false},
        {"a see-through object the scene lacks",
         [](const std::string& d) { writeFile(d + "/data/scenetransparent.txt", "two glass\n"); }, "", 0,
         "scene \"two\" has no object \"glass\"", 1, false},
        {"a mesh cut short",
         [](const std::string& d) {
             // Dropping the last 60 characters cuts into the final polygon line, so the file holds
             // fewer polygons than its header claims.
             const std::string mesh = floorMesh();
             writeFile(d + "/data/object/vertexe/floor.vertexe", mesh.substr(0, mesh.size() - 60));
         },
         "demoplay: data/object/vertexe/floor.vertexe: mesh cut short or its counts disagree", 0,
         "problem: data/object/vertexe/floor.vertexe: mesh cut short", 1, false},
        {"a mesh with a wrong polygon count",
         [](const std::string& d) { writeFile(d + "/data/object/vertexe/floor.vertexe", floorMesh(3)); },
         "demoplay: data/object/vertexe/floor.vertexe: mesh cut short or its counts disagree", 0,
         "problem: data/object/vertexe/floor.vertexe: mesh cut short", 1, false},
        {"a key list ending early",
         [](const std::string& d) { writeFile(d + "/data/Scene/one.lws", olderScene("Objects\\floor.lwo", 3)); },
         "demoplay: data/Scene/one.lws: a motion's key list ends before the number of keys it gives", 0,
         "problem: data/Scene/one.lws: a motion's key list ends", 1, false},
    };
    // ImageMagick is checked once for the whole table, not once per row.
    const bool imageMagick = haveImageMagick();
    for (const BrokenDemo& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.needsImageMagick && !imageMagick)
            continue;
        // Every row reuses the folder name "broken", so each row wipes the previous row's demo.
        std::string dir = writeMiniDemo("broken");
        row.breakIt(dir);
        // A three-second capture at 10 fps, with standard error saved to err.txt inside the demo
        // folder.
        RunResult capture = run(dir, kPlayer + " --capture out --fps 10 --max-seconds 3 2>err.txt");
        const std::string err = readFile(dir + "/err.txt");
        EXPECT_EQ(capture.status, row.captureStatus) << capture.output << err;
        // An empty playerSays means the row expects no line containing "demoplay:" at all.
        if (*row.playerSays) {
            EXPECT_NE(err.find(row.playerSays), std::string::npos) << err;
        } else {
            EXPECT_EQ(err.find("demoplay:"), std::string::npos) << err;
        }
        // one message per problem and file, however often the file is used
        if (*row.playerSays) {
            // The first and last positions of the message agree only when it appears exactly once.
            EXPECT_EQ(err.find(row.playerSays), err.rfind(row.playerSays)) << err;
        }
        // The captured frames are removed before the inspector runs over data/.
        std::system(("rm -rf '" + dir + "/out'").c_str());
        RunResult inspect = run(dir, kInspect + " data");
        EXPECT_EQ(inspect.status, row.inspectStatus) << inspect.output;
        EXPECT_NE(inspect.output.find(row.inspectSays), std::string::npos) << inspect.output;
    }
}

TEST(Authoring, InspectorSaysWhatAFileOfAnotherKindLooksLike) {
    if (!exists(kInspect))
        GTEST_SKIP() << "demoplay-inspect is not built";
    std::string dir = writeMiniDemo("kinds");
    // Files of other kinds are placed next to data/: one beginning with the LightWave object form
    // header, one with the PNG signature, and a folder that holds no demo.
    writeFile(dir + "/object.lwo", std::string("FORM\0\0\0\x10LWO2", 12) + std::string(16, '\0'));
    writeFile(dir + "/picture.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0'));
    writeFile(dir + "/empty/readme", "a folder without a demo\n");
    struct Case {
        const char* file;
        const char* says;
    } cases[] = {
        {"picture.png", "a PNG image: not a scene, mesh or SGI texture"},
        {"object.lwo", "a LightWave object"},
        {"data/MP3/kaleidon.mp3", "MPEG audio"},
        {"data/scene.txt", "a playlist"},
        {"empty", "not a demo folder"},
    };
    for (const Case& c : cases) {
        // Each file is given to the inspector on its own and must be described as what it looks
        // like, with status 1 for every case.
        RunResult r = run(dir, kInspect + " " + c.file);
        EXPECT_EQ(r.status, 1) << c.file << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.file << ": " << r.output;
    }
    // the folder above data/ and data/ itself both check the demo, and write nothing
    const std::string before = run(dir, "find . | sort").output;
    EXPECT_EQ(run(dir, kInspect + " .").status, 0);
    EXPECT_EQ(run(dir, "find . | sort").output, before);
    // Run from inside data/, '.' names the data folder itself, and the demo must pass there as
    // well.
    EXPECT_EQ(run(dir + "/data", kInspect + " .").status, 0);
}

TEST(Authoring, UnknownOptionsAreRefusedAndHelpListsEveryOption) {
    std::string dir = writeMiniDemo("options");
    // --width is not one of the player's options, so it is refused with status 1 and the usage
    // text.
    RunResult unknown = run(dir, kPlayer + " --width 1280");
    EXPECT_EQ(unknown.status, 1) << unknown.output;
    EXPECT_NE(unknown.output.find("unknown option --width"), std::string::npos) << unknown.output;
    EXPECT_NE(unknown.output.find("usage: demoplay"), std::string::npos) << unknown.output;
    RunResult help = run(dir, kPlayer + " --help");
    EXPECT_EQ(help.status, 0);
    // Each option must appear in the --help text indented by two spaces.
    for (const char* option :
         {"-full", "--capture", "--fps", "--max-seconds", "--bench", "--scene", "--fresh", "--data", "--help"})
        EXPECT_NE(help.output.find(std::string("  ") + option), std::string::npos) << option;
}

// --data: the demo is played from wherever it lies, named by its folder alone. The frames are those of
// the same demo played from its own folder as data/, its caches go into that folder, and nothing is
// written where the player was started but the capture.
TEST(Authoring, DataNamesTheDemoFolderWhateverItsNameAndTheWorkingFolder) {
    const std::string dir = writeMiniDemo("datafolder");
    // A reference capture played from the demo folder itself, where data/ is found without --data.
    RunResult home = run(dir, kPlayer + " --capture out --fps 10 --max-seconds 3");
    ASSERT_EQ(home.status, 0) << home.output;
    // The copy under away/mydemo has its .ch companions and binary caches deleted, so the checks
    // below prove that the away run recreated them there.
    std::system(("mkdir -p '" + dir + "/away/run' && cp -r '" + dir + "/data' '" + dir + "/away/mydemo' && rm -rf '" +
                 dir + "/away/mydemo/Scene/'*.ch '" + dir + "/away/mydemo/object/vertbin/'* '" + dir +
                 "/away/mydemo/texturerbin/'*")
                    .c_str());
    // Started from away/run, which holds no data/, with --data naming the demo by a path relative
    // to that folder.
    RunResult away = run(dir + "/away/run", kPlayer + " --data ../mydemo --capture out --fps 10 --max-seconds 3");
    ASSERT_EQ(away.status, 0) << away.output;
    EXPECT_EQ(readFile(dir + "/away/run/out/scenes.txt"), readFile(dir + "/out/scenes.txt"));
    EXPECT_EQ(readFile(dir + "/away/run/out/frame_000004.png"), readFile(dir + "/out/frame_000004.png"));
    // Without this check, two missing frames would compare as equal empty strings and pass.
    EXPECT_FALSE(readFile(dir + "/away/run/out/frame_000004.png").empty());
    EXPECT_TRUE(exists(dir + "/away/mydemo/Scene/one.ch"));
    EXPECT_TRUE(exists(dir + "/away/mydemo/object/vertbin/floor.vertbin"));
    EXPECT_TRUE(exists(dir + "/away/mydemo/texturerbin/wood.bin"));
    // The capture folder is the only thing written in the working folder.
    EXPECT_EQ(run(dir + "/away/run", "ls").output, "out\n");

    // A --data folder that does not exist ends the run with status 1, and the message names the
    // playlist under the path as given.
    RunResult nowhere = run(dir + "/away/run", kPlayer + " --data ../nowhere --capture out2 2>&1");
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.output.find("../nowhere/scene.txt lists no scenes"), std::string::npos) << nowhere.output;
    RunResult inspect = run(dir + "/away/run", kInspect + " ../mydemo");
    // The inspector's report names files by the path it was given.
    EXPECT_NE(inspect.output.find("../mydemo/MP3/kaleidon.mp3"), std::string::npos) << inspect.output;
}

// Frames a scene played on its own takes: the program's first step is one
// animation frame, every later one 1000/fps ms over the scene's time-sync value.
long framesAlone(const std::string& lws, float timeSync, int fps) {
    std::istringstream in(readFile(lws));
    std::string word;
    float first = 0, last = 0;
    while (in >> word) {
        if (word == "PreviewFirstFrame")
            in >> first;
        else if (word == "PreviewLastFrame")
            in >> last;
    }
    // The frame count is |first| + |last|; with 0 and 40, fps 4 and time-sync 50, own = 250 / 50 =
    // 5, so time runs 1, 6, 11 and on, until 41 reaches 39 on the ninth step, giving 9 frames.
    const float frames = std::fabs(first) + std::fabs(last);
    const float own = (1000.0f / fps) / timeSync;
    float time = 0.0f, step = 1.0f;
    long count = 0;
    // As a do-while, the loop counts at least one frame even when the scene has one frame or none.
    do {
        time += step;
        step = own;
        count++;
    } while (time < frames - 1.0f);
    return count;
}

// A scene missing from scenetimesync.txt gets 50; reading stops at the first record that does not
// parse as a name and a number.
float timeSyncOf(const std::string& dir, const std::string& scene) {
    std::istringstream in(readFile(dir + "/data/scenetimesync.txt"));
    std::string name;
    float value = 0;
    while (in >> name >> value)
        if (name == scene)
            return value;
    return 50.0f;
}

// Frame counts of the capture's scene index: name -> frames.
std::vector<std::pair<std::string, long>> sceneFrames(const std::string& dir) {
    // Each line of scenes.txt holds a name, a first frame and a frame count; only the name and
    // count are kept, in file order.
    std::vector<std::pair<std::string, long>> out;
    std::istringstream in(readFile(dir + "/out/scenes.txt"));
    std::string name;
    long first = 0, count = 0;
    while (in >> name >> first >> count)
        out.push_back({name, count});
    return out;
}

TEST(Authoring, FreshReadsTheEditedSceneAndSceneCapturesOneScene) {
    std::string dir = freshFolder("fresh");
    // The full sample demo is used here, and its playlist must hold exactly three scenes.
    std::system(("cp -r '" + kSource + "/data' '" + dir + "/data'").c_str());
    ASSERT_EQ(run(dir, kPlayer + " --capture out --fps 4").status, 0);
    const auto full = sceneFrames(dir);
    ASSERT_EQ(full.size(), 3u);

    // --scene: exactly that scene's frames, once
    std::system(("rm -rf '" + dir + "/out'").c_str());
    // The middle scene played alone must take exactly the frames that framesAlone predicts from
    // its .lws and its time-sync value.
    RunResult one = run(dir, kPlayer + " --capture out --fps 4 --scene " + full[1].first);
    ASSERT_EQ(one.status, 0) << one.output;
    const auto only = sceneFrames(dir);
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0].first, full[1].first);
    const std::string middle = dir + "/data/Scene/" + full[1].first + ".lws";
    EXPECT_EQ(only[0].second, framesAlone(middle, timeSyncOf(dir, full[1].first), 4));
    // An unknown scene name fails with status 1, and the message lists the playlist's scenes in
    // order.
    RunResult unknown = run(dir, kPlayer + " --capture out --scene nosuchscene");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.output.find("its scenes: " + full[0].first + " " + full[1].first + " " + full[2].first),
              std::string::npos)
        << unknown.output;

    // the last scene shortened by editing its .lws: the companion hides the edit until --fresh
    const std::string scene = dir + "/data/Scene/" + full[2].first + ".lws";
    std::string text = readFile(scene);
    const size_t at = text.find("PreviewLastFrame ");
    ASSERT_NE(at, std::string::npos);
    const size_t end = text.find('\n', at);
    // Replaces the value on the PreviewLastFrame line with 40, shortening the last scene.
    text.replace(at, end - at, "PreviewLastFrame 40");
    writeFile(scene, text);
    std::system(("rm -rf '" + dir + "/out'").c_str());
    ASSERT_EQ(run(dir, kPlayer + " --capture out --fps 4 --scene " + full[2].first).status, 0);
    const long before = sceneFrames(dir)[0].second;
    // Without --fresh the player reads the older .ch companion, so the count stays above 20
    // despite the edit.
    EXPECT_GT(before, 20) << "without --fresh the companion is read";
    std::system(("rm -rf '" + dir + "/out'").c_str());
    ASSERT_EQ(run(dir, kPlayer + " --fresh --capture out --fps 4 --scene " + full[2].first).status, 0);
    const long edited = sceneFrames(dir)[0].second;
    // --fresh reads the edited .lws, so the count matches framesAlone on the new text and is lower
    // than before.
    EXPECT_EQ(edited, framesAlone(scene, timeSyncOf(dir, full[2].first), 4)) << "--fresh reads the edited scene";
    EXPECT_LT(edited, before);
    // and rewrote the companion: the next plain run sees the edit too
    std::system(("rm -rf '" + dir + "/out'").c_str());
    // A plain run afterwards also gives the edited count, which shows that --fresh rewrote the
    // companion.
    ASSERT_EQ(run(dir, kPlayer + " --capture out --fps 4 --scene " + full[2].first).status, 0);
    EXPECT_EQ(sceneFrames(dir)[0].second, edited);
}
