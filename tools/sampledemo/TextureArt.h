// TextureArt: the procedural pictures of the sample demo. The renderer does no lighting, so every
// texture carries its own shading (bevels, highlights, glows) painted in.
#pragma once

#include "SgiImage.h"
#include "Vec3.h"

#include <cmath>
#include <cstdint>

class TextureArt {
public:
    static SgiImage neonGrid(int size);  // glowing grid lines on a dark violet tile
    static SgiImage plasma(int size);    // the classic sum-of-sines plasma, seamless
    static SgiImage knotBands(int size); // rainbow bands along u, a painted tube highlight across v
    static SgiImage bevelTile(int size, Vec3 base, Vec3 edge); // bevelled square plate with an engraved ring
    static SgiImage starfield(int size);                       // nebula clouds and stars for the inside of a sky sphere
    static SgiImage rock(int size);                            // a rusty rocky planet
    static SgiImage gasBands(int size);                        // a banded gas giant
    static SgiImage ice(int size);                             // a pale icy planet
    static SgiImage moon(int size);                            // grey cratered moon
    static SgiImage halo(int size);                            // swirling energy bands; alpha holds the band mask
    static SgiImage columnStripes(int size);                   // fluted marble bands for the twisting column
    static SgiImage marbleFloor(int size);                     // 2 x 2 marble slabs with grout
    static SgiImage stone(int size);                           // plain sandstone blocks

    // tileable value noise in 0..1 with the given period in lattice cells; seed picks the pattern
    static float noise(float x, float y, int period, uint32_t seed);
    // four octaves of noise, each twice as fine and half as strong
    static float fractal(float x, float y, int period, uint32_t seed);

private:
    static float hash(int x, int y, uint32_t seed);
    static float smooth(float t) { return t * t * (3 - 2 * t); }
    static float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
    static Vec3 mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static void put(SgiImage& img, int x, int y, Vec3 c, float a = 1) { img.set(x, y, c.x, c.y, c.z, a); }
};

inline float TextureArt::hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

inline float TextureArt::noise(float x, float y, int period, uint32_t seed) {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = smooth(x - xi), fy = smooth(y - yi);
    auto cell = [&](int cx, int cy) {
        return hash(((cx % period) + period) % period, ((cy % period) + period) % period, seed);
    };
    float a = cell(xi, yi), b = cell(xi + 1, yi), c = cell(xi, yi + 1), d = cell(xi + 1, yi + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

inline float TextureArt::fractal(float x, float y, int period, uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int octave = 0; octave < 4; octave++) {
        sum += weight * noise(x, y, period, seed + octave);
        total += weight;
        x *= 2;
        y *= 2;
        period *= 2;
        weight *= 0.5f;
    }
    return sum / total;
}

inline SgiImage TextureArt::neonGrid(int size) {
    SgiImage img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            // distance to the tile border, in texels: lines sit on the border so neighbouring tiles join them
            float dx = std::fmin(u, 1 - u) * size, dy = std::fmin(v, 1 - v) * size;
            float d = std::fmin(dx, dy);
            float line = std::exp(-d / 2.5f) + 0.35f * std::exp(-d / 14.0f);
            // a faint middle line makes a finer grid
            float mid = std::fmin(std::fabs(u - 0.5f), std::fabs(v - 0.5f)) * size;
            float fine = 0.35f * std::exp(-mid / 1.5f);
            Vec3 floor = mix(Vec3(0.06f, 0.0f, 0.14f), Vec3(0.10f, 0.02f, 0.22f), fractal(u * 4, v * 4, 4, 7));
            Vec3 magenta(1.0f, 0.2f, 0.85f), cyan(0.2f, 0.9f, 1.0f);
            Vec3 c = floor + magenta * clamp01(line) + cyan * fine;
            put(img, x, y, Vec3(clamp01(c.x), clamp01(c.y), clamp01(c.z)));
        }
    return img;
}

inline SgiImage TextureArt::plasma(int size) {
    SgiImage img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float a = 2 * kPi * x / size, b = 2 * kPi * y / size;
            // every term is periodic over the tile, so the plasma wraps without a seam
            float p = std::sin(a * 2) + std::sin(b * 3) + std::sin(a + b) + std::sin(2 * a - b + 1.3f) +
                      std::sin(std::sin(a) * 2 + std::cos(b) * 3);
            float t = 0.5f + 0.5f * std::sin(p * 1.4f);
            // a fire palette: deep red through orange to a yellow-white core
            Vec3 c = t < 0.5f ? mix(Vec3(0.55f, 0.05f, 0.02f), Vec3(1.0f, 0.45f, 0.05f), t * 2)
                              : mix(Vec3(1.0f, 0.45f, 0.05f), Vec3(1.0f, 0.95f, 0.6f), t * 2 - 1);
            put(img, x, y, Vec3(clamp01(c.x), clamp01(c.y), clamp01(c.z)));
        }
    return img;
}

