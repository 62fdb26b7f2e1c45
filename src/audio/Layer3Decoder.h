// Layer3Decoder: decodes one Layer III frame (ID 1: two granules, ID 0: one) from the
// main-data reservoir: scale factors, Huffman data, requantisation, stereo, IMDCT.
#pragma once

#include "audio/MpegBitstream.h"

class MpegDecoder;

class Layer3Decoder {
public:
    Layer3Decoder();
    void attach(MpegDecoder* owner);        // the decoder whose bitstream, synthesis and output are used
    void reset();                           // new stream: start-up state, overlap cleared
    void dropReservoir();                   // the ring was overwritten (a Layer II frame)
    MpegRead layer3_frame(AUDIO_HEADER* h); // Ok: handled (or skipped); EndOfFile: stream cut; ReadError

private:
    struct BitReader { // linear copy of the main data of one frame
        const unsigned char* bytes;
        int pos;   // bit position
        int limit; // bits available; reads beyond give zeros
    };

    void decodeGranule(const AUDIO_HEADER* h, int gr, int channels); // all steps, then one granule of the frame's sound
    void decode_scalefactors(const AUDIO_HEADER* h, int gr, int ch);
    void decodeLsfScalefactors(const AUDIO_HEADER* h, int gr, int ch);  // ID 0 partitions
    void decode_huffman_data(int gr, int ch, int endBit);               // is[ch], non_zero[ch]
    void decodePairs(int ch, int from, int to, int table);              // one big-values region
    void reportBadCode();                                               // the message for a code not in the table
    void requantize(int gr, int ch);                                    // is[ch] -> xr[ch], unreordered
    void stereo(const AUDIO_HEADER* h, int gr);                         // mid/side and intensity on xr
    void intensityPositions(const AUDIO_HEADER* h, int gr, int* isPos); // per line, -1 = none
    void reorderShort(int gr, int ch);                                  // short windows into frequency order
    void antialias(int gr, int ch, bool joint);                         // butterflies between long subbands
    int decodedLines(int ch, bool joint) const;                         // lines of xr[ch] that may be non-zero
    void imdct(int gr, int ch, bool joint); // xr[ch] + overlap -> res; joint: stereo-processed granule
    static void imdctLong(const float* in, float* z, const float* window);
    static void imdctShort(const float* in, float* z);
    static void imdctLong4(const float* in, const float* window, float (*overlap)[18], float (*out)[18]);

    unsigned readBits(int n); // from the frame's main data; zeros past its end

    MpegDecoder* owner;                // not owned
    int f_bdirty;                      // 1 until the reservoir holds enough main data
    int bclean_bytes;                  // main data collected during start-up
    SIDE_INFO si;                      // side information of the current frame
    int sfreq;                         // row of the band tables: 0..5 (44.1, 48, 32, 22.05, 24, 16 kHz)
    int scalefac_l[2][22];             // long-block scale factors per channel
    int scalefac_s[2][13][3];          // short-block scale factors [band][window]
    int is_max_l[22];                  // ID 0 intensity: illegal position per long band
    int is_max_s[13];                  // ID 0 intensity: illegal position per short band
    int is[2][578];                    // Huffman values per line (two spare entries)
    float xr[2][576];                  // requantised spectrum, then IMDCT input
    int isPos[576];                    // intensity position per line, -1 = none
    int non_zero[2];                   // lines decoded per channel (the rest are 0)
    int big_lines[2];                  // lines of the big-values regions; count1 lines follow
    int no_of_imdcts[2];               // subbands transformed per channel
    float s[2][32][18];                // IMDCT overlap per channel
    float res[32][18];                 // subband samples of one channel, synthesis input
    BitReader reader;                  // main data of the current frame
    unsigned char mainData[4096 + 16]; // linear copy of the reservoir bytes in use + zeros
    int reservoirBytes;                // main data bytes held before this frame (<= 4096)
};
