// Whole-file decoding for demoplay-decode, the capture's soundtrack and the decoder tests.
#include "audio/MpegFileDecoder.h"

#include <cstring>

#include "audio/MpegDecoder.h"

namespace {

// Writes the low bytes of value, least significant first. For example, 44100 in 4 bytes gives 0x44
// 0xAC 0x00 0x00.
void putLittleEndian(unsigned char* to, unsigned value, int bytes) {
    for (int i = 0; i < bytes; i++)
        to[i] = (unsigned char)(value >> (8 * i));
}

} // namespace

// On a little-endian host the samples already have WAV byte order and are written directly.
// Otherwise they go through a 4608-byte buffer, 2304 samples at a time. A short write only sets
// failed; the loop goes on, and dataBytes counts every sample asked for.
void MpegFileDecoder::writeSamples(const short* samples, size_t count, Output& out) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (std::fwrite(samples, sizeof(short), count, out.file) != count)
        out.failed = true;
#else
    unsigned char bytes[2 * 2 * 2 * MpegDecoder::GRANULE_SAMPLES];
    for (size_t done = 0; done < count;) {
        size_t n = count - done < sizeof(bytes) / 2 ? count - done : sizeof(bytes) / 2;
        for (size_t i = 0; i < n; i++)
            putLittleEndian(bytes + 2 * i, (unsigned)(samples[done + i] & 0xFFFF), 2);
        if (std::fwrite(bytes, 2, n, out.file) != n)
            out.failed = true;
        done += n;
    }
#endif
    out.dataBytes += (long)(count * sizeof(short));
}

// Each frame is written at its own channel count, and writing stops at the first result that is
// not Ok.
void MpegFileDecoder::writeRaw(MpegDecoder& decoder, Output& out) {
    while (decoder.decodeFrame() == MpegDecoder::FrameResult::Ok)
        writeSamples(decoder.framePcm(), (size_t)(decoder.frameSampleFrames() * decoder.frameChannels()), out);
}

// readPcm gives every block at getChannels() channels. The block of 2304 shorts holds 1152 stereo
// sample frames.
void MpegFileDecoder::writeWav(MpegDecoder& decoder, Output& out) {
    short block[2 * 2 * MpegDecoder::GRANULE_SAMPLES];
    const size_t blockFrames = 2 * MpegDecoder::GRANULE_SAMPLES; // room for stereo
    size_t got;
    while ((got = decoder.readPcm(block, blockFrames)) > 0)
        writeSamples(block, got * (size_t)decoder.getChannels(), out);
}

// The RIFF size is 36 plus the data bytes. For 44100 Hz stereo, the byte rate is 176400 and the
// block align is 4.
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

bool MpegFileDecoder::decodeToFile(const char* inPath, const char* outPath, bool raw) {
    MpegDecoder decoder;
    if (!decoder.open(inPath)) {
        std::fprintf(stderr, "Could not open file: %s\n", inPath);
        return false;
    }
    FILE* file = std::fopen(outPath, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "Could not write to file: %s\n", outPath);
        return false;
    }
    Output out = {file, 0, false};
    if (raw) {
        writeRaw(decoder, out);
    } else {
        writeWavHeader(file, 0, 1, 0); // patched once the stream's format is known
        writeWav(decoder, out);
    }
    const int frames = decoder.getFramesDecoded();
    bool ok = !out.failed;
    // The header is rewritten only when some frame had sound. Otherwise the placeholder stays and
    // the call fails below because no frames were decoded.
    if (!raw && decoder.getChannels() > 0) {
        ok = ok && std::fseek(file, 0, SEEK_SET) == 0 &&
             writeWavHeader(file, decoder.getSampleRate(), decoder.getChannels(), out.dataBytes);
    }
    // fclose runs even after a failed write, and a failed close also makes the result false.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "Could not write to file: %s\n", outPath);
        return false;
    }
    if (frames == 0) {
        std::fprintf(stderr, "%s: no audio decoded\n", inPath);
        return false;
    }
    return true;
}
