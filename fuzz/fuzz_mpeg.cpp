// An MPEG audio stream through the player's whole decode loop: frame after frame until the
// decoder reports the end (Layer II and III, MPEG-1 and the lower sampling rates, whatever the
// headers say), each frame's sound checked for its shape.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "audio/MpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0; // fmemopen refuses an empty buffer
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream == nullptr)
        abort();
    MpegDecoder decoder;
    decoder.setMessages(false);
    decoder.setInput(stream, true);
    while (decoder.decodeFrame() == MpegDecoder::FrameResult::Ok) {
        const int frames = decoder.frameSampleFrames();
        const int channels = decoder.frameChannels();
        if (frames % MpegDecoder::GRANULE_SAMPLES != 0 || frames > 2 * MpegDecoder::GRANULE_SAMPLES ||
            (frames > 0 && channels != 1 && channels != 2))
            abort();
    }
    return 0;
}
