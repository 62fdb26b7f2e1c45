// Tests of FileTools: whole-file reads, their results, named pipes and writes that replace the target.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestFolders.h"
#include "core/FileTools.h"

// The embedded NUL shows the size comes from the file and not from strlen. The result gets an
// extra 0 after its 5 bytes, and the caller must release it with free.
TEST(FileTools, readStringFileLoadsTheWholeFileWithATerminator) {
    TempFolder folder;
    std::string bytes("ab\0cd", 5);
    ASSERT_TRUE(folder.write("text.txt", bytes));
    FileTools tools;
    int size = -1;
    EXPECT_EQ(FileTools::Result::DONE, tools.readStringFile(folder.file("text.txt").c_str(), &size));
    ASSERT_NE(nullptr, tools.getResult());
    EXPECT_EQ(5, size);
    EXPECT_EQ(bytes, std::string(tools.getResult(), 5));
    EXPECT_EQ(0, tools.getResult()[5]);
    free(tools.getResult());
}

// A null path, a missing file, an empty file and a folder each give a distinct result. An empty
// file counts as unreadable rather than as empty text. The unreadable cases set size to 0, and no
// result buffer is left afterwards.
TEST(FileTools, readStringFileResultCodes) {
    TempFolder folder;
    ASSERT_TRUE(folder.write("empty.txt", ""));
    FileTools tools;
    int size = -1;
    EXPECT_EQ(FileTools::Result::NULL_PATH, tools.readStringFile(nullptr, &size));
    EXPECT_EQ(FileTools::Result::CANNOT_OPEN, tools.readStringFile(folder.file("missing.txt").c_str(), &size));
    EXPECT_EQ(FileTools::Result::UNREADABLE, tools.readStringFile(folder.file("empty.txt").c_str(), &size));
    EXPECT_EQ(0, size);
    // A folder opens with fopen on this system but is no file to read.
    EXPECT_EQ(FileTools::Result::UNREADABLE, tools.readStringFile(folder.path.c_str(), &size));
    EXPECT_EQ(0, size);
    EXPECT_EQ(nullptr, tools.getResult());
}

// A named pipe without a writer used to block the open for ever (a scene,
// mesh or texture path of the data folder that is a pipe hung the player).
TEST(FileTools, readStringFileRefusesANamedPipeWithoutWaiting) {
    // mkfifo with mode 0600 makes a pipe that no process writes to. The read must return
    // UNREADABLE at once instead of waiting in the open, with size 0 and no result.
    TempFolder folder;
    const std::string pipe = folder.file("scene.ch");
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    FileTools tools;
    int size = -1;
    EXPECT_EQ(FileTools::Result::UNREADABLE, tools.readStringFile(pipe.c_str(), &size));
    EXPECT_EQ(0, size);
    EXPECT_EQ(nullptr, tools.getResult());
}

// The shorter content must fully replace the longer one. Counting the folder's entries afterwards
// shows the target is the only file left, so no temporary file from the write remains.
TEST(FileTools, writeFileReplacesTheTargetAndLeavesNoTemporaryFile) {
    TempFolder folder;
    std::string target = folder.file("cache.bin");
    ASSERT_TRUE(folder.write("cache.bin", "an older and longer content"));
    FileTools tools;
    EXPECT_EQ(FileTools::Result::DONE, tools.writeFile(target.c_str(), "new", 3));
    EXPECT_EQ("new", folder.read("cache.bin"));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        (void)entry;
        files++;
    }
    EXPECT_EQ(1, files);
}

// Null data with a size of 5 gives INCOMPLETE and keeps "old". "taken" holds a subfolder so that
// it cannot be replaced. Afterwards only "taken" and "cache.bin" remain, 2 entries in all.
TEST(FileTools, replaceFileKeepsTheOldFileWhenTheWriteCannotHappen) {
    TempFolder folder;
    FileTools tools;
    EXPECT_EQ(FileTools::Result::NULL_PATH, tools.replaceFile(nullptr, "x", 1));
    EXPECT_EQ(FileTools::Result::CANNOT_OPEN,
              tools.replaceFile(folder.file("no/such/folder/cache.bin").c_str(), "x", 1));
    ASSERT_TRUE(folder.write("cache.bin", "old"));
    EXPECT_EQ(FileTools::Result::INCOMPLETE, tools.replaceFile(folder.file("cache.bin").c_str(), nullptr, 5));
    EXPECT_EQ("old", folder.read("cache.bin"));
    // A folder in the way of the target: the rename fails, nothing is left behind.
    std::filesystem::create_directory(folder.file("taken"));
    std::filesystem::create_directory(folder.file("taken/inside"));
    EXPECT_EQ(FileTools::Result::CANNOT_OPEN, tools.replaceFile(folder.file("taken").c_str(), "x", 1));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        (void)entry;
        files++;
    }
    EXPECT_EQ(2, files);
}

// The first writeToFileEnd creates the file and the second appends to it. writeFile with "wb" then
// truncates it to "xy". A path whose folders do not exist gives CANNOT_OPEN.
TEST(FileTools, writeToFileEndAppends) {
    TempFolder folder;
    std::string target = folder.file("log.txt");
    FileTools tools;
    EXPECT_EQ(FileTools::Result::DONE, tools.writeToFileEnd(target.c_str(), "ab", 2));
    EXPECT_EQ(FileTools::Result::DONE, tools.writeToFileEnd(target.c_str(), "cd", 2));
    EXPECT_EQ("abcd", folder.read("log.txt"));
    EXPECT_EQ(FileTools::Result::DONE, tools.writeFile(target.c_str(), "xy", 2, "wb"));
    EXPECT_EQ("xy", folder.read("log.txt"));
    EXPECT_EQ(FileTools::Result::CANNOT_OPEN, tools.writeFile(folder.file("no/such/file").c_str(), "xy", 2, "wb"));
}
