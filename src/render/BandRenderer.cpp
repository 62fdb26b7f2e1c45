#include "render/BandRenderer.h"

#include "render/TriangleBatch.h"

#include <cstddef>

BandRenderer::BandRenderer(int threads)
    : threadCount(threads < 1 ? 1 : threads), frame(), opaque((std::size_t)threadCount),
      blending((std::size_t)threadCount), generation(0), pending(0), stopping(false) {
    for (int share = 1; share < threadCount; share++)
        workers.emplace_back(&BandRenderer::workerLoop, this, share);
}

BandRenderer::~BandRenderer() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    frameReady.notify_all();
    for (std::thread& worker : workers)
        worker.join();
}

int BandRenderer::defaultThreadCount() {
    unsigned int cores = std::thread::hardware_concurrency();
    if (cores < 1)
        return 1;
    return cores > 8 ? 8 : (int)cores;
}

int BandRenderer::getThreadCount() const {
    return threadCount;
}

void BandRenderer::render(const TriangleBatch& batch, unsigned int* pixels, float* depth, int width, int height,
                          bool clearPixels, unsigned int colour, float clearDepth) {
    if (pixels == nullptr || depth == nullptr || width <= 0 || height <= 0)
        return;
    const Frame next = {&batch, pixels, depth, width, height, clearPixels, colour, clearDepth};
    if (threadCount == 1) {
        frame = next;
        fillShare(0);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        frame = next;
        pending = threadCount - 1;
        generation++;
    }
    frameReady.notify_all();
    fillShare(0);
    std::unique_lock<std::mutex> guard(lock);
    shareDone.wait(guard, [this] { return pending == 0; });
}

void BandRenderer::workerLoop(int share) {
    unsigned long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(lock);
            frameReady.wait(guard, [&] { return stopping || generation != seen; });
            if (stopping)
                return;
            seen = generation;
        }
        fillShare(share);
        bool last;
        {
            std::lock_guard<std::mutex> guard(lock);
            last = --pending == 0;
        }
        if (last)
            shareDone.notify_one();
    }
}

bool BandRenderer::ownsARow(int share, int yFirst, int yEnd) const {
    for (int band = yFirst / BAND_ROWS; band * BAND_ROWS < yEnd; band++)
        if (band % threadCount == share)
            return true;
    return false;
}

void BandRenderer::fillShare(int share) {
    const Frame f = frame;
    // Screen row y (0 = bottom) is buffer row height - 1 - y; bands are counted in screen rows.
    for (int first = share * BAND_ROWS; first < f.height; first += threadCount * BAND_ROWS) {
        const int end = first + BAND_ROWS < f.height ? first + BAND_ROWS : f.height;
        const std::size_t top = (std::size_t)(f.height - end) * (std::size_t)f.width;
        const std::size_t count = (std::size_t)(end - first) * (std::size_t)f.width;
        for (std::size_t i = 0; i < count; i++)
            f.depth[top + i] = f.clearDepth;
        if (f.clearPixels)
            for (std::size_t i = 0; i < count; i++)
                f.pixels[top + i] = f.colour;
    }
    TMapare& solid = opaque[(std::size_t)share];
    TTransparentMapare& blend = blending[(std::size_t)share];
    solid.bindTarget(f.pixels, f.depth, f.width, f.height);
    blend.bindTarget(f.pixels, f.depth, f.width, f.height);
    solid.setBands(BAND_ROWS, threadCount, share);
    blend.setBands(BAND_ROWS, threadCount, share);
    const TriangleBatch& batch = *f.batch;
    const std::size_t n = batch.triangles.size();
    const int* rows = batch.rows.data();
    const long long period = (long long)BAND_ROWS * threadCount;
    for (std::size_t i = 0; i < n; i++) {
        // Most triangles are small: one look at their rows skips those wholly in other threads' bands.
        const int yFirst = rows[2 * i] > 0 ? rows[2 * i] : 0, yEnd = rows[2 * i + 1];
        if (yEnd <= yFirst)
            continue;
        if (yEnd - yFirst < period && !ownsARow(share, yFirst, yEnd))
            continue;
        TPolytri t = batch.triangles[i];
        if (batch.blended[i] != 0)
            blend.drawtpolyperspsubtri(&t);
        else
            solid.drawtpolyperspsubtri(&t);
    }
}
