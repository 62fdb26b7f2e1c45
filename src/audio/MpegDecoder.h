// MpegDecoder: decodes one MPEG audio stream (Layer II and III, MPEG-1 and the lower sampling
// rates) into signed 16-bit PCM. Each decoder keeps all the state of its stream (bit reservoir,
// layer state, synthesis history), so decoders on different streams run side by side. The caller
// pulls the sound, frame by frame (decodeFrame, then framePcm) or in blocks of any size (readPcm),
// from a thread of its own or from an audio callback.
#pragma once

#include <cstddef>
#include <cstdio>

#include "audio/Layer2Decoder.h"
#include "audio/Layer3Decoder.h"
#include "audio/MpegBitstream.h"
#include "audio/MpegSynthesis.h"

class MpegDecoder {
public:
    enum class FrameResult {
        Ok,          // a frame was read; its sound is in framePcm() (none for a Layer III start-up frame)
        EndOfStream, // the file ended, also in the middle of a frame; no message
        Unsupported, // Layer I, free format or the MPEG 2.5 extension; reported on standard error
        ReadError,   // the file could not be read; reported on standard error
    };
    enum { GRANULE_SAMPLES = 576 }; // sample frames of one granule

    MpegDecoder();
    ~MpegDecoder(); // closes an owned input
    MpegDecoder(const MpegDecoder&) = delete;
    MpegDecoder& operator=(const MpegDecoder&) = delete;

    bool open(const char* path);           // a new stream from this file ("-" = standard input); false: no such file
    void setInput(FILE* file, bool owned); // a new stream from an open file; owned: closed by close()
    void close();                          // closes an owned input; nothing more is decoded
    void setMessages(bool on);             // stream errors on standard error (the default) or quiet

    // Frame by frame. Once the stream has ended (any result but Ok) nothing more is read.
    FrameResult decodeFrame();
    const short* framePcm() const { return pcm; }       // the last frame's sound, channels interleaved (left first)
    int frameSampleFrames() const { return pcmFrames; } // sample frames in framePcm(): 0, 576 or 1152
    int frameChannels() const {
        return pcmChannels;
    } // channels of framePcm(): 1 or 2 (0 before the first frame with sound)

    // Block by block: up to maxSampleFrames sample frames of getChannels() channels into out; fewer only at
    // the end of the stream. Frames with another channel count are converted: a mono frame is copied to
    // both sides, a stereo frame mixed down to the mean of its two channels.
    size_t readPcm(short* out, size_t maxSampleFrames);

    int getChannels() const {
        return streamChannels;
    } // channels of the first frame with sound (what readPcm gives), 0 before it
    int getSampleRate() const { return sampleRate; }       // Hz of the last frame header read, 0 before the first
    int getFramesDecoded() const { return framesDecoded; } // frames with sound since the stream was opened

    // For the layer decoders
    MpegBitstream& getBitstream();
    MpegSynthesis& getSynthesis();
    short* nextGranule(int channels); // room for one granule of the current frame, 576 x channels samples

private:
    enum { MAX_FRAME_SAMPLES = 2 * GRANULE_SAMPLES * 2 }; // two granules of two channels

    void reset();                          // a new stream: reservoir, layer state and history cleared
    FrameResult end(FrameResult result);   // the stream is over: remembers the result
    void copyFrames(short* out, size_t n); // n sample frames of the frame's sound, converted to getChannels()

    MpegBitstream bitstream; // header reader and main-data reservoir
    Layer2Decoder layer2;    // Layer II frames
    Layer3Decoder layer3;    // Layer III frames and their reservoir start-up
    MpegSynthesis synthesis; // polyphase filterbank history of both channels

    short pcm[MAX_FRAME_SAMPLES]; // the current frame's sound
    int pcmFrames;                // sample frames in pcm
    int pcmChannels;              // channels of pcm
    int pcmRead;                  // sample frames of pcm already handed out by readPcm
    int streamChannels;           // channels of the first frame with sound
    int sampleRate;               // Hz of the last header
    int framesDecoded;            // frames with sound since the stream was opened
    bool ended;                   // the stream is over
    FrameResult endResult;        // how it ended
    FILE* inputFile;              // the stream, null when none is open
    bool ownsInput;               // inputFile is closed by close()
};
