// Whole-file decoding for demoplay-decode and the decoder tests.
#include "audio/MpegFileDecoder.h"

#include <cstring>

#include "audio/MpegDecoder.h"

namespace {

struct OutputState {
    FILE* file;
    bool raw;
    int channels;   // WAV channel count, 0 before the first granule
    long dataBytes; // sample bytes written
    bool failed;    // a write failed
};

void putLittleEndian(unsigned char* to, unsigned value, int bytes) {
    for (int i = 0; i < bytes; i++)
        to[i] = (unsigned char)(value >> (8 * i));
}

} // namespace

void MpegFileDecoder::writeGranule(const short* samples, int nch, void* user) {
    OutputState* out = static_cast<OutputState*>(user);
    if (out->channels == 0)
        out->channels = nch;
    int channels = out->raw ? nch : out->channels;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (channels == nch) { // the samples are already in file order
        size_t count = (size_t)(576 * nch);
        if (std::fwrite(samples, sizeof(short), count, out->file) != count)
            out->failed = true;
        out->dataBytes += (long)(count * sizeof(short));
        return;
    }
#endif
    unsigned char bytes[576 * 2 * 2];
    for (int i = 0; i < 576; i++) {
        for (int ch = 0; ch < channels; ch++) {
            int value;
            if (channels == nch)
                value = samples[i * nch + ch];
            else if (nch == 1)
                value = samples[i]; // mono frame in a stereo file: both sides
            else
                value = (samples[2 * i] + samples[2 * i + 1]) >> 1;
            putLittleEndian(bytes + 2 * (i * channels + ch), (unsigned)(value & 0xFFFF), 2);
        }
    }
    size_t n = (size_t)(576 * channels * 2);
    if (std::fwrite(bytes, 1, n, out->file) != n)
        out->failed = true;
    out->dataBytes += (long)n;
}

bool MpegFileDecoder::writeWavHeader(FILE* out, int rate, int channels, long dataBytes) {
    unsigned char h[44];
    unsigned data = (unsigned)dataBytes;
    std::memcpy(h, "RIFF", 4);
    putLittleEndian(h + 4, 36 + data, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putLittleEndian(h + 16, 16, 4); // fmt chunk size
    putLittleEndian(h + 20, 1, 2);  // PCM
    putLittleEndian(h + 22, (unsigned)channels, 2);
    putLittleEndian(h + 24, (unsigned)rate, 4);
    putLittleEndian(h + 28, (unsigned)(rate * channels * 2), 4);
    putLittleEndian(h + 32, (unsigned)(channels * 2), 2);
    putLittleEndian(h + 34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    putLittleEndian(h + 40, data, 4);
    return std::fwrite(h, 1, sizeof(h), out) == sizeof(h);
}

int MpegFileDecoder::decodeToFile(const char* inPath, const char* outPath, bool raw) {
    MpegDecoder& decoder = MpegDecoder::getInstance();
    if (!decoder.openFile(inPath)) {
        std::fprintf(stderr, "Could not open file: %s\n", inPath);
        return 1;
    }
    FILE* file = std::fopen(outPath, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "Could not write to file: %s\n", outPath);
        decoder.closeInput();
        return 1;
    }
    OutputState out = {file, raw, 0, 0, false};
    if (!raw)
        writeWavHeader(file, 0, 1, 0); // patched once the stream's format is known
    decoder.setSink(&MpegFileDecoder::writeGranule, &out);

    int rate = decoder.decodeMPEG();
    if (rate > 0)
        while (decoder.decodeMPEGLoop() == 0) {
        }
    int frames = decoder.getFramesDecoded();
    rate = decoder.getSampleRate();
    decoder.setSink(nullptr, nullptr);
    decoder.closeInput();

    bool ok = !out.failed;
    if (!raw && out.channels > 0) {
        ok = ok && std::fseek(file, 0, SEEK_SET) == 0 && writeWavHeader(file, rate, out.channels, out.dataBytes);
    }
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "Could not write to file: %s\n", outPath);
        return 1;
    }
    if (frames == 0) {
        std::fprintf(stderr, "%s: no audio decoded\n", inPath);
        return 1;
    }
    return 0;
}
