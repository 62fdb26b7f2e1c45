// Layer2Decoder: decodes one Layer II frame (MPEG-1 and the lower sampling rates)
// into two granules of 576 samples per channel.
#pragma once

struct AUDIO_HEADER;
class MpegDecoder;

class Layer2Decoder {
public:
    Layer2Decoder();
    void attach(MpegDecoder* owner);                // the decoder whose bitstream, synthesis and output are used
    int  layer2_frame(AUDIO_HEADER* h, int unused); // 0 handled (or skipped), 0x30 stream cut, other: frame error

private:
    int  readAllocation(int sblimit, int bound, int nchannels, const unsigned char (*table)[17]);
    void readScaleFactors(int sblimit, int nchannels);
    void readSamples(int part, int sblimit, int bound, int nchannels);

    MpegDecoder* owner;                             // not owned
    int   allocation[2][32];                        // step count of each subband, 0 = none
    int   scaleIndex[2][32][3];                     // 6-bit scale-factor index per granule third
    float samples[2][32][36];                       // requantised samples of the whole frame
};
