// Per-frame motion evaluation: behaviorHandler and the nine channel reads of every
// item motion, for scenes with many animated items.
#include "core/FloatLinkedList.h"
#include "core/IntLinkedList.h"
#include "scene/Motion.h"

#include <benchmark/benchmark.h>

#include <vector>

// A nine-channel motion with `keys` spline keys per channel, 10 frames apart.
static Motion* makeMotion(int keys, int seed) {
    Motion* motion = new Motion(Motion::ITEM_CHANNEL_COUNT);
    for (int c = 0; c < Motion::ITEM_CHANNEL_COUNT; c++) {
        FloatLinkedList values, frames, tension, continuity, bias;
        IntLinkedList flags;
        for (int k = 0; k < keys; k++) {
            values.addLast((float)((seed * 7 + c * 13 + k * 29) % 50) - 25.0f);
            frames.addLast(10.0f * k);
            flags.addLast(0);
            tension.addLast(0.0f);
            continuity.addLast(0.0f);
            bias.addLast(0.0f);
        }
        motion->addChannel(c, &values, &frames, &flags, &tension, &continuity, &bias);
        motion->setEndBehavior(c, 2);
    }
    motion->init();
    return motion;
}

static void BM_Motion_behaviorHandler(benchmark::State& state) {
    const int motionCount = (int)state.range(0);
    std::vector<Motion*> motions;
    for (int i = 0; i < motionCount; i++)
        motions.push_back(makeMotion(8, i));
    float sink = 0.0f;
    for (auto _ : state) {
        for (Motion* motion : motions) {
            motion->behaviorHandler(0.7f, 0.0f, 61.0f);
            for (int c = 0; c < Motion::ITEM_CHANNEL_COUNT; c++)
                sink += motion->getChannelValue(c);
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * motionCount); // motions/s
    for (Motion* motion : motions)
        delete motion;
}
BENCHMARK(BM_Motion_behaviorHandler)->Arg(1000); // nine-channel motions per frame

BENCHMARK_MAIN();
