#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestFolders.h"
#include "audio/MpegDecoder.h"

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

// The small streams of tools/gen_mpeg_fixtures.sh.
inline std::string mpegFixture(const char* name) {
    return std::string(DEMOPLAY_SOURCE_DIR) + "/tests/audio/mpeg_fixtures/" + name;
}

// The decoder's whole output for a stream, in the channel count of its first frame.
inline std::vector<short> decodeWhole(const std::string& path) {
    std::vector<short> all;
    MpegDecoder decoder;
    decoder.setMessages(false);
    if (!decoder.open(path.c_str()))
        return all;
    short block[2 * MpegDecoder::GRANULE_SAMPLES];
    size_t got;
    while ((got = decoder.readPcm(block, MpegDecoder::GRANULE_SAMPLES)) > 0)
        all.insert(all.end(), block, block + got * (size_t)decoder.getChannels());
    return all;
}
