// Polyphase synthesis: 32 subband samples -> 32 PCM samples per time slot.
#include "audio/MpegSynthesis.h"

#include <cmath>
#include <cstring>

#include "audio/MpegTables.h"

namespace {

// The window D of the standard, premultiplied by 32768 so that the filter yields 16-bit
// sample values directly. The matrixing below has the standard's gain (no factor 2).
struct SynthesisTables {
    float window[512];
    float dctScale[31];                             // 0.5 / cos(pi (2k+1) / 2n) for n = 32, 16, 8, 4, 2
    SynthesisTables()
    {
        for (int i = 0; i < 512; i++)
            window[i] = (float)(MpegTables::synth_window_65536[i] / 65536.0 * 32768.0);
        int at = 0;
        for (int n = 32; n >= 2; n /= 2)
            for (int k = 0; k < n / 2; k++)
                dctScale[at++] = (float)(0.5 / std::cos(M_PI * (2 * k + 1) / (2.0 * n)));
    }
};

const SynthesisTables& tables()
{
    static const SynthesisTables t;
    return t;
}

// out[j] = sum over k of in[k] cos(pi j (2k + 1) / 2N), N a power of two up to 32, by the
// even/odd split of Lee's fast DCT: log2(N) levels instead of N * N products. `scale` holds
// 0.5 / cos(pi (2k + 1) / 2N) for this level, followed by the levels below.
template <int N>
void fastDct(const float* in, float* out, const float* scale)
{
    const int half = N / 2;
    float sums[half], diffs[half], even[half], odd[half + 1];
    for (int k = 0; k < half; k++) {
        sums[k] = in[k] + in[N - 1 - k];
        diffs[k] = (in[k] - in[N - 1 - k]) * scale[k];
    }
    fastDct<half>(sums, even, scale + half);
    fastDct<half>(diffs, odd, scale + half);
    odd[half] = 0.0f;
    for (int k = 0; k < half; k++) {
        out[2 * k] = even[k];
        out[2 * k + 1] = odd[k] + odd[k + 1];
    }
}

template <>
void fastDct<1>(const float* in, float* out, const float*)
{
    out[0] = in[0];
}

inline short roundAndClip(float x)
{
    // Clipping happens in float, before the conversion, so loud or corrupt input saturates
    // instead of wrapping; NaN (from a hostile stream) becomes silence.
    if (!(x == x))
        return 0;
    if (x >= 32767.0f)
        return 32767;
    if (x <= -32768.0f)
        return -32768;
    return (short)std::floor(x + 0.5f);
}

} // namespace

MpegSynthesis::MpegSynthesis()
{
    reset();
}

void MpegSynthesis::reset()
{
    std::memset(v, 0, sizeof(v));
    vOffset[0] = vOffset[1] = 0;
}

// The new V block is the 32-band matrixing N[i][k] = cos((16 + i)(2k + 1) pi / 64), taken
// from one 32-point DCT: V[i] = Y[i + 16], V[16] = 0, V[i] = -Y[48 - i] and V[i] = -Y[i - 48].
// The V history is a 1024-entry ring stored twice, so the window loop reads it without wrapping.
void MpegSynthesis::synthesizeSlot(int ch, const float* subbands, short* pcm, int stride)
{
    const SynthesisTables& t = tables();
    float y[32];
    fastDct<32>(subbands, y, t.dctScale);

    int off = (vOffset[ch] - 64) & 1023;
    vOffset[ch] = off;
    float* ring = v[ch];
    float block[64];
    for (int i = 0; i < 16; i++)
        block[i] = y[i + 16];
    block[16] = 0.0f;
    for (int i = 17; i < 48; i++)
        block[i] = -y[48 - i];
    for (int i = 48; i < 64; i++)
        block[i] = -y[i - 48];
    std::memcpy(ring + off, block, sizeof(block));
    std::memcpy(ring + off + 1024, block, sizeof(block));

    // S[j] = sum over i < 16 of D[32i + j] * V[64i + j + 32 (i odd)]
    const float* base = ring + off;
    float acc[32];
    for (int j = 0; j < 32; j++)
        acc[j] = 0.0f;
    for (int i = 0; i < 16; i++) {
        const float* d = t.window + 32 * i;
        const float* vv = base + 64 * i + ((i & 1) ? 32 : 0);
        for (int j = 0; j < 32; j++)
            acc[j] += d[j] * vv[j];
    }
    for (int j = 0; j < 32; j++)
        pcm[j * stride] = roundAndClip(acc[j]);
}

void MpegSynthesis::synthesizeGranule(int ch, const float res[32][18], short* pcm, int stride)
{
    float slot[32];
    for (int t = 0; t < 18; t++) {
        for (int sb = 0; sb < 32; sb++)
            slot[sb] = res[sb][t];
        synthesizeSlot(ch, slot, pcm + 32 * t * stride, stride);
    }
}
