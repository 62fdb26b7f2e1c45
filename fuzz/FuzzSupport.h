// Helpers shared by the fuzz targets: a private scratch folder made once per
// process (removed at exit) and the input written there as a file, for the
// readers that take file names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/DataFolder.h"
#include "core/String.h"
#include "engine/Engine3d.h"

namespace fuzzsupport {

inline std::string& scratchFolderPath() {
    static std::string path;
    return path;
}

inline void removeScratchFolder() {
    std::error_code ignored;
    if (!scratchFolderPath().empty())
        std::filesystem::remove_all(scratchFolderPath(), ignored);
}

// The process's own folder below the system's temporary folder; aborts when it cannot be made,
// since every input would then test nothing.
inline const std::string& scratchFolder() {
    std::string& path = scratchFolderPath();
    if (path.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "demoplay-fuzz.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            perror("demoplay fuzz: scratch folder");
            abort();
        }
        path = pattern;
        atexit(removeScratchFolder);
    }
    return path;
}

// Writes bytes to path (folders made as needed); aborts on failure.
inline void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    FILE* out = fopen(path.c_str(), "wb");
    if (out == nullptr || (size > 0 && fwrite(data, 1, size, out) != size) || fclose(out) != 0) {
        perror(path.c_str());
        abort();
    }
}

inline void writeFile(const std::string& path, const std::string& text) {
    writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The input as the file scratchFolder()/name; returns its path.
inline std::string inputFile(const char* name, const uint8_t* data, size_t size) {
    std::string path = scratchFolder() + "/" + name;
    writeFile(path, data, size);
    return path;
}

// A path inside the scratch folder, which holds the demo folder ("data/...").
inline std::string demoFile(const std::string& inside) {
    return scratchFolder() + "/" + inside;
}

// The demo's data folder in the scratch folder.
inline DataFolder demoData() {
    return DataFolder(demoFile("data"));
}

// Copies a file of the source tree (DEMOPLAY_SOURCE_DIR) into the scratch folder; aborts when missing.
inline void copySourceFile(const std::string& from, const std::string& inside) {
    const std::string to = demoFile(inside);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(to).parent_path(), error);
    std::filesystem::copy_file(std::string(DEMOPLAY_SOURCE_DIR) + "/" + from, to,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        fprintf(stderr, "demoplay fuzz: copying %s: %s\n", from.c_str(), error.message().c_str());
        abort();
    }
}

// A demo folder in the scratch folder, made once: every mesh the sample scenes name is the
// sample's small textured cube, so scenes that name them draw something.
inline void makeDemoFolder() {
    static bool made = false;
    if (made)
        return;
    made = true;
    const char* meshes[] = {"crystal",    "gasgiant",   "goldcube",    "gridfloor", "halo",
                            "iceplanet",  "knot",       "marblefloor", "moon",      "pedestal",
                            "planetring", "rockplanet", "skydome",     "sun",       "twistcolumn"};
    for (const char* mesh : meshes)
        copySourceFile("data/object/vertexe/goldcube.vertexe", std::string("data/object/vertexe/") + mesh + ".vertexe");
    copySourceFile("data/texturer/goldtile.rgb", "data/texturer/goldtile.rgb");
    // the player writes its caches only into folders that exist, as in a demo's data folder
    const char* folders[] = {"data/Scene", "data/object/vertbin", "data/texturerbin"};
    for (const char* folder : folders) {
        std::error_code ignored;
        std::filesystem::create_directories(demoFile(folder), ignored);
    }
}

// Loads data/Scene/<name>.lws (or its companion) through a fresh engine as the player does,
// shows it in a small viewport and draws a few frames with the steps the frame loop can give.
// Removes the companion the load writes, so the next input is read afresh.
inline void playScene(const char* name) {
    {
        Engine3d engine(demoData());
        engine.addSceneSoftware(String(name), String(name));
        engine.setViewPort(String(name), 0, 0, 64, 48);
        engine.setBackGroundColour(String(name), 10, 20, 30);
        engine.setClearBackBufferWithColour(String(name), true);
        engine.setScene(String(name));
        const float steps[] = {1.0f, 0.5f, 7.25f, 120.0f};
        for (float step : steps)
            engine.run(step);
    }
    remove(demoFile(std::string("data/Scene/") + name + ".ch").c_str());
}

} // namespace fuzzsupport
