// Polyphase synthesis: 32 subband samples -> 32 PCM samples per time slot.
#include "audio/MpegSynthesis.h"

#include <cmath>
#include <cstring>

#include "audio/MpegTables.h"

namespace {

// The window D of the standard, premultiplied by 32768 so that the filter yields 16-bit
// sample values directly. The matrixing below has the standard's gain (no factor 2).
struct SynthesisTables {
    alignas(16) float window[512];
    float dctScale[31]; // 0.5 / cos(pi (2k+1) / 2n) for n = 32, 16, 8, 4, 2
    SynthesisTables() {
        for (int i = 0; i < 512; i++)
            window[i] = (float)(MpegTables::synth_window_65536[i] / 65536.0 * 32768.0);
        int at = 0;
        for (int n = 32; n >= 2; n /= 2)
            for (int k = 0; k < n / 2; k++)
                dctScale[at++] = (float)(0.5 / std::cos(M_PI * (2 * k + 1) / (2.0 * n)));
    }
};

const SynthesisTables& tables() {
    static const SynthesisTables t;
    return t;
}

// Four time slots side by side: the DCT below runs on them as on single values. The vector
// extensions and __builtin_shufflevector (constant lane indices) are shared by g++ and clang.
typedef float Slots4 __attribute__((vector_size(16)));
typedef int Ints4 __attribute__((vector_size(16)));

// out[j] = sum over k of in[k] cos(pi j (2k + 1) / 2N), N a power of two up to 32, by the
// even/odd split of Lee's fast DCT: log2(N) levels instead of N * N products. `scale` holds
// 0.5 / cos(pi (2k + 1) / 2N) for this level, followed by the levels below. T is float or
// Slots4 (four independent transforms at once).
template <int N, typename T>
__attribute__((always_inline)) inline void fastDct(const T* in, T* out, const float* scale) {
    const int half = N / 2;
    T sums[half], diffs[half], even[half], odd[half + 1];
    for (int k = 0; k < half; k++) {
        sums[k] = in[k] + in[N - 1 - k];
        diffs[k] = (in[k] - in[N - 1 - k]) * scale[k];
    }
    fastDct<half, T>(sums, even, scale + half);
    fastDct<half, T>(diffs, odd, scale + half);
    odd[half] = odd[0] - odd[0]; // zero of type T
    for (int k = 0; k < half; k++) {
        out[2 * k] = even[k];
        out[2 * k + 1] = odd[k] + odd[k + 1];
    }
}

template <> __attribute__((always_inline)) inline void fastDct<1, float>(const float* in, float* out, const float*) {
    out[0] = in[0];
}

template <> __attribute__((always_inline)) inline void fastDct<1, Slots4>(const Slots4* in, Slots4* out, const float*) {
    out[0] = in[0];
}

// Rounds half up, floor(x + 0.5), which the conformance streams confirm (ties to even is
// measurably further off), and clips to 16 bits. Clipping happens in float, before the
// conversion, so loud or corrupt input saturates instead of wrapping; NaN (from a hostile
// stream) becomes silence. x + 0.5 is exact in float for |x| < 2^22; the truncation is
// corrected downwards where it rounded a negative value up.
inline Ints4 roundAndClip4(Slots4 x) {
    const Slots4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const Slots4 high = {32767.0f, 32767.0f, 32767.0f, 32767.0f};
    const Slots4 low = {-32768.0f, -32768.0f, -32768.0f, -32768.0f};
    x = x == x ? x : zero;
    x = x < high ? x : high;
    x = x > low ? x : low;
    Slots4 up = x + 0.5f;
    Ints4 truncated = __builtin_convertvector(up, Ints4);
    return truncated + (__builtin_convertvector(truncated, Slots4) > up);
}

} // namespace

MpegSynthesis::MpegSynthesis() {
    reset();
}

void MpegSynthesis::reset() {
    std::memset(v, 0, sizeof(v));
    vOffset[0] = vOffset[1] = 0;
}

