// MpegSynthesis: the 32-band polyphase synthesis filterbank of both layers, one
// history per channel, writing rounded and clipped 16-bit samples.
#pragma once

class MpegSynthesis {
public:
    MpegSynthesis();
    void reset(); // clears both channels' history
    // 18 time slots of 32 subband samples (res[subband][slot]) into pcm[(32*slot+k)*stride]
    void synthesizeGranule(int ch, const float res[32][18], short* pcm, int stride);
    void synthesizeSlot(int ch, const float* subbands, short* pcm, int stride); // one slot, 32 samples

private:
    void windowSlot(int ch, const float* y, short* pcm, int stride); // V shift + window; y = DCT of the slot + a 0

    alignas(16) float v[2][2048]; // per channel: 1024-entry V ring stored twice
    int vOffset[2];               // start of the newest V block, 0..960 step 64
};
