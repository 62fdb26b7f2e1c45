/*
 * Writes a 16-bit PCM WAV file. open() writes a 44-byte header whose data size is 0 as a
 * placeholder. write() appends samples, converted to little-endian bytes one chunk at a time, and
 * counts frames. close() seeks back to the start and rewrites the header with the real size. Any
 * failed write sets `failed`, which stays set until close().
 */
#include "audio/WavWriter.h"

#include <cstring>

namespace {

void putLittle32(unsigned char* p, unsigned v)
{
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)((v >> 8) & 0xFF);
    p[2] = (unsigned char)((v >> 16) & 0xFF);
    p[3] = (unsigned char)((v >> 24) & 0xFF);
}

void putLittle16(unsigned char* p, unsigned v)
{
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)((v >> 8) & 0xFF);
}

}  // namespace

WavWriter::WavWriter() : file(nullptr), sampleRate(0), channels(0), frames(0), failed(false) {}

WavWriter::~WavWriter()
{
    close();
}

bool WavWriter::open(const char* path, int rate, int channelCount)
{
    close();
    // Only mono and stereo are accepted, and a bad call leaves the writer closed.
    if (path == nullptr || rate <= 0 || channelCount < 1 || channelCount > 2)
        return false;
    file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    sampleRate = rate;
    channels = channelCount;
    frames = 0;
    // The header is written with a data size of 0; close() overwrites it once the frame count is
    // known.
    failed = !writeHeader(0);
    return !failed;
}

bool WavWriter::writeHeader(unsigned dataBytes)
{
    unsigned char h[44];
    std::memcpy(h, "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // the data.
    putLittle32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putLittle32(h + 16, 16);
    putLittle16(h + 20, 1);  // PCM
    putLittle16(h + 22, (unsigned)channels);
    putLittle32(h + 24, (unsigned)sampleRate);
    // Byte rate is rate × channels × 2 bytes; for example, 44100 Hz stereo gives 176400.
    putLittle32(h + 28, (unsigned)(sampleRate * channels * 2));
    putLittle16(h + 32, (unsigned)(channels * 2));
    putLittle16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    putLittle32(h + 40, dataBytes);
    return std::fwrite(h, 1, sizeof h, file) == sizeof h;
}

bool WavWriter::write(const short* samples, int frameCount)
{
    // With nothing to write, this reports only whether a file is open.
    if (file == nullptr || samples == nullptr || frameCount <= 0)
        return file != nullptr;
    // Written byte by byte order-independent: the file is little-endian on every host.
    unsigned char chunk[2 * 2 * 1152];
    int total = frameCount * channels;
    int done = 0;
    while (done < total) {
        int n = total - done;
        // The chunk holds 2304 samples, so 3000 stereo frames (6000 samples) go out as 2304, 2304
        // and 1392.
        if (n > (int)(sizeof chunk / 2))
            n = (int)(sizeof chunk / 2);
        for (int i = 0; i < n; i++)
            putLittle16(chunk + 2 * i, (unsigned)(unsigned short)samples[done + i]);
        // A short write sets `failed`, but the loop and the frame count still go on.
        if (std::fwrite(chunk, 2, (size_t)n, file) != (size_t)n)
            failed = true;
        done += n;
    }
    frames += frameCount;
    return !failed;
}

bool WavWriter::close()
{
    if (file == nullptr)
        return !failed;
    // The byte count is computed in 64 bits, so a large frame count does not overflow before the
    // cap.
    unsigned long long bytes = (unsigned long long)frames * (unsigned)channels * 2u;
    // A RIFF size field holds 32 bits; longer streams keep the largest size it can state.
    unsigned dataBytes = bytes > 0xFFFFFFD3ull ? 0xFFFFFFD3u : (unsigned)bytes;
    // The header is rewritten at offset 0. The file is closed even if that rewrite fails, and the
    // failure is reported.
    if (std::fseek(file, 0, SEEK_SET) != 0 || !writeHeader(dataBytes))
        failed = true;
    if (std::fclose(file) != 0)
        failed = true;
    file = nullptr;
    return !failed;
}

bool WavWriter::isOpen() const
{
    return file != nullptr;
}

long WavWriter::getFrames() const
{
    return frames;
}

int WavWriter::getChannels() const
{
    return channels;
}