// The new V block is the 32-band matrixing N[i][k] = cos((16 + i)(2k + 1) pi / 64), taken
// from one 32-point DCT y: V[i] = y[i + 16], V[16] = 0, V[i] = -y[48 - i] and V[i] = -y[i - 48].
// The V history is a 1024-entry ring stored twice, so the window loop reads it without wrapping.
// y holds the slot's 32 DCT values and a 0 at y[32]. The block is built four values at a
// time: the reversed runs load four values ending one further on and turn them around, which
// is why y[32] must be 0 (block[16] is that 0, negated).
void MpegSynthesis::windowSlot(int ch, const float* y, short* pcm, int stride) {
    const SynthesisTables& t = tables();
    int off = (vOffset[ch] - 64) & 1023;
    vOffset[ch] = off;
    float* ring = v[ch];
    alignas(16) Slots4 block[16];
    for (int q = 0; q < 4; q++) {
        Slots4 a, b, c, d;
        std::memcpy(&a, y + 16 + 4 * q, sizeof(a)); // block[4q ...] = y[16 + 4q ...]
        std::memcpy(&b, y + 29 - 4 * q, sizeof(b)); // block[16 + 4q ...] = -y[32 - 4q ...]
        std::memcpy(&c, y + 13 - 4 * q, sizeof(c)); // block[32 + 4q ...] = -y[16 - 4q ...]
        std::memcpy(&d, y + 4 * q, sizeof(d));      // block[48 + 4q ...] = -y[4q ...]
        block[q] = a;
        block[4 + q] = -__builtin_shufflevector(b, b, 3, 2, 1, 0);
        block[8 + q] = -__builtin_shufflevector(c, c, 3, 2, 1, 0);
        block[12 + q] = -d;
    }
    std::memcpy(ring + off, block, sizeof(block));
    std::memcpy(ring + off + 1024, block, sizeof(block));

    // S[j] = sum over i < 16 of D[32i + j] * V[64i + j + 32 (i odd)], four j at a time, the
    // even and odd rows in two registers so that the additions form two short chains instead of
    // one long one; then rounding and clipping (see roundAndClip4)
    const float* base = ring + off;
    for (int j = 0; j < 32; j += 4) {
        Slots4 evenRows = {0.0f, 0.0f, 0.0f, 0.0f};
        Slots4 oddRows = evenRows;
#pragma GCC unroll 8
        for (int i = 0; i < 16; i += 2) {
            Slots4 d0, v0, d1, v1;
            std::memcpy(&d0, t.window + 32 * i + j, sizeof(d0));
            std::memcpy(&v0, base + 64 * i + j, sizeof(v0));
            std::memcpy(&d1, t.window + 32 * (i + 1) + j, sizeof(d1));
            std::memcpy(&v1, base + 64 * (i + 1) + 32 + j, sizeof(v1));
            evenRows += d0 * v0;
            oddRows += d1 * v1;
        }
        Ints4 rounded = roundAndClip4(evenRows + oddRows);
        for (int k = 0; k < 4; k++)
            pcm[(j + k) * stride] = (short)rounded[k];
    }
}

void MpegSynthesis::synthesizeSlot(int ch, const float* subbands, short* pcm, int stride) {
    alignas(16) float y[36] = {};
    fastDct<32, float>(subbands, y, tables().dctScale);
    windowSlot(ch, y, pcm, stride);
}

// The DCTs of a granule's 18 slots run four at a time (Slots4 lanes); the windowing then takes
// the slots in order, since each one shifts the V history. Measured by bench_audio_mpeg.
void MpegSynthesis::synthesizeGranule(int ch, const float res[32][18], short* pcm, int stride) {
    const float* scale = tables().dctScale;
    alignas(16) Slots4 y[5][32]; // DCT outputs [slot / 4][k], lane = slot % 4
    for (int group = 0; group < 5; group++) {
        int first = 4 * group;
        Slots4 in[32];
        for (int sb = 0; sb < 32; sb++) {
            const float* r = res[sb] + first;
            // the last group holds slots 16 and 17 and two unused lanes
            in[sb] = group < 4 ? Slots4{r[0], r[1], r[2], r[3]} : Slots4{r[0], r[1], 0.0f, 0.0f};
        }
        fastDct<32, Slots4>(in, y[group], scale);
    }
    // slot-major copy for the windowing, four slots and four values per 4 x 4 transpose;
    // each row ends in the 0 that windowSlot expects
    alignas(16) float slots[20][36];
    for (int group = 0; group < 5; group++) {
        for (int k = 0; k < 32; k += 4) {
            const Slots4* c = y[group] + k; // c[m][lane]: value k + m of slot 4 group + lane
            Slots4 t0 = __builtin_shufflevector(c[0], c[1], 0, 4, 1, 5);
            Slots4 t1 = __builtin_shufflevector(c[0], c[1], 2, 6, 3, 7);
            Slots4 t2 = __builtin_shufflevector(c[2], c[3], 0, 4, 1, 5);
            Slots4 t3 = __builtin_shufflevector(c[2], c[3], 2, 6, 3, 7);
            Slots4 rows[4] = {__builtin_shufflevector(t0, t2, 0, 1, 4, 5), __builtin_shufflevector(t0, t2, 2, 3, 6, 7),
                              __builtin_shufflevector(t1, t3, 0, 1, 4, 5), __builtin_shufflevector(t1, t3, 2, 3, 6, 7)};
            for (int lane = 0; lane < 4; lane++)
                std::memcpy(&slots[4 * group + lane][k], &rows[lane], sizeof(rows[lane]));
        }
        for (int lane = 0; lane < 4; lane++)
            for (int k = 32; k < 36; k++)
                slots[4 * group + lane][k] = 0.0f;
    }
    for (int slot = 0; slot < 18; slot++)
        windowSlot(ch, slots[slot], pcm + 32 * slot * stride, stride);
}
