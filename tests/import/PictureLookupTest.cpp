// Where a model's picture is found: a table of model and picture layouts as
// authors leave them, each with the file that must be used.

#include <gtest/gtest.h>

#include "ImportFixtures.h"
#include "import/ImportFiles.h"

using namespace importfixtures;

TEST(PictureLookup, picturesAreFoundWhereAuthorsKeepThem) {
    const struct {
        const char* layout;   // files below the scratch folder, separated by blanks
        const char* model;    // the model file's folder
        const char* named;    // what the model names
        const char* expected; // the file used, "" for none
        bool asWritten;       // found by the path as written
    } cases[] = {
        {"car/skin.png", "car", "skin.png", "car/skin.png", true},
        {"car/tex/skin.png", "car", "tex/skin.png", "car/tex/skin.png", true},
        {"car/skin.png", "car", "D:\\work\\OBJ\\skin.png", "car/skin.png", false},
        {"car/textures/skin.png", "car", "\\textures\\skin.png", "car/textures/skin.png", false},
        {"car/Skin.PNG", "car", "SKIN.png", "car/Skin.PNG", false},
        {"car/skin.png", "car", "skin.bmp", "car/skin.png", false},
        {"car/Maps/Wood/skin.png", "car/OBJ", "C:\\proj\\maps\\wood\\skin.png", "car/Maps/Wood/skin.png", false},
        {"car/Textures/skin.jpg", "car/OBJ", "skin.jpg", "car/Textures/skin.jpg", false},
        {"a/images/skin.tga", "a/b/c/d", "E:/x/skin.tga", "a/images/skin.tga", false},
        {"a/skin.png", "a/b/c/d/e", "skin.png", "", false}, // four levels up: too far
        // the longest tail of the named path wins over the bare file name
        {"car/skin.png car/tex/skin.png", "car", "C:\\tex\\skin.png", "car/tex/skin.png", false},
        // nearer folders before farther ones, the named extension before another
        {"car/OBJ/skin.png car/skin.png", "car/OBJ", "/old/skin.png", "car/OBJ/skin.png", false},
        {"car/skin.png car/skin.bmp", "car", "K:\\skin.bmp", "car/skin.bmp", false},
        {"car/other.png", "car", "skin.png", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " | " + c.named);
        Scratch folder;
        std::istringstream files(c.layout);
        std::string file;
        while (files >> file)
            writeBytes(folder / file, "x");
        fs::create_directories(folder / c.model);
        bool asWritten = !c.asWritten;
        const std::string found = ImportFiles::findPicture(c.named, folder / c.model, &asWritten);
        if (*c.expected == 0) {
            EXPECT_EQ(found, "");
            continue;
        }
        EXPECT_EQ(found, fs::path(folder / c.expected).lexically_normal().string());
        EXPECT_EQ(asWritten, c.asWritten);
    }
}