inline SgiImage TextureArt::knotBands(int size) {
    SgiImage img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            float hue = u * 6.0f;
            Vec3 c(0.5f + 0.5f * std::cos(2 * kPi * (u + 0.0f)), 0.5f + 0.5f * std::cos(2 * kPi * (u + 0.33f)),
                   0.5f + 0.5f * std::cos(2 * kPi * (u + 0.67f)));
            // painted light around the tube: dark on one side, a hot highlight on the other
            float shade = 0.25f + 0.75f * std::pow(0.5f + 0.5f * std::cos(2 * kPi * (v - 0.25f)), 1.5f);
            float spec = std::pow(0.5f + 0.5f * std::cos(2 * kPi * (v - 0.25f)), 24.0f);
            float groove = 1.0f - 0.6f * std::exp(-std::pow(std::fmod(hue, 1.0f) - 0.5f, 2.0f) * 400.0f);
            c = c * (shade * groove) + Vec3(1, 1, 1) * (0.8f * spec);
            put(img, x, y, Vec3(clamp01(c.x), clamp01(c.y), clamp01(c.z)));
        }
    return img;
}

inline SgiImage TextureArt::bevelTile(int size, Vec3 base, Vec3 edge) {
    SgiImage img(size, size);
    float bevel = size * 0.09f;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float fx = x + 0.5f, fy = y + 0.5f;
            float left = fx, right = size - fx, top = fy, bottom = size - fy;
            float d = std::fmin(std::fmin(left, right), std::fmin(top, bottom));
            Vec3 c = mix(base * 1.15f, base * 0.75f, (fx + fy) / (2.0f * size));
            if (d < bevel) {
                // lit from the top left: the top and left bevels are bright, the others dark
                bool lit = (top == d || left == d);
                c = lit ? mix(edge, Vec3(1, 1, 1), 0.4f) : edge * 0.35f;
            }
            float r = std::hypot(fx - size * 0.5f, fy - size * 0.5f) / size;
            float ring = std::exp(-std::pow((r - 0.28f) * 40.0f, 2.0f));
            c = c + edge * (0.6f * ring);
            float grain = 0.9f + 0.2f * fractal(fx / size * 8, fy / size * 8, 8, 11);
            c = c * grain;
            put(img, x, y, Vec3(clamp01(c.x), clamp01(c.y), clamp01(c.z)));
        }
    return img;
}

inline SgiImage TextureArt::starfield(int size) {
    SgiImage img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float u = float(x) / size, v = float(y) / size;
            float cloud = fractal(u * 6, v * 6, 6, 21);
            float wisp = fractal(u * 12 + 3, v * 12, 12, 33);
            Vec3 c = Vec3(0.01f, 0.01f, 0.04f) + Vec3(0.35f, 0.08f, 0.45f) * std::pow(cloud, 3.0f) * 1.6f +
                     Vec3(0.05f, 0.25f, 0.4f) * std::pow(wisp, 4.0f) * 1.4f;
            float star = hash(x, y, 99);
            if (star > 0.992f)
                c = c + Vec3(1, 1, 1) * ((star - 0.992f) / 0.008f);
            else if (star > 0.975f)
                c = c + Vec3(0.5f, 0.55f, 0.7f) * ((star - 0.975f) / 0.017f) * 0.5f;
            put(img, x, y, Vec3(clamp01(c.x), clamp01(c.y), clamp01(c.z)));
        }
    return img;
}

inline SgiImage TextureArt::rock(int size) {
    SgiImage img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float u = float(x) / size, v = float(y) / size;
            float n = fractal(u * 8, v * 4, 8, 41);
            Vec3 c = mix(Vec3(0.35f, 0.12f, 0.05f), Vec3(0.95f, 0.55f, 0.25f), n);
            if (n < 0.42f)
                c = mix(Vec3(0.1f, 0.2f, 0.45f), c, n / 0.42f); // low ground: dark seas
            float limb = 0.75f + 0.25f * std::sin(kPi * v);     // darker towards the poles
            put(img, x, y, c * limb);
        }
    return img;
}

inline SgiImage TextureArt::gasBands(int size) {
    SgiImage img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float u = float(x) / size, v = float(y) / size;
            float turbulence = fractal(u * 8, v * 8, 8, 51) - 0.5f;
            float band = 0.5f + 0.5f * std::sin(v * 2 * kPi * 7 + turbulence * 3.0f);
            Vec3 c = mix(Vec3(0.85f, 0.7f, 0.5f), Vec3(0.6f, 0.3f, 0.15f), band);
            float spot = std::exp(-(std::pow((u - 0.3f) * 8, 2.0f) + std::pow((v - 0.62f) * 14, 2.0f)));
            c = mix(c, Vec3(0.8f, 0.25f, 0.1f), clamp01(spot * 1.2f));
            put(img, x, y, c * (0.7f + 0.3f * std::sin(kPi * v)));
        }
    return img;
}

