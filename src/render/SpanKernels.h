#pragma once

// SpanKernels: the per-pixel loops of the two texture mappers, one span (a run of pixels in one row) per call.
// Each loop has a plain scalar form, which defines the result, and a vector form (AVX2 on x86, SIMD in a
// WebAssembly build) that gives bit-identical pixels and depths; the fastest form this processor supports
// is chosen once at start-up.
class SpanKernels {
public:
    // One span: `count` pixels from pixels[0] / depth[0], running values at the first pixel and their
    // steps per pixel, the texture with its row length and its texel count (> 0).
    struct Span {
        unsigned int* pixels;
        float* depth;
        int count;
        float iz, uz, vz;    // 1/z, u/z, v/z at the first pixel
        float dIz, dUz, dVz; // their change per pixel
        const unsigned int* texture;
        unsigned int textureWidth; // texels per texture row
        unsigned int texels;       // texel count; indices are kept below it
    };

    static void drawOpaque(const Span& s);  // copies texels (masked index), the fastest available form
    static void drawBlended(const Span& s); // blends texels (unmasked index), the fastest available form

    static void drawOpaqueScalar(const Span& s); // reference forms
    static void drawBlendedScalar(const Span& s);
    static bool hasVectorSpans();                // true when the vector forms run on this processor
    static void drawOpaqueVector(const Span& s); // vector forms; call only when hasVectorSpans()
    static void drawBlendedVector(const Span& s);

    static unsigned int truncIndex(float x); // trunc(x) as unsigned 32 bits; 0 for NaN, infinities, |x| >= 2^31
    static unsigned int blend(unsigned int texel,
                              unsigned int pixel); // per channel d + ((t - d) * 30583 + 32768) >> 16
};
