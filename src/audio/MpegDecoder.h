// MpegDecoder: the process-wide MPEG audio decoder (Layer II and III, MPEG-1 and the
// lower sampling rates): opens the stream, walks its frames and hands out granules.
#pragma once

#include <cstdio>

#include "audio/MpegGlobals.h"
#include "audio/MpegBitstream.h"
#include "audio/Layer2Decoder.h"
#include "audio/Layer3Decoder.h"
#include "audio/MpegSynthesis.h"

class MpegDecoder {
public:
    static MpegDecoder& getInstance(); // the one decoder of the process

    bool openFile(const char* path);       // false when it cannot be opened ("-" = stdin); clears snd_eof
    void setInput(FILE* file, bool owned); // decode from an open file; owned: closed by closeInput
    void closeInput();                     // closes the input when owned
    long getFileSize() const;              // bytes of the input file, 0 when unknown

    int decodeMPEG();          // reset + first frame: sampling rate in Hz, or -1
    int decodeMPEGLoop();      // next frame: 0 ok, -1 at the end of the stream or on failure
    int printout();            // hands the granule in sample_buffer to the sink
    void initialise_globals(); // resets reservoir, overlap and synthesis history

    void setSink(MpegSink sink, void* user); // per-granule output; null sink drops the samples
    void setOutput(int on);                  // 1: messages are printed (default), 0: quiet
    int getOutput() const;                   // 1 when messages are printed
    int getSampleRate() const;               // Hz of the last frame header, 0 before the first
    int getFramesDecoded() const;            // frames that produced output since decodeMPEG
    void countFrame();                       // called by the layers for each frame with output

    short sample_buffer[2 * 576]; // one granule, 576 samples per channel, interleaved
    int nch;                      // channels in sample_buffer: 1 or 2

    MpegBitstream bitstream; // header reader and main-data reservoir
    Layer2Decoder layer2;    // Layer II frames
    Layer3Decoder layer3;    // Layer III frames, reservoir start-up state
    MpegSynthesis synthesis; // polyphase filterbank history of both channels

private:
    MpegDecoder();
    int decodeFrame(AUDIO_HEADER* header); // CRC + layer dispatch: 0 ok, -1 frame error

    MpegSink sink;     // granule receiver, may be null
    void* sinkUser;    // passed back to the sink
    int sampleRate;    // Hz of the last header
    int framesDecoded; // frames with output since decodeMPEG
    FILE* inputFile;   // the stream, null when none is open
    bool ownsInput;    // inputFile is closed by closeInput
};
