// One command to see a model: the turntable scene shows the whole model in
// every frame of its turn, on grey, whatever the model's size and place.

#include <gtest/gtest.h>

#include "ImportFixtures.h"

using namespace importfixtures;

namespace {

// An orange bar: length along x, centred at (cx, 0, 0), 1/5 as thick.
void writeBar(const Scratch& folder, double length, double cx) {
    // The material library line comes first and usemtl picks orange, so every face below is drawn
    // with the Kd colour written to box.mtl.
    std::string obj = "mtllib box.mtl\nusemtl orange\n";
    // Half extents of the bar; for the 0.6 case they are 0.3 along x and 0.06 across, so the bar
    // is 0.12 thick.
    const double half[3] = {length / 2, length / 10, length / 10};
    // Bit 0 of i picks the x side, bit 1 the y side and bit 2 the z side; i = 5 gives (cx +
    // half[0], -half[1], +half[2]).
    for (int i = 0; i < 8; i++)
        obj += "v " + std::to_string(cx + (i & 1 ? half[0] : -half[0])) + " " +
               std::to_string(i & 2 ? half[1] : -half[1]) + " " + std::to_string(i & 4 ? half[2] : -half[2]) + "\n";
    // OBJ indices start at 1, so vertex n is corner n - 1; "f 1 3 4 2" joins corners 0, 2, 3, 1,
    // whose z bit is clear, the -z side. The six quads cover all six sides.
    obj += "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
    // Both files go under in/, where the importer is pointed below; box.obj names box.mtl, so the
    // two names must match.
    writeBytes(folder / "in/box.obj", obj);
    writeBytes(folder / "in/box.mtl", "newmtl orange\nKd 1 0.5 0\n");
}

// Grey (128, 128, 128) gives r - b = 0, pure orange (255, 128, 0) gives 255, and a dim (60, 30, 0)
// still passes; green is ignored.
bool model(int r, int, int b) {
    return r - b > 40; // orange in any shade; the background is grey
}

} // namespace

TEST(Turntable, sceneShowsTheWholeModelInEveryFrame) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    // The cases differ in scale by 500 times and sit on and far from the origin, so the framing
    // has to follow both size and place.
    const struct {
        const char* what;
        double length, cx;
    } cases[] = {{"a box of 0.6", 0.6, 0.0}, {"a bar of 300 far from the origin", 300.0, 2000.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch folder;
        writeBar(folder, c.length, c.cx);
        RunResult imported = run(folder.path, kImporter + " in/box.obj --into data --turntable");
        ASSERT_EQ(imported.status, 0) << imported.output;
        // The importer must print the command that plays the scene it made.
        EXPECT_NE(imported.output.find("next: demoplay --scene box\n"), std::string::npos) << imported.output;
        EXPECT_EQ(readBytes(folder / "data/scene.txt"), "box\n");
        EXPECT_EQ(readBytes(folder / "data/scenebackground.txt"), "box 128 128 128\n");
        // No scene is named here, so the player has to take it from data/scene.txt, which the
        // importer wrote.
        RunResult played = run(folder.path, kPlayer + " --capture out --size 320x240 --fps 30");
        ASSERT_EQ(played.status, 0) << played.output;
        int frames = 0;
        // Frames are numbered from 0, and the loop stops at the first missing file, so frames ends
        // as the count of consecutive frames.
        for (;; frames++) {
            char name[40];
            std::snprintf(name, sizeof name, "out/frame_%06d.png", frames);
            PictureReader frame;
            if (!frame.readFile(folder / name))
                break;
            SCOPED_TRACE(name);
            // 320 * 240 / 50 = 1536 pixels, 2% of the frame.
            EXPECT_GT(pixelsWhere(frame, model), 320 * 240 / 50) << "the model is on screen";
            int border = 0;
            for (int y = 0; y < frame.height; y++)
                for (int x = 0; x < frame.width; x++) {
                    const unsigned char* p = &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
                    // Only the outermost row and column are tested; a model pixel there means the
                    // model touches or crosses the edge of the view.
                    if ((x == 0 || y == 0 || x == frame.width - 1 || y == frame.height - 1) && model(p[0], p[1], p[2]))
                        border++;
                }
            EXPECT_EQ(border, 0) << "the model stays inside the view";
            // The red byte of the top-left pixel, which the model never reaches, must be the grey
            // background.
            EXPECT_EQ(frame.rgba[0], 128);
        }
        // At 30 frames a second, 240 frames last 8 seconds.
        EXPECT_EQ(frames, 240) << "one turn in 8 seconds";
    }
}

// The minimal scene of docs/minimal-scene.md, as printed there, plays: the box
// is in view and grows as the camera comes closer, for the frames it promises.
TEST(MinimalScene, scenePrintedInTheDocsPlays) {
    if (!toolsBuilt())
        GTEST_SKIP() << "demoplay or demoplay-import is not built";
    std::istringstream doc(readBytes(std::string(DEMOPLAY_SOURCE_DIR) + "/docs/minimal-scene.md"));
    std::string line, scene;
    bool inside = false;
    // Once the "    LWSC" line is seen, inside stays true; the scene is the indented block that
    // starts there.
    while (std::getline(doc, line)) {
        inside = inside || line == "    LWSC";
        // The first non-empty line without four leading spaces ends the block. It is checked
        // before appending, so substr(4) only ever sees lines that have the prefix, and blank
        // lines inside the block are kept as empty lines.
        if (inside && !line.empty() && line.rfind("    ", 0) != 0)
            break;
        if (inside)
            scene += line.empty() ? "\n" : line.substr(4) + "\n";
    }
    // An empty scene means the marker line was not found in the document.
    ASSERT_FALSE(scene.empty());
    Scratch folder;
    writeBox(folder);
    ASSERT_EQ(run(folder.path, kImporter + " in/box.obj --into data").status, 0);
    // The docs scene is written by hand next to the imported box, with the scene list, time sync
    // and grey background the player reads.
    writeBytes(folder / "data/Scene/hello.lws", scene);
    writeBytes(folder / "data/scene.txt", "hello\n");
    writeBytes(folder / "data/scenetimesync.txt", "hello 33.333333\n");
    writeBytes(folder / "data/scenebackground.txt", "hello 128 128 128\n");
    RunResult played = run(folder.path, kPlayer + " --capture out --size 320x240 --fps 30");
    ASSERT_EQ(played.status, 0) << played.output;
    // Frame 59 exists and frame 60 does not: exactly 60 frames, 2 seconds at 30 fps.
    EXPECT_TRUE(fs::exists(folder / "out/frame_000059.png"));
    EXPECT_FALSE(fs::exists(folder / "out/frame_000060.png"));
    int seen[2] = {0, 0};
    for (int n : {0, 59}) {
        PictureReader frame;
        char name[40];
        std::snprintf(name, sizeof name, "out/frame_%06d.png", n);
        ASSERT_TRUE(frame.readFile(folder / name)) << frame.error;
        // seen[0] holds the first frame's count and seen[1] the last frame's count.
        seen[n ? 1 : 0] = pixelsWhere(frame, model);
    }
    EXPECT_GT(seen[0], 50);
    // The box must cover more than four times as many pixels at the end as at the start.
    EXPECT_GT(seen[1], 4 * seen[0]);
}
