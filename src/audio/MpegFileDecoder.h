// MpegFileDecoder: decodes a whole MPEG audio file through the player's decoder into a
// 16-bit WAV file or raw little-endian PCM; the code behind demoplay-decode.
#pragma once

#include <cstdio>

class MpegFileDecoder {
public:
    // Exit status: 0 when at least one frame was decoded, 1 (with a message) otherwise.
    // raw: interleaved signed 16-bit little-endian samples, each frame with its own channel count.
    // wav: the first frame's rate and channel count; later frames are converted to that count.
    static int decodeToFile(const char* inPath, const char* outPath, bool raw);

private:
    static void writeGranule(const short* samples, int nch, void* user);           // the decoder's sink
    static bool writeWavHeader(FILE* out, int rate, int channels, long dataBytes); // false on a write error
};
