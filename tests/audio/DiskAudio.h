#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestFolders.h"

// DiskAudio: SDL's disk driver writing the played samples into a fresh folder
// below the test's working directory. delayMs is SDL's pause after each
// callback; small delays play far faster than real time.
struct DiskAudio {
    explicit DiskAudio(int delayMs = 1) : folder("diskaudio") {
        file = folder.ok() ? folder.relative + "/device.raw" : std::string("./device.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", std::to_string(delayMs).c_str(), 1);
    }
    ~DiskAudio() { std::remove(file.c_str()); }
    std::vector<short> samples() const {
        std::vector<short> all;
        FILE* in = std::fopen(file.c_str(), "rb");
        if (in == nullptr)
            return all;
        short chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, sizeof(short), 4096, in)) > 0)
            all.insert(all.end(), chunk, chunk + got);
        std::fclose(in);
        return all;
    }

    TempFolder folder;
    std::string file; // the raw samples SDL writes
};
