// demoplay-decode: decodes an MPEG audio file (Layer II or III) with the player's decoder.
//   demoplay-decode IN OUT.wav        16-bit WAV at the stream's rate and channel count
//   demoplay-decode --raw IN OUT      raw signed 16-bit little-endian interleaved samples
#include <cstdio>
#include <cstring>

#include "audio/MpegFileDecoder.h"

int main(int argc, char** argv) {
    bool raw = argc == 4 && std::strcmp(argv[1], "--raw") == 0;
    if (!(argc == 3 || raw)) {
        std::fprintf(stderr, "usage: demoplay-decode [--raw] IN OUT\n");
        return 1;
    }
    const char* in = argv[raw ? 2 : 1];
    const char* out = argv[raw ? 3 : 2];
    return MpegFileDecoder::decodeToFile(in, out, raw) ? 0 : 1;
}
