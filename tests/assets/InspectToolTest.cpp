// demoplay-inspect run as a user would: exit codes, what it prints, the PNG it
// writes, and that it neither crashes on broken files nor writes caches.
#include "AssetFixtures.h"
#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "assets/SGI.h"
#include "core/ObjectLinkedList.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using fixtures::ScratchFolder;

namespace {

// The tool is looked for in the build directory the build passes in as DEMOPLAY_BINARY_DIR; when
// it is not there, each test below skips instead of failing.
const std::string kTool = std::string(DEMOPLAY_BINARY_DIR) + "/demoplay-inspect";

// The result of one run. Callers compare the status with 0 or 1 only, so a crash must never show
// up as one of those two codes.
struct ToolRun {
    int status;         // exit code, or -1 when killed by a signal
    std::string output; // stdout and stderr together
};

// The tool runs in the scratch folder, so the names given to it are inside.
ToolRun runTool(const ScratchFolder& folder, const std::string& arguments) {
    // The tool runs with the scratch folder as its working directory, so relative names given to
    // it resolve inside it. folder.file("") ends in "/". The arguments are not quoted, so "--png
    // out.png tex.rgb" reaches the tool as three words.
    const std::string command = "cd '" + folder.file("") + "' && '" + kTool + "' " + arguments + " > tool.out 2>&1";
    // On POSIX, std::system returns a wait status, not the exit code; WIFEXITED and WEXITSTATUS
    // unpack it, and a death by signal becomes -1.
    const int raw = std::system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.output = fixtures::readFile(folder, "tool.out");
    // a sanitizer report exits with 1 too: count it as a crash
    if (run.output.find("Sanitizer") != std::string::npos || run.output.find("runtime error") != std::string::npos)
        run.status = -1;
    // The output file is removed so the next run in the same folder cannot read stale output, and
    // it is not left among the files a test inspects.
    std::remove(folder.file("tool.out").c_str());
    return run;
}

bool toolBuilt() {
    return fixtures::fileExists(kTool);
}

// A 2 x 1 image: left pixel R,G,B,A = 10,30,50,70 and right pixel 20,40,60,80.
std::string pairImage() {
    return fixtures::sgiImage(2, 1, {10, 30, 50, 70, 20, 40, 60, 80});
}

// The two cache folders exist but stay empty, so an absent cache afterwards means nothing wrote
// one, not that its folder was missing. The second triangle {1, 3, 9} names vertex 9 of 4. The
// second surface has texture -1, so only one polygon uses texture 0.
void writeMeshFiles(const ScratchFolder& folder) {
    fixtures::writeFile(folder, "data/texturer/a.rgb", pairImage());
    fixtures::makeFolders(folder, "data/texturerbin");
    fixtures::makeFolders(folder, "data/object/vertbin");
    fixtures::writeFile(folder, "data/object/vertexe/m.vertexe",
                        fixtures::renderMeshText({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 9}},
                                                 {"data/texturer/a.rgb"},
                                                 {{0, 0, 1, 0, 0, 1, 3, 0}, {0, 0, 1, 0, 0, 1, 3, -1}}, true,
                                                 {{0, 1.0f}, {1, 0.5f}}));
}

} // namespace

