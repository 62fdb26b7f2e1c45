// Helpers shared by the MPEG decoder tests: files, PCM comparison, and a bit writer
// for building frames by hand.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "TestFolders.h"
#include "audio/MpegFileDecoder.h"

namespace mpegtest {

inline std::vector<unsigned char> readFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A missing or unreadable file yields an empty vector, not an error.
    if (f == nullptr)
        return bytes;
    unsigned char block[65536];
    size_t n;
    // Reading goes in 64 KiB chunks until fread returns 0.
    while ((n = std::fread(block, 1, sizeof(block), f)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(f);
    return bytes;
}

inline bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The fclose result is checked too, because buffered data can fail to write only when it is
    // flushed at close.
    return std::fclose(f) == 0 && ok;
}

inline bool fileExists(const std::string& path) {
    // This tests readability for the real user, not mere existence.
    return access(path.c_str(), R_OK) == 0;
}

// Little-endian 16-bit samples of a raw PCM file.
inline std::vector<short> readPcm(const std::string& path) {
    std::vector<unsigned char> bytes = readFile(path);
    // An odd trailing byte is dropped by the division.
    std::vector<short> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = (short)(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

struct Difference {
    double rms;      // LSB
    int max;         // LSB
    size_t compared; // samples (all channels)
};

inline Difference compare(const std::vector<short>& out, const std::vector<short>& ref, size_t limit) {
    // Only the overlap of the two vectors is compared, and a limit of 0 means no cap.
    size_t n = out.size() < ref.size() ? out.size() : ref.size();
    if (limit > 0 && n > limit)
        n = limit;
    double sum = 0.0;
    int max = 0;
    for (size_t i = 0; i < n; i++) {
        int d = out[i] - ref[i];
        sum += (double)d * d;
        max = std::abs(d) > max ? std::abs(d) : max;
    }
    // With nothing compared, rms is 0 instead of dividing by zero.
    return Difference{n ? std::sqrt(sum / (double)n) : 0.0, max, n};
}

struct Decoded {
    int exitStatus;
    std::vector<short> samples; // raw output, each frame with its own channel count
};

// Decodes a file as demoplay-decode --raw does.
inline Decoded decodeFile(const std::string& in, const std::string& dir) {
    std::string out = dir + "/out.raw";
    // Removing the old output first means a decode that writes nothing is read as empty, not as
    // the previous run's samples.
    std::remove(out.c_str());
    Decoded d;
    d.exitStatus = MpegFileDecoder::decodeToFile(in.c_str(), out.c_str(), true) ? 0 : 1;
    d.samples = readPcm(out);
    return d;
}

inline Decoded decodeBytes(const std::vector<unsigned char>& stream, const std::string& dir) {
    std::string in = dir + "/in.bit";
    writeFile(in, stream);
    return decodeFile(in, dir);
}

// Writes fields most significant bit first.
class BitWriter {
public:
    void put(unsigned value, int bits) {
        for (int i = bits - 1; i >= 0; i--) {
            // A zero byte is appended at every byte boundary, and set bits are ORed in from the
            // top. For example, put(5, 3) on an empty writer gives bytes {0xA0} with used 3.
            if (used % 8 == 0)
                bytes.push_back(0);
            if ((value >> i) & 1)
                bytes.back() |= (unsigned char)(0x80 >> (used % 8));
            used++;
        }
    }
    void padTo(size_t byteCount, unsigned char fill) {
        // used is rounded up to the end of the last byte, so a later put starts a new byte. If
        // there are already byteCount bytes or more, no fill is added.
        used = (int)(bytes.size() * 8);
        while (bytes.size() < byteCount) {
            bytes.push_back(fill);
            used += 8;
        }
    }
    std::vector<unsigned char> bytes;
    // The count of bits written so far, including padding.
    int used = 0;
};

} // namespace mpegtest
