// The copy of a 640 x 480 frame into a window surface at scale 1, 2 and 3 (nearest neighbour, each pixel an
// N x N block), as the player does every frame; the surface is a plain buffer with the window's pitch.
#include <benchmark/benchmark.h>

#include <vector>

#include "driver/FrameScaler.h"

namespace {

const int kWidth = 640, kHeight = 480;

void windowCopy(benchmark::State& state) {
    const int scale = (int)state.range(0);
    std::vector<unsigned int> frame((size_t)kWidth * kHeight);
    for (size_t i = 0; i < frame.size(); i++)
        frame[i] = (unsigned int)(i * 2654435761u) & 0x00FFFFFFu;
    const size_t pitch = (size_t)kWidth * scale * 4;
    std::vector<unsigned char> surface(pitch * kHeight * scale);
    for (auto _ : state) {
        FrameScaler::copy(frame.data(), kWidth, kHeight, scale, surface.data(), pitch);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)surface.size());
}

} // namespace

BENCHMARK(windowCopy)->Name("Window/Copy")->ArgName("scale")->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