TEST(InspectTool, describesTextMeshAndWritesNoCache) {
    if (!toolBuilt())
        GTEST_SKIP() << "demoplay-inspect is not built";
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    writeMeshFiles(folder);
    const ToolRun run = runTool(folder, "data/object/vertexe/m.vertexe");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("render mesh (text)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("vertices: 4"), std::string::npos) << run.output;
    // The "1 with a corner outside" count comes from the triangle that names vertex 9 while the
    // mesh has only 4 vertices.
    EXPECT_NE(run.output.find("polygons: 2 (1 with a corner outside the vertices)"), std::string::npos) << run.output;
    // "1 polygons" counts only the surface whose texture index is 0; the other surface's -1 is not
    // counted against texture 0.
    EXPECT_NE(run.output.find("0 data/texturer/a.rgb: 2 x 1 texels, 1 polygons"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("bone weights: 4 entries, 2 non-zero"), std::string::npos) << run.output;
    // Inspecting a text mesh must leave both cache folders as they were.
    EXPECT_FALSE(fixtures::fileExists(folder, "data/object/vertbin/m.vertbin"));
    EXPECT_FALSE(fixtures::fileExists(folder, "data/texturerbin/a.bin"));
}

TEST(InspectTool, describesTexturesOfEveryKind) {
    FileLookup files;
    if (!toolBuilt())
        GTEST_SKIP() << "demoplay-inspect is not built";
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::writeFile(folder, "data/texturer/a.rgb", pairImage());
    fixtures::makeFolders(folder, "data/texturerbin");
    { SGI texture(folder.at("data/texturer/a.rgb"), &files); } // the player writes the cache
    struct Case {
        const char* file;
        const char* expected;
    };
    // Both the SGI source and the cache the player wrote from it must describe the same texels.
    static const Case kCases[] = {
        {"data/texturer/a.rgb", "SGI image"},
        {"data/texturerbin/a.bin", "binary texture cache"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const ToolRun run = runTool(folder, c.file);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("size: 2 x 1 texels"), std::string::npos) << run.output;
        // The low three bytes 0A, 1E, 32 are 10, 30, 50: the R, G, B of the image's first pixel.
        EXPECT_NE(run.output.find("first texel: 0x000A1E32"), std::string::npos) << run.output;
    }
}

// The PNG is read back with ImageMagick when it is installed: 8-bit RGB, top row first.
TEST(InspectTool, pngHoldsTheDecodedTexels) {
    if (!toolBuilt())
        GTEST_SKIP() << "demoplay-inspect is not built";
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::writeFile(folder, "tex.rgb",
                        fixtures::sgiImage(2, 2, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 0}));
    // The argument string is split by the shell, so the option and its file name arrive as
    // separate words.
    const ToolRun run = runTool(folder, "--png out.png tex.rgb");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string png = fixtures::readFile(folder, "out.png");
    ASSERT_GE(png.size(), 8u);
    // A PNG file starts with one byte and then the letters "PNG".
    EXPECT_EQ(png.substr(1, 3), "PNG");
    if (std::system("/usr/bin/convert -version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    // convert writes raw 8-bit RGB with no alpha, three bytes per pixel, top row first.
    ASSERT_EQ(std::system(("cd '" + folder.file("") + "' && /usr/bin/convert out.png -depth 8 rgb:back.rgb").c_str()),
              0);
    // The octal escapes are 1 to 12: the R, G, B of the four pixels in the order given. The last
    // pixel's alpha of 0 does not change its colour bytes.
    EXPECT_EQ(fixtures::readFile(folder, "back.rgb"), std::string("\1\2\3\4\5\6\7\10\11\12\13\14", 12));
    // An output folder that does not exist makes the tool fail with exit 1.
    EXPECT_EQ(runTool(folder, "--png no/such/folder/out.png tex.rgb").status, 1);
}

TEST(InspectTool, unreadableFilesExitWithOneAndNameTheFile) {
    if (!toolBuilt())
        GTEST_SKIP() << "demoplay-inspect is not built";
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    fixtures::writeFile(folder, "junk.vertbin", "not a chunk stream at all");
    fixtures::writeFile(folder, "short.rgb", std::string(100, 'x'));
    static const char* const kFiles[] = {"missing.vertexe", "missing.rgb", "junk.vertbin", "short.rgb"};
    for (const char* file : kFiles) {
        SCOPED_TRACE(file);
        const ToolRun run = runTool(folder, file);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(file), std::string::npos) << run.output;
    }
    // Running with no file name at all is also an error.
    EXPECT_EQ(runTool(folder, "").status, 1);
}

// Every prefix of valid files and a few garbage files: exit 0 or 1, never a
// crash (the sanitizer build runs this too).
TEST(InspectTool, neverCrashesOnTruncatedOrGarbageFiles) {
    FileLookup files;
    if (!toolBuilt())
        GTEST_SKIP() << "demoplay-inspect is not built";
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    writeMeshFiles(folder);
    {
        // the player's own load writes the mesh and texture caches to cut up
        ObjectLinkedList<SGI> textures;
        // The player's own loader resolves m.lwo to the text mesh and writes the binary mesh and
        // texture caches the sweep below cuts up.
        Mesh mesh(&textures, folder.data(), &files);
        mesh.load(folder.at("data/object/m.lwo"));
    }
    std::vector<std::pair<std::string, std::string>> sources = {
        {"vertexe", fixtures::readFile(folder, "data/object/vertexe/m.vertexe")},
        {"vertbin", fixtures::readFile(folder, "data/object/vertbin/m.vertbin")},
        {"rgb", fixtures::sgiImage(3, 2, std::vector<unsigned char>(24, 7))},
        {"bin", fixtures::readFile(folder, "data/texturerbin/a.bin")},
    };
    // Without these caches the sweep would run on empty files only and test nothing of the binary
    // readers.
    ASSERT_FALSE(sources[1].second.empty());
    ASSERT_FALSE(sources[3].second.empty());
    std::string garbage;
    for (int i = 0; i < 600; i++)
        garbage += static_cast<char>((i * 193 + 11) & 0xFF);
    int runs = 0;
    for (const auto& source : sources) {
        const std::string& bytes = source.second;
        // This gives about 41 prefixes per file. For example, 400 bytes gives step 10 and lengths
        // 0, 10, ..., 400. Files up to 40 bytes are cut at every length. The full length is
        // reached only when it divides evenly.
        const size_t step = bytes.size() > 40 ? bytes.size() / 40 : 1;
        for (size_t keep = 0; keep <= bytes.size(); keep += step) {
            const std::string name = "cut." + source.first;
            fixtures::writeFile(folder, name, bytes.substr(0, keep));
            const ToolRun run = runTool(folder, name);
            EXPECT_TRUE(run.status == 0 || run.status == 1) << name << " cut at " << keep << ": " << run.output;
            runs++;
        }
    }
    // Each extension sends the same deterministic bytes to a different reader, including "vertex"
    // and "comp", which no valid source above covers.
    for (const char* extension : {"vertex", "vertexe", "vertbin", "rgb", "bin", "comp"}) {
        const std::string name = std::string("garbage.") + extension;
        fixtures::writeFile(folder, name, garbage);
        const ToolRun run = runTool(folder, name);
        EXPECT_TRUE(run.status == 0 || run.status == 1) << name << ": " << run.output;
    }
    // This guards against the sweep silently doing almost nothing, for example when every source
    // was empty.
    EXPECT_GT(runs, 20);
}
