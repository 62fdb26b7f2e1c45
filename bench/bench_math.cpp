// Per-frame vertex transform: one calculateRotation per drawn object per frame.
#include "math/Matrix4.h"
#include "math/Rotations.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_Rotations_calculateRotation(benchmark::State& state) {
    // The vertex count comes from the Arg values registered below.
    const int vertices = (int)state.range(0);
    std::vector<float> inX(vertices), inY(vertices), inZ(vertices), outX(vertices), outY(vertices), outZ(vertices);
    for (int i = 0; i < vertices; i++) {
        inX[i] = 0.5f * i;
        inY[i] = -0.25f * i;
        inZ[i] = 1.0f + i;
    }
    float mZ[4][4], mY[4][4], mX[4][4], pivot[4][4], position[4][4], zx[4][4], m[4][4];
    Rotations::makeSceneNodeMatrix(30.0f, 20.0f, 10.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, mZ, mY, mX, pivot,
                                   position);
    // The combined matrix is mZ × mX, then times mY; the pivot and position matrices take no part
    // in m.
    Matrix4::mul4x4Matrix(mZ, mX, zx);
    Matrix4::mul4x4Matrix(zx, mY, m);
    for (auto _ : state) {
        Rotations::calculateRotation(m, vertices, inX.data(), inY.data(), inZ.data(), outX.data(), outY.data(),
                                     outZ.data());
        // DoNotOptimize and ClobberMemory keep the compiler from dropping the stores to the output
        // arrays, which nothing reads.
        benchmark::DoNotOptimize(outX.data());
        benchmark::ClobberMemory();
    }
    // Counting iterations × vertices makes the reported rate vertices per second.
    state.SetItemsProcessed(state.iterations() * vertices); // vertices/s
}
BENCHMARK(BM_Rotations_calculateRotation)->Arg(500)->Arg(5000)->Arg(50000); // vertex count

static void BM_Matrix_inverse4x4Matrix(benchmark::State& state) {
    float m[4][4];
    Rotations::makeSceneNodeMatrix(30.0f, 20.0f, 10.0f, m, m, m);
    m[3][0] = 1.0f;
    for (auto _ : state) {
        float work[4][4];
        // inverse4x4Matrix works on its argument in place, so the fresh copy makes every iteration
        // invert the same matrix.
        Matrix4::copy4x4Matrix(m, work);
        Matrix4::inverse4x4Matrix(work);
        benchmark::DoNotOptimize(work);
    }
}
BENCHMARK(BM_Matrix_inverse4x4Matrix);

BENCHMARK_MAIN();
