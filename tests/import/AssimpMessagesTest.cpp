// The exchange-format library's refusals come out in an author's words, its own text after them.

#include <gtest/gtest.h>

#include "ImportFixtures.h"
#include "import/AssimpModelReader.h"
#include "import/ImportedMesh.h"

using namespace importfixtures;

// Writes each small, unreadable model file into a fresh scratch folder and requires the reader to
// refuse it. The error must start with our own phrase and carry the library's text after an
// "(assimp: " marker.
TEST(AssimpMessages, refusalsAreSaidInAnAuthorsWords) {
    const struct {
        const char* file;
        std::string bytes;
        const char* ours;    // our words, first
        const char* library; // the library's text, after them
    } cases[] = {
        {"cloud.ply",
         "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
         "end_header\n0 0 0\n1 0 0\n0 1 0\n",
         "a point cloud of 3 points: no faces to draw", "orphaned"},
        {"points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n", "a point cloud of 4 points: no faces to draw",
         "orphaned"},
        {"empty.stl", "solid x\nendsolid x\n", "an empty model: no points or faces to draw", "orphaned"},
        {"empty.obj", "", "the file is empty, cut short or damaged", "too small"},
        {"cut.fbx", std::string("Kaydara FBX Binary  \0\x1a\0\xe8\x1c\0\0", 27),
         "the file is empty, cut short or damaged", "FBX"},
        {"cut.glb", std::string("glTF\x02\0\0\0\xff\0\0\0", 12), "its contents are of no model format read here",
         "No suitable reader"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A new folder each pass keeps one case's file from being read by another.
        Scratch folder;
        writeBytes(folder / c.file, c.bytes);
        AssimpModelReader reader;
        ImportedMesh mesh;
        // Stops this case if the read succeeds, since its error text would then mean nothing.
        ASSERT_FALSE(reader.readFile(folder / c.file, mesh));
        // rfind from position 0 can only match at 0, so this is a prefix test.
        EXPECT_EQ(reader.error.rfind(c.ours, 0), 0u) << reader.error;
        const size_t library = reader.error.find("(assimp: ");
        ASSERT_NE(library, std::string::npos) << reader.error;
        // The search starts at the marker, so a match inside our words does not count.
        EXPECT_NE(reader.error.find(c.library, library), std::string::npos) << reader.error;
    }
}
