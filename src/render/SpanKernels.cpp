// SpanKernels: the scalar and vector (AVX2, WebAssembly SIMD) span loops of both mappers, and the choice
// between them at start-up.
#include "render/SpanKernels.h"

#include <climits>
#include <cmath>

#if (defined(__x86_64__) || defined(__i386__)) && !defined(DEMOPLAY_PLAIN)
#include <immintrin.h>
#define DEMOPLAY_X86 1
#else
#define DEMOPLAY_X86 0
#endif
#if !DEMOPLAY_X86 && defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace {

const unsigned int kOpaqueIndexMask = 0xFFFFFu; // the opaque mapper's 20-bit texel index
const int kBlendWeight = 30583;                 // texel weight out of 65536 (about 47 %)

// Mended: the opaque index was bounded only by its 20-bit mask (up to 2^20 texels past a smaller texture, for
// u at the texture width, v at its height or coordinates outside 0 ... 1) and the blended index not at all.
// Every form now reduces an index at or beyond the texel count modulo that count. Indices inside the
// texture are untouched, so every texel the rule puts inside the texture stays where it is.
inline unsigned int keepInside(unsigned int n, unsigned int texels) {
    return n < texels ? n : n % texels;
}

} // namespace

// Mended: the conversions used to be plain casts, undefined for NaN, infinities and values beyond the int
// range (coordinates far outside the texture, 1/z near 0). On x86 cvttss2si yields INT_MIN for all of
// those; INT_MIN (also the exact value -2^31) maps to 0. Elsewhere the same rule is spelled out.
unsigned int SpanKernels::truncIndex(float x) {
#if DEMOPLAY_X86
    int t = _mm_cvttss_si32(_mm_set_ss(x));
    return t == INT_MIN ? 0u : (unsigned int)t;
#else
    return std::fabs(x) < 2147483648.0f ? (unsigned int)(int)x : 0u;
#endif
}

// The result of each channel lies between d and t, so no channel carries into the next.
unsigned int SpanKernels::blend(unsigned int texel, unsigned int pixel) {
    unsigned int result = 0u;
    for (int shift = 0; shift <= 16; shift += 8) {
        int t = (int)((texel >> shift) & 0xFFu);
        int d = (int)((pixel >> shift) & 0xFFu);
        int c = d + (((t - d) * kBlendWeight + 32768) >> 16);
        result |= (unsigned int)c << shift;
    }
    return result;
}

namespace {

// Per pixel: one division for z, the strict depth test, and only for a pixel that passes the texel fetch
// and the two stores. 1/z, u/z and v/z advance by one addition each, in pixel order. The opaque form masks
// its index to 20 bits and copies the texel; the blended form blends it over the pixel.
template <bool Blended> void drawScalar(const SpanKernels::Span& s) {
    unsigned int* __restrict pixels = s.pixels;
    float* __restrict depth = s.depth;
    const unsigned int* __restrict texture = s.texture;
    const unsigned int width = s.textureWidth, texels = s.texels;
    const float dIz = s.dIz, dUz = s.dUz, dVz = s.dVz;
    float iz = s.iz, uz = s.uz, vz = s.vz;
    for (int i = 0; i < s.count; ++i) {
        float z = 1.0f / iz;
        if (depth[i] > z) {
            unsigned int n = SpanKernels::truncIndex(vz * z) * width + SpanKernels::truncIndex(uz * z);
            if (Blended) {
                pixels[i] = SpanKernels::blend(texture[keepInside(n, texels)], pixels[i]);
            } else {
                pixels[i] = texture[keepInside(n & kOpaqueIndexMask, texels)];
            }
            depth[i] = z;
        }
        iz += dIz;
        uz += dUz;
        vz += dVz;
    }
}

// The pixels a vector loop leaves after its last whole block (from pixel done on), drawn one by one from
// the running values it stopped at.
template <bool Blended> void drawRest(const SpanKernels::Span& s, int done, float iz, float uz, float vz) {
    SpanKernels::Span rest = s;
    rest.pixels += done;
    rest.depth += done;
    rest.count -= done;
    rest.iz = iz;
    rest.uz = uz;
    rest.vz = vz;
    drawScalar<Blended>(rest);
}

} // namespace

void SpanKernels::drawOpaqueScalar(const Span& s) {
    drawScalar<false>(s);
}

void SpanKernels::drawBlendedScalar(const Span& s) {
    drawScalar<true>(s);
}

#if DEMOPLAY_X86

