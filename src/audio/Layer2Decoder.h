// Layer2Decoder: decodes one Layer II frame (MPEG-1 and the lower sampling rates)
// into two granules of 576 samples per channel.
#pragma once

struct AUDIO_HEADER;
enum class MpegRead;
class MpegDecoder;

class Layer2Decoder {
public:
    Layer2Decoder();
    void attach(MpegDecoder* owner);               // the decoder whose bitstream, synthesis and output are used
    MpegRead layer2_frame(AUDIO_HEADER* h);        // Ok: handled (or silenced); EndOfFile: stream cut; ReadError
    static int selectTable(const AUDIO_HEADER* h); // allocation table 0..4 = A, B, C, D, lower rates; -1 none

private:
    void readAllocation(int table, int sblimit, int bound, int channels); // class per subband, -1 = none
    void readScaleFactors(int sblimit, int channels);                     // scfsi, then the 6-bit indices per third
    void readSamples(int granule, int sblimit, int bound, int channels);  // 3 samples per subband
    void synthesizeFrame(int channels); // two granules of samples into the frame's sound

    MpegDecoder* owner;       // not owned
    int allocation[2][32];    // quantisation class per subband, -1 = none
    int scfsi[2][32];         // scale-factor selection per subband
    int scaleIndex[2][32][3]; // 6-bit scale-factor index per third of the frame
    float samples[2][32][36]; // requantised samples of the whole frame
    float stepInverse[17];    // 1 / steps per quantisation class
};
