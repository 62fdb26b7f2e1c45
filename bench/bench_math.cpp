// Per-frame vertex transform: one calculateRotation per drawn object per frame.
#include "core/FloatArrayList.h"
#include "math/Matrix4.h"
#include "math/Rotations.h"

#include <benchmark/benchmark.h>

static void BM_Rotations_calculateRotation(benchmark::State& state) {
    const int vertices = (int)state.range(0);
    FloatArrayList inX(vertices), inY(vertices), inZ(vertices), outX(vertices), outY(vertices), outZ(vertices);
    for (int i = 0; i < vertices; i++) {
        inX.setFloat(0.5f * i, i);
        inY.setFloat(-0.25f * i, i);
        inZ.setFloat(1.0f + i, i);
    }
    float mZ[4][4], mY[4][4], mX[4][4], pivot[4][4], position[4][4], zx[4][4], m[4][4];
    Rotations::makeSceneNodeMatrix(30.0f, 20.0f, 10.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, mZ, mY, mX, pivot,
                                   position);
    Matrix4::mul4x4Matrix(mZ, mX, zx);
    Matrix4::mul4x4Matrix(zx, mY, m);
    for (auto _ : state) {
        Rotations::calculateRotation(m, &outX, &outY, &outZ, &inX, &inY, &inZ);
        benchmark::DoNotOptimize(outX.buffer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * vertices); // vertices/s
}
BENCHMARK(BM_Rotations_calculateRotation)->Arg(500)->Arg(5000)->Arg(50000); // vertex count

static void BM_Matrix_inverse4x4Matrix(benchmark::State& state) {
    float m[4][4];
    Rotations::makeSceneNodeMatrix(30.0f, 20.0f, 10.0f, m, m, m);
    m[3][0] = 1.0f;
    for (auto _ : state) {
        float work[4][4];
        Matrix4::copy4x4Matrix(m, work);
        Matrix4::inverse4x4Matrix(work);
        benchmark::DoNotOptimize(work);
    }
}
BENCHMARK(BM_Matrix_inverse4x4Matrix);

BENCHMARK_MAIN();
