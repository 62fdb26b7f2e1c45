// An MPEG audio stream through the player's whole decode loop: the first frame, then every
// following frame until the decoder reports the end (Layer II and III, MPEG-1 and the lower
// sampling rates, whatever the headers say).
#include <cstdio>
#include <cstdlib>

#include "audio/MpegDecoder.h"

namespace {

// The sink checks what the decoder hands out: one granule of 1 or 2 channels.
void checkGranule(const short* samples, int nch, void* user) {
    if (samples == nullptr || (nch != 1 && nch != 2))
        abort();
    long* total = static_cast<long*>(user);
    for (int i = 0; i < 576 * nch; i++)
        *total += samples[i];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0; // fmemopen refuses an empty buffer
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream == nullptr)
        abort();
    MpegDecoder& decoder = MpegDecoder::getInstance();
    long total = 0;
    decoder.setOutput(0);
    decoder.setSink(checkGranule, &total);
    decoder.setInput(stream, true);
    if (decoder.decodeMPEG() > 0)
        while (decoder.decodeMPEGLoop() == 0) {
        }
    decoder.setSink(nullptr, nullptr);
    decoder.closeInput();
    return 0;
}