namespace {

// Eight running values in pixel order, each the previous plus the step: exactly the scalar loop's values.
// The three values of a pixel sit in one register, [1/z, u/z, v/z, 0]; one four-wide addition per pixel
// performs the scalar loop's three additions (lane by lane, the same IEEE operations), so the chain stays
// serial while everything after it runs eight pixels wide. The eight registers are then transposed.
struct Lanes {
    __m256 iz, uz, vz;
};

__attribute__((target("avx2"))) inline void stepLanes(Lanes& l, __m128& running, __m128 step) {
    __m128 p[8];
    for (int k = 0; k < 8; ++k) {
        p[k] = running;
        running = _mm_add_ps(running, step);
    }
    // pixel k in the low half, pixel k + 4 in the high half
    __m256 q0 = _mm256_set_m128(p[4], p[0]), q1 = _mm256_set_m128(p[5], p[1]);
    __m256 q2 = _mm256_set_m128(p[6], p[2]), q3 = _mm256_set_m128(p[7], p[3]);
    __m256 t0 = _mm256_unpacklo_ps(q0, q1), t1 = _mm256_unpacklo_ps(q2, q3); // iz, iz, uz, uz
    __m256 t2 = _mm256_unpackhi_ps(q0, q1), t3 = _mm256_unpackhi_ps(q2, q3); // vz, vz, 0, 0
    l.iz = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t1)));
    l.uz = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t1)));
    l.vz = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t2), _mm256_castps_pd(t3)));
}

// cvttps2dq gives INT_MIN for NaN, infinities and out-of-range values; those lanes become 0 (truncIndex).
__attribute__((target("avx2"))) inline __m256i truncIndex8(__m256 x) {
    __m256i t = _mm256_cvttps_epi32(x);
    return _mm256_andnot_si256(_mm256_cmpeq_epi32(t, _mm256_set1_epi32(INT_MIN)), t);
}

// Texel indices of eight pixels; lanes at or beyond the texel count are reduced as keepInside does.
__attribute__((target("avx2"))) inline __m256i texelIndex8(const Lanes& l, __m256 z, __m256 nearer, unsigned int width,
                                                           unsigned int texels, bool masked) {
    __m256i tu = truncIndex8(_mm256_mul_ps(l.uz, z));
    __m256i tv = truncIndex8(_mm256_mul_ps(l.vz, z));
    __m256i n = _mm256_add_epi32(_mm256_mullo_epi32(tv, _mm256_set1_epi32((int)width)), tu);
    if (masked)
        n = _mm256_and_si256(n, _mm256_set1_epi32((int)kOpaqueIndexMask));
    __m256i last = _mm256_set1_epi32((int)(texels - 1u));
    __m256i inside = _mm256_cmpeq_epi32(_mm256_min_epu32(n, last), n);
    if ((_mm256_movemask_epi8(inside) | ~_mm256_movemask_epi8(_mm256_castps_si256(nearer))) != -1) {
        alignas(32) unsigned int lanes[8];
        _mm256_store_si256((__m256i*)lanes, n);
        for (int k = 0; k < 8; ++k)
            lanes[k] = keepInside(lanes[k], texels);
        n = _mm256_load_si256((const __m256i*)lanes);
    }
    return n;
}

// The blend on 16-bit channels: (t - d) * w = hi * 65536 + lo with lo unsigned, so
// ((t - d) * w + 32768) >> 16 = hi + (lo >> 15) exactly. Top bytes are cleared.
__attribute__((target("avx2"))) inline __m256i blend8(__m256i texel, __m256i pixel) {
    const __m256i zero = _mm256_setzero_si256(), weight = _mm256_set1_epi16((short)kBlendWeight);
    __m256i tLow = _mm256_unpacklo_epi8(texel, zero), tHigh = _mm256_unpackhi_epi8(texel, zero);
    __m256i dLow = _mm256_unpacklo_epi8(pixel, zero), dHigh = _mm256_unpackhi_epi8(pixel, zero);
    __m256i diffLow = _mm256_sub_epi16(tLow, dLow), diffHigh = _mm256_sub_epi16(tHigh, dHigh);
    __m256i low = _mm256_add_epi16(dLow, _mm256_add_epi16(_mm256_mulhi_epi16(diffLow, weight),
                                                          _mm256_srli_epi16(_mm256_mullo_epi16(diffLow, weight), 15)));
    __m256i high =
        _mm256_add_epi16(dHigh, _mm256_add_epi16(_mm256_mulhi_epi16(diffHigh, weight),
                                                 _mm256_srli_epi16(_mm256_mullo_epi16(diffHigh, weight), 15)));
    return _mm256_and_si256(_mm256_packus_epi16(low, high), _mm256_set1_epi32(0x00FFFFFF));
}

