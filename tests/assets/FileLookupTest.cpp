// The case-forgiving lookups, their remembered listings and loading passes, one lookup against another.
#include "assets/FileLookup.h"

#include "AssetFixtures.h"
#include "core/Binary.h"
#include "core/FloatArrayList.h"
#include "core/IntArrayList.h"
#include "core/StringLinkedList.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using fixtures::ScratchFolder;

TEST(FileLookup, findFileMatchesLetterCaseFolderByFolder) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    FileLookup files;
    fixtures::writeFile(folder, "Data/Object/VerTexe/Ship.VERTEXE", "x");
    fixtures::writeFile(folder, "data2/exact.txt", "x");
    struct Case {
        const char* asked;
        const char* found;
        const char* why;
    };
    static const Case kCases[] = {
        {"data2/exact.txt", "data2/exact.txt", "exists as written"},
        {"data/object/vertexe/ship.vertexe", "Data/Object/VerTexe/Ship.VERTEXE", "every part in other case"},
        {"DATA/OBJECT/VERTEXE/SHIP.VERTEXE", "Data/Object/VerTexe/Ship.VERTEXE", "upper case asked"},
        {"./data/object/vertexe/ship.vertexe", "./Data/Object/VerTexe/Ship.VERTEXE", "leading ./"},
        {"data/object/vertexe/boat.vertexe", "data/object/vertexe/boat.vertexe", "file missing: unchanged"},
        {"data/missing/ship.vertexe", "data/missing/ship.vertexe", "folder missing: unchanged"},
        {"", "", "empty path"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const bool inside = *c.asked != 0;
        EXPECT_EQ(files.findFile(inside ? folder.at(c.asked) : String(c.asked)),
                  inside ? folder.at(c.found) : String(c.found));
    }
}

TEST(FileLookup, findFileForWritingResolvesFoldersOnly) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    FileLookup files;
    fixtures::makeFolders(folder, "Data/TexturerBin");
    fixtures::writeFile(folder, "Data/TexturerBin/Old.BIN", "x");
    EXPECT_EQ(files.findFileForWriting(folder.at("data/texturerbin/new.bin")), folder.at("Data/TexturerBin/new.bin"));
    EXPECT_EQ(files.findFileForWriting(folder.at("data/texturerbin/old.bin")), folder.at("Data/TexturerBin/Old.BIN"));
    EXPECT_EQ(files.findFileForWriting(folder.at("data/nowhere/new.bin")), folder.at("data/nowhere/new.bin"));
    EXPECT_EQ(files.findFileForWriting(String("plain.bin")), String("plain.bin"));
}

namespace {

// The entry a scan of folder in listing order matches first ignoring case:
// the rule the lookups keep, worked out here without the loader.
std::string firstListedIgnoringCase(const std::string& folder, const std::string& name) {
    DIR* directory = ::opendir(folder.c_str());
    std::string found;
    while (const dirent* entry = directory ? ::readdir(directory) : nullptr)
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    if (directory)
        ::closedir(directory);
    return found;
}

} // namespace