inline SgiImage TextureArt::ice(int size) {
    SgiImage img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float u = float(x) / size, v = float(y) / size;
            float n = fractal(u * 8, v * 8, 8, 61);
            float crack = std::exp(-std::pow((fractal(u * 4, v * 4, 4, 63) - 0.5f) * 30.0f, 2.0f));
            Vec3 c = mix(Vec3(0.55f, 0.75f, 0.95f), Vec3(0.95f, 0.98f, 1.0f), n);
            c = mix(c, Vec3(0.1f, 0.35f, 0.6f), crack * 0.7f);
            put(img, x, y, c * (0.7f + 0.3f * std::sin(kPi * v)));
        }
    return img;
}

inline SgiImage TextureArt::moon(int size) {
    SgiImage img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float u = float(x) / size, v = float(y) / size;
            float g = 0.45f + 0.35f * fractal(u * 8, v * 8, 8, 71);
            for (int k = 0; k < 12; k++) {
                float cx = hash(k, 1, 73), cy = 0.2f + 0.6f * hash(k, 2, 73), r = 0.03f + 0.06f * hash(k, 3, 73);
                float du = std::fabs(u - cx);
                du = std::fmin(du, 1 - du);
                float d = std::hypot(du, (v - cy) * 0.5f) / r;
                if (d < 1)
                    g *= 0.65f + 0.35f * d; // crater floor
                else if (d < 1.25f)
                    g *= 1.25f; // bright rim
            }
            put(img, x, y, Vec3(g, g, g * 1.05f));
        }
    return img;
}

inline SgiImage TextureArt::halo(int size) {
    SgiImage img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float u = float(x) / size, v = float(y) / size;
            float swirl = std::sin(2 * kPi * (u * 3 + v * 2) + 4 * fractal(u * 4, v * 4, 4, 81));
            float mask = clamp01(0.5f + 0.5f * swirl);
            mask = mask * mask;
            Vec3 c = mix(Vec3(0.9f, 0.3f, 0.05f), Vec3(1.0f, 0.95f, 0.6f), mask);
            // the colour planes hold the glow; the alpha plane holds the band mask for the "_ALFA" companion
            put(img, x, y, c, 0.15f + 0.85f * mask);
        }
    return img;
}

inline SgiImage TextureArt::columnStripes(int size) {
    SgiImage img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            // 16 flutes around the column (the star section has 16 faces): each face gets one shaded flute
            float f = std::fmod(u * 16, 1.0f);
            float flute = 0.55f + 0.45f * std::sin(kPi * f);
            Vec3 warm(0.95f, 0.55f, 0.25f), cool(0.3f, 0.6f, 0.95f);
            Vec3 c = mix(cool, warm, v); // cool at the top, warm at the foot
            float vein = fractal(u * 8, v * 8, 8, 91);
            c = c * (0.75f + 0.35f * vein) * flute;
            float band = std::fmod(v * 6, 1.0f);
            if (band < 0.06f)
                c = Vec3(1.0f, 0.85f, 0.35f) * (0.7f + 0.3f * flute); // gold rings every sixth of the height
            put(img, x, y, Vec3(clamp01(c.x), clamp01(c.y), clamp01(c.z)));
        }
    return img;
}

inline SgiImage TextureArt::marbleFloor(int size) {
    SgiImage img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            bool dark = (u < 0.5f) != (v < 0.5f);
            float veins = std::sin((u * 3 + v * 2 + 2.5f * fractal(u * 4, v * 4, 4, 101)) * 2 * kPi * 2);
            float vein = std::pow(1.0f - std::fabs(veins), 8.0f);
            Vec3 base = dark ? Vec3(0.12f, 0.16f, 0.2f) : Vec3(0.85f, 0.86f, 0.82f);
            Vec3 veinColour = dark ? Vec3(0.5f, 0.6f, 0.65f) : Vec3(0.45f, 0.45f, 0.5f);
            Vec3 c = mix(base, veinColour, vein * 0.7f);
            float du = std::fmin(std::fabs(u - 0.5f), std::fmin(u, 1 - u)) * size;
            float dv = std::fmin(std::fabs(v - 0.5f), std::fmin(v, 1 - v)) * size;
            if (std::fmin(du, dv) < 1.5f)
                c = Vec3(0.08f, 0.07f, 0.06f); // grout
            put(img, x, y, c);
        }
    return img;
}

inline SgiImage TextureArt::stone(int size) {
    SgiImage img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            int row = int(v * 4);
            float shifted = u + (row % 2) * 0.25f;
            float bu = std::fmod(shifted * 2, 1.0f), bv = std::fmod(v * 4, 1.0f);
            float n = fractal(u * 8, v * 8, 8, 111);
            Vec3 c = mix(Vec3(0.55f, 0.45f, 0.32f), Vec3(0.8f, 0.7f, 0.5f), n);
            if (bu < 0.03f || bv < 0.06f)
                c = c * 0.35f; // mortar
            else if (bv < 0.14f)
                c = c * 1.15f; // lit upper edge of a block
            put(img, x, y, Vec3(clamp01(c.x), clamp01(c.y), clamp01(c.z)));
        }
    return img;
}