// Shared eight-pixel loop. Per block: the running values, one eight-wide division, the depth test; only when
// a lane passes: the texel indices and a gather masked by the test (no texel read for a hidden pixel), then
// pixels and depths written back with the failing lanes unchanged. The remainder goes through the scalar form.
// Every lane performs the scalar loop's IEEE operations in the same order (division, the two products, the
// truncations, the strict compare), so pixels and depths are bit-identical; SpanKernelsTest checks it.
// bench/bench_render.cpp: Span/Opaque/Vector runs about 1.9x Span/Opaque/Scalar (900 against 470 Mpixel/s),
// Span/Blended/Vector about 4.5x Span/Blended/Scalar (620 against 136 Mpixel/s).
template <bool Blended> __attribute__((target("avx2"))) void drawVector(const SpanKernels::Span& s) {
    unsigned int* __restrict pixels = s.pixels;
    float* __restrict depth = s.depth;
    const int* texture = (const int*)s.texture;
    __m128 running = _mm_setr_ps(s.iz, s.uz, s.vz, 0.0f);
    const __m128 step = _mm_setr_ps(s.dIz, s.dUz, s.dVz, 0.0f);
    const __m256 one = _mm256_set1_ps(1.0f);
    Lanes lanes;
    int i = 0;
    for (; i + 8 <= s.count; i += 8) {
        stepLanes(lanes, running, step);
        __m256 z = _mm256_div_ps(one, lanes.iz);
        __m256 stored = _mm256_loadu_ps(depth + i);
        __m256 nearer = _mm256_cmp_ps(stored, z, _CMP_GT_OQ);
        if (_mm256_movemask_ps(nearer) == 0)
            continue;
        __m256i n = texelIndex8(lanes, z, nearer, s.textureWidth, s.texels, !Blended);
        __m256i old = _mm256_loadu_si256((const __m256i*)(pixels + i));
        __m256i mask = _mm256_castps_si256(nearer);
        __m256i texel = _mm256_mask_i32gather_epi32(old, texture, n, mask, 4);
        __m256i result = Blended ? _mm256_blendv_epi8(old, blend8(texel, old), mask) : texel;
        _mm256_storeu_si256((__m256i*)(pixels + i), result);
        _mm256_storeu_ps(depth + i, _mm256_blendv_ps(stored, z, nearer));
    }
    // Leave no dirty upper register halves behind: the scalar code that follows (here and in the caller)
    // would otherwise pay a merge on every SSE instruction.
    _mm256_zeroupper();
    if (i < s.count) {
        alignas(16) float values[4];
        _mm_store_ps(values, running);
        drawRest<Blended>(s, i, values[0], values[1], values[2]);
    }
}

} // namespace

bool SpanKernels::hasVectorSpans() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

void SpanKernels::drawOpaqueVector(const Span& s) {
    drawVector<false>(s);
}

void SpanKernels::drawBlendedVector(const Span& s) {
    drawVector<true>(s);
}

#elif defined(__wasm_simd128__)

