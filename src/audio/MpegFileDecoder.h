// MpegFileDecoder: decodes a whole MPEG audio file through the player's decoder into a
// 16-bit WAV file or raw little-endian PCM; the code behind demoplay-decode.
#pragma once

#include <cstdio>

class MpegDecoder;

class MpegFileDecoder {
public:
    // True when at least one frame was decoded and written; false with a message otherwise.
    // raw: interleaved signed 16-bit little-endian samples, each frame with its own channel count.
    // wav: the first frame's rate and channel count; later frames are converted to that count.
    static bool decodeToFile(const char* inPath, const char* outPath, bool raw);

private:
    struct Output {
        FILE* file;
        long dataBytes; // sample bytes written
        bool failed;    // a write failed
    };
    static void writeRaw(MpegDecoder& decoder, Output& out); // frame after frame, as decoded
    static void writeWav(MpegDecoder& decoder, Output& out); // blocks in the first frame's channel count
    static void writeSamples(const short* samples, size_t count, Output& out);
    static bool writeWavHeader(FILE* out, int rate, int channels, long dataBytes); // false on a write error
};
