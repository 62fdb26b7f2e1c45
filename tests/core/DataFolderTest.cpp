// DataFolder: file paths inside the folder, names from a demo's files, and the
// folders caches may be written to.
#include <gtest/gtest.h>

#include <string>

#include "core/DataFolder.h"

namespace {

// Maps a String with no buffer to a marker, so that a missing result fails the comparison readably
// instead of building a std::string from null.
std::string text(const String& s) {
    return s.getBuffer() != nullptr ? s.getBuffer() : "(no text)";
}

// The default folder is "data" and an empty folder becomes ".". The name is joined with one slash,
// and a trailing slash on the folder is not doubled.
TEST(DataFolder, filesAreJoinedToTheFolderAsGiven) {
    EXPECT_EQ(text(DataFolder().file("scene.txt")), "data/scene.txt");
    EXPECT_EQ(text(DataFolder("/demos/one/").file("Scene/intro.lws")), "/demos/one/Scene/intro.lws");
    EXPECT_EQ(text(DataFolder("").file("scene.txt")), "./scene.txt");
}

// Names starting with "data/", in any case, are rebased onto the folder. Other relative names
// resolve beside the folder, in its parent, which for "." is written "./..". Absolute names stay
// unchanged. "database/" shows the prefix must end at a slash.
TEST(DataFolder, namesWrittenInTheDemoFollowTheFolder) {
    struct Case {
        const char* folder;
        const char* written;
        const char* path;
    } cases[] = {
        {"data", "data/texturer/wood.rgb", "data/texturer/wood.rgb"},
        {"data", "other/wood.rgb", "other/wood.rgb"},
        {"/demos/one", "data/texturer/wood.rgb", "/demos/one/texturer/wood.rgb"},
        {"/demos/one", "Data/Texturer/wood.rgb", "/demos/one/Texturer/wood.rgb"},
        {"/demos/one", "other/wood.rgb", "/demos/other/wood.rgb"},
        {"/demos/one", "/abs/wood.rgb", "/abs/wood.rgb"},
        {"/demos/one", "database/wood.rgb", "/demos/database/wood.rgb"},
        {"/one", "other/wood.rgb", "/other/wood.rgb"},
        {".", "data/texturer/wood.rgb", "./texturer/wood.rgb"},
        {".", "other/wood.rgb", "./../other/wood.rgb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(DataFolder(c.folder).resolve(String(c.written))), c.path) << c.folder << " " << c.written;
}

// Only paths under the folder are held, allowing a leading "./". For "." that means any relative
// path. Any ".." path component is refused, even one that would end inside, while names merely
// containing ".." such as "..x" or "x..bin" are kept. "database" shows the folder prefix must end
// at a slash.
TEST(DataFolder, holdsOnlyPathsInsideWithoutGoingUp) {
    struct Case {
        const char* folder;
        const char* path;
        bool held;
    } cases[] = {
        {"data", "data/texturerbin/wood.bin", true},
        {"data", "./data/texturerbin/wood.bin", true},
        {"data", "data/..x/y.bin", true},
        {"data", "data/../x.bin", false},
        {"data", "data/a/../../x.bin", false},
        {"data", "data/..", false},
        {"data", "data/x..bin", true},
        {"../demo", "../demo/Scene/one.ch", true},
        {"../demo", "../demo/../x.ch", false},
        {"data", "database/x.bin", false},
        {"data", "/tmp/x.bin", false},
        {"data", "texturerbin/x.bin", false},
        {"/tmp/demo/data", "/tmp/demo/data/Scene/one.ch", true},
        {"/tmp/demo/data", "/tmp/demo/other.ch", false},
        {".", "texturerbin/x.bin", true},
        {".", "../x.bin", false},
        {".", "/x.bin", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataFolder(c.folder).holds(String(c.path)), c.held) << c.folder << " " << c.path;
}

} // namespace