namespace {

// trunc(x) of four lanes by truncIndex's rule: the saturating conversion, and 0 wherever |x| >= 2^31 or x is
// NaN (the comparison is false for NaN).
inline v128_t truncIndex4(v128_t x) {
    const v128_t inRange = wasm_f32x4_lt(wasm_f32x4_abs(x), wasm_f32x4_splat(2147483648.0f));
    return wasm_v128_and(wasm_i32x4_trunc_sat_f32x4(x), inRange);
}

// Four running values in pixel order, each the previous plus the step, as in the scalar loop: the three values
// of a pixel sit in one register, [1/z, u/z, v/z, 0], so one four-wide addition per pixel performs the scalar
// loop's three additions (lane by lane, the same IEEE operations); the four registers are then transposed.
// Scalar steps written to memory and read back four at a time would stall each read behind its stores.
struct Lanes {
    v128_t iz, uz, vz;
};

inline Lanes stepLanes(v128_t& running, v128_t step) {
    const v128_t p0 = running;
    const v128_t p1 = wasm_f32x4_add(p0, step);
    const v128_t p2 = wasm_f32x4_add(p1, step);
    const v128_t p3 = wasm_f32x4_add(p2, step);
    running = wasm_f32x4_add(p3, step);
    const v128_t t0 = wasm_i32x4_shuffle(p0, p1, 0, 4, 1, 5), t1 = wasm_i32x4_shuffle(p2, p3, 0, 4, 1, 5);
    const v128_t t2 = wasm_i32x4_shuffle(p0, p1, 2, 6, 3, 7), t3 = wasm_i32x4_shuffle(p2, p3, 2, 6, 3, 7);
    return Lanes{wasm_i32x4_shuffle(t0, t1, 0, 1, 4, 5), wasm_i32x4_shuffle(t0, t1, 2, 3, 6, 7),
                 wasm_i32x4_shuffle(t2, t3, 0, 1, 4, 5)};
}

// WebAssembly SIMD, four pixels per block: the running values step as above, then the division, the depth
// test, the products and the truncations run four wide (the same IEEE operations per lane). WebAssembly has
// no gather: when all four pixels pass with their texels inside the texture (most blocks of an opaque
// surface), four texel reads make one vector and pixels and depths are stored whole; otherwise each passing
// pixel is written on its own.
template <bool Blended> void drawVector(const SpanKernels::Span& s) {
    unsigned int* __restrict pixels = s.pixels;
    float* __restrict depth = s.depth;
    const unsigned int* __restrict texture = s.texture;
    const unsigned int texels = s.texels;
    const v128_t width = wasm_i32x4_splat((int)s.textureWidth), one = wasm_f32x4_splat(1.0f);
    const v128_t texelCount = wasm_i32x4_splat((int)texels);
    v128_t running = wasm_f32x4_make(s.iz, s.uz, s.vz, 0.0f);
    const v128_t step = wasm_f32x4_make(s.dIz, s.dUz, s.dVz, 0.0f);
    int i = 0;
    for (; i + 4 <= s.count; i += 4) {
        const Lanes l = stepLanes(running, step);
        const v128_t z = wasm_f32x4_div(one, l.iz);
        const v128_t nearer = wasm_f32x4_gt(wasm_v128_load(depth + i), z);
        if (!wasm_v128_any_true(nearer))
            continue;
        v128_t n = wasm_i32x4_add(wasm_i32x4_mul(truncIndex4(wasm_f32x4_mul(l.vz, z)), width),
                                  truncIndex4(wasm_f32x4_mul(l.uz, z)));
        if (!Blended)
            n = wasm_v128_and(n, wasm_i32x4_splat((int)kOpaqueIndexMask));
        if (!Blended && wasm_i32x4_all_true(wasm_v128_and(nearer, wasm_u32x4_lt(n, texelCount)))) {
            const v128_t texel =
                wasm_u32x4_make(texture[wasm_u32x4_extract_lane(n, 0)], texture[wasm_u32x4_extract_lane(n, 1)],
                                texture[wasm_u32x4_extract_lane(n, 2)], texture[wasm_u32x4_extract_lane(n, 3)]);
            wasm_v128_store(pixels + i, texel);
            wasm_v128_store(depth + i, z);
            continue;
        }
        alignas(16) unsigned int index[4], pass[4];
        alignas(16) float zs[4];
        wasm_v128_store(index, n);
        wasm_v128_store(pass, nearer);
        wasm_v128_store(zs, z);
        for (int k = 0; k < 4; ++k) {
            if (pass[k] == 0)
                continue;
            const unsigned int texel = texture[keepInside(index[k], texels)];
            pixels[i + k] = Blended ? SpanKernels::blend(texel, pixels[i + k]) : texel;
            depth[i + k] = zs[k];
        }
    }
    if (i < s.count)
        drawRest<Blended>(s, i, wasm_f32x4_extract_lane(running, 0), wasm_f32x4_extract_lane(running, 1),
                          wasm_f32x4_extract_lane(running, 2));
}

} // namespace

bool SpanKernels::hasVectorSpans() {
    return true;
}

void SpanKernels::drawOpaqueVector(const Span& s) {
    drawVector<false>(s);
}

void SpanKernels::drawBlendedVector(const Span& s) {
    drawVector<true>(s);
}

#else

bool SpanKernels::hasVectorSpans() {
    return false;
}

void SpanKernels::drawOpaqueVector(const Span& s) {
    drawOpaqueScalar(s);
}

void SpanKernels::drawBlendedVector(const Span& s) {
    drawBlendedScalar(s);
}

#endif

// Spans shorter than one eight-pixel block gain nothing from the vector form.
void SpanKernels::drawOpaque(const Span& s) {
    if (s.count >= 8 && hasVectorSpans())
        drawOpaqueVector(s);
    else
        drawOpaqueScalar(s);
}

void SpanKernels::drawBlended(const Span& s) {
    if (s.count >= 8 && hasVectorSpans())
        drawBlendedVector(s);
    else
        drawBlendedScalar(s);
}