// The lookups remember each folder's listing; these are the rules that must
// hold as they did when every lookup scanned the folder.
TEST(FileLookup, rememberedListingsKeepTheLookupRules) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    FileLookup files;
    for (const char* name :
         {"Data/Mesh/Box.VERTBIN", "Data/Mesh/box.vertbin", "Data/Mesh/BOX.vertbin", "Data/Mesh/Ship.vertbin"})
        fixtures::writeFile(folder, name, "x");
    const std::string firstBox = firstListedIgnoringCase(folder.file("Data/Mesh"), "box.VERTBIN");
    ASSERT_FALSE(firstBox.empty());
    ::usleep(50000); // listings made now are settled: they answer by themselves
    // Folders written in other case are resolved one by one; folders written
    // as they are answer from their own listing.
    for (const std::string written : {"data/mesh/", "Data/Mesh/"}) {
        const std::string folderAsWritten = folder.file(written);
        for (int round = 0; round < 2; round++) { // the second round answers from the remembered listing
            SCOPED_TRACE(written + " round " + std::to_string(round));
            const auto find = [&](const char* name) {
                return files.findFile(String((folderAsWritten + name).c_str()));
            };
            EXPECT_EQ(find("ship.VERTBIN"), folder.at("Data/Mesh/Ship.vertbin"));
            EXPECT_EQ(find("box.VERTBIN"), folder.at("Data/Mesh/" + firstBox));
            EXPECT_EQ(find("BOX.vertbin"), folder.at("Data/Mesh/BOX.vertbin")) << "exact match first";
            EXPECT_EQ(find("box.vertbin"), folder.at("Data/Mesh/box.vertbin")) << "exact match first";
            EXPECT_EQ(find("boat.vertbin"), String((folderAsWritten + "boat.vertbin").c_str())) << "missing: unchanged";
            String found;
            EXPECT_FALSE(files.locateFile(String((folderAsWritten + "boat.vertbin").c_str()), &found));
            EXPECT_TRUE(files.locateFile(String((folderAsWritten + "Ship.vertbin").c_str()), &found));
        }
    }

    // A cache the loader writes is found afterwards in any letter case, and a
    // new file is written under the name of one that exists in other case.
    Binary cache;
    cache.addInt(7);
    EXPECT_TRUE(files.writeCache(&cache, folder.at("data/mesh/Boat.VertBin")));
    EXPECT_EQ(fixtures::readFile(folder, "Data/Mesh/Boat.VertBin").size(), 9u);
    EXPECT_EQ(files.findFile(folder.at("data/mesh/boat.vertbin")), folder.at("Data/Mesh/Boat.VertBin"));
    EXPECT_TRUE(files.writeCache(&cache, folder.at("data/mesh/SHIP.VERTBIN")));
    EXPECT_EQ(files.findFile(folder.at("DATA/MESH/ship.vertbin")), folder.at("Data/Mesh/Ship.vertbin"));
    EXPECT_EQ(fixtures::readFile(folder, "Data/Mesh/Ship.vertbin").size(), 9u);

    // Files made or removed by others while the player runs are seen once the
    // folder's time moved (file times move in steps of a few milliseconds).
    ::usleep(50000);
    fixtures::writeFile(folder, "Data/Mesh/Raft.VERTBIN", "x");
    EXPECT_EQ(files.findFile(folder.at("data/mesh/raft.vertbin")), folder.at("Data/Mesh/Raft.VERTBIN"));
    ASSERT_EQ(::unlink(folder.file("Data/Mesh/Ship.vertbin").c_str()), 0);
    fixtures::writeFile(folder, "Data/Mesh/SHIP.VERTBIN.new", "x"); // moves the folder's time on
    ASSERT_EQ(
        ::rename(folder.file("Data/Mesh/SHIP.VERTBIN.new").c_str(), folder.file("Data/Mesh/sHiP.VeRtBiN").c_str()), 0);
    EXPECT_EQ(files.findFile(folder.at("data/mesh/ship.vertbin")), folder.at("Data/Mesh/sHiP.VeRtBiN"));
}

// A scene's loading pass looks at each folder once: files others add meanwhile
// wait for the pass to end, the loader's own caches are found at once.
TEST(FileLookup, aLoadingPassLooksAtEachFolderOnce) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    FileLookup files;
    fixtures::writeFile(folder, "Data/Mesh/Box.vertbin", "x");
    ::usleep(50000);
    String found;
    files.beginLoadingPass();
    EXPECT_TRUE(files.locateFile(folder.at("Data/Mesh/box.vertbin"), &found));
    EXPECT_EQ(found, folder.at("Data/Mesh/Box.vertbin"));
    EXPECT_FALSE(files.locateFile(folder.at("Data/Mesh/raft.vertbin"), &found));
    ::usleep(50000);
    fixtures::writeFile(folder, "Data/Mesh/Raft.vertbin", "x");
    EXPECT_FALSE(files.locateFile(folder.at("Data/Mesh/raft.vertbin"), &found)) << "added by someone else";
    FileLookup other;
    EXPECT_TRUE(other.locateFile(folder.at("Data/Mesh/raft.vertbin"), &found)) << "another lookup holds nothing back";
    Binary cache;
    cache.addInt(7);
    EXPECT_TRUE(files.writeCache(&cache, folder.at("Data/Mesh/Boat.vertbin")));
    EXPECT_TRUE(files.locateFile(folder.at("Data/Mesh/BOAT.vertbin"), &found)) << "written by the loader";
    EXPECT_EQ(found, folder.at("Data/Mesh/Boat.vertbin"));
    files.endLoadingPass();
    EXPECT_TRUE(files.locateFile(folder.at("Data/Mesh/raft.vertbin"), &found));
    EXPECT_EQ(found, folder.at("Data/Mesh/Raft.vertbin"));
}

// A folder made anew under the same path is another folder: its listing is not the old one's.
TEST(FileLookup, rememberedListingsFollowTheFolderNotItsPath) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    FileLookup files;
    for (const char* stored : {"demo/Data/One.bin", "demo/Data/ONE.BIN"}) {
        std::filesystem::remove_all(folder.file("demo"));
        fixtures::writeFile(folder, stored, "x");
        EXPECT_EQ(files.findFile(folder.at("demo/data/one.Bin")), folder.at(stored));
    }
}
