// The polyphase synthesis: clipping in float, NaN, and the scale of its output.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio/MpegSynthesis.h"

struct ClipCase {
    float value;
    short expected;
    const char* why;
};
static const ClipCase kClips[] = {
    {1.0e6f, 32767, "far above full scale saturates high, never wraps"},
    {-1.0e6f, -32768, "far below saturates low"},
    {std::numeric_limits<float>::quiet_NaN(), 0, "NaN gives silence"},
};

// A constant in subband 0 is a DC signal; once the 512-tap window is full, every output
// sample takes the clipped value.
TEST(MpegSynthesis, synthesizeSlotClipsInFloat) {
    for (const ClipCase& c : kClips) {
        SCOPED_TRACE(c.why);
        MpegSynthesis synthesis;
        float subbands[32] = {};
        subbands[0] = c.value;
        short pcm[32];
        for (int slot = 0; slot < 20; slot++)
            synthesis.synthesizeSlot(0, subbands, pcm, 1);
        for (int k = 0; k < 32; k++)
            EXPECT_EQ(c.expected, pcm[k]);
    }
}

// Subband 0 at DC has unit gain: a steady value v gives v * 32768 (16-bit full scale = 1.0).
TEST(MpegSynthesis, dcInSubbandZeroHasUnitGain) {
    MpegSynthesis synthesis;
    float subbands[32] = {};
    subbands[0] = 0.25f;
    short pcm[32];
    for (int slot = 0; slot < 20; slot++)
        synthesis.synthesizeSlot(1, subbands, pcm, 1);
    for (int k = 0; k < 32; k++)
        EXPECT_NEAR(8192, pcm[k], 2);
}

TEST(MpegSynthesis, channelsKeepSeparateHistory) {
    MpegSynthesis synthesis;
    float loud[32] = {};
    loud[0] = 0.5f;
    float silent[32] = {};
    short pcm[32];
    for (int slot = 0; slot < 20; slot++)
        synthesis.synthesizeSlot(0, loud, pcm, 1);
    synthesis.synthesizeSlot(1, silent, pcm, 1);
    for (int k = 0; k < 32; k++)
        EXPECT_EQ(0, pcm[k]);
}
