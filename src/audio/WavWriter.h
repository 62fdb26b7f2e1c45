// WavWriter: writes interleaved signed 16-bit PCM as a RIFF/WAVE file.
// The header's sizes are patched when the file is closed, so samples can be
// appended granule by granule without knowing the length in advance.
#pragma once

#include <cstdio>

class WavWriter {
public:
    WavWriter();
    ~WavWriter();                                       // close()

    bool open(const char* path, int sampleRate, int channels);  // false when the file cannot be made
    bool write(const short* samples, int frames);       // frames x channels samples, little-endian on disk
    bool close();                                       // patches the sizes; false when any write failed
    bool isOpen() const;                                // between open and close
    long getFrames() const;                             // sample frames written so far
    int getChannels() const;                            // channels given to open

private:
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    bool writeHeader(unsigned dataBytes);               // the 44-byte canonical header

    FILE* file;                                         // null when closed
    int sampleRate;                                     // Hz
    int channels;                                       // 1 or 2
    long frames;                                        // sample frames written
    bool failed;                                        // a write went wrong
};
