// BandRenderer: the fill threads, their bands of rows and the hand-off of each frame's batch.
#include "render/BandRenderer.h"

#include "render/TriangleBatch.h"
#include "render/TriangleWalk.h"

#include <chrono>
#include <cstddef>

BandRenderer::BandRenderer(int threads)
    : threadCount(threads < 1 ? 1 : threads), slotCount(SLOTS_PER_THREAD * threadCount), mainSlots(SLOTS_PER_THREAD),
      masks((std::size_t)threadCount, 0), frame(), mappers((std::size_t)threadCount), generation(0), published(0),
      ended(false), filled((std::size_t)threadCount, 0), pending(0), stopping(false), streaming(false),
      streamingBatch(nullptr), slotFill(0.0) {
    dealSlots();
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

// Taller pictures have taller triangles: bands grow with the height so that about as few triangles cross from
// one band into the next (each thread walks the edges of every triangle touching its rows).
int BandRenderer::bandRowsFor(int height) {
    const int scale = height / 480;
    return BAND_ROWS * (scale > 1 ? scale : 1);
}

int BandRenderer::getThreadCount() const {
    return threadCount;
}

// The caller's slots spread evenly over the slots, the others dealt round-robin to the workers.
void BandRenderer::dealSlots() {
    masks.assign((std::size_t)threadCount, 0);
    const int workerCount = threadCount - 1;
    int next = 1;
    for (int slot = 0; slot < slotCount; slot++) {
        const bool callerTakes =
            (long long)(slot + 1) * mainSlots / slotCount > (long long)slot * mainSlots / slotCount;
        if (callerTakes || workerCount == 0) {
            masks[0] |= 1ull << slot;
        } else {
            masks[(std::size_t)next] |= 1ull << slot;
            next = next % workerCount + 1;
        }
    }
}

void BandRenderer::render(const TriangleBatch& batch, unsigned int* pixels, float* depth, int width, int height,
                          bool clearPixels, unsigned int colour, float clearDepth) {
    if (pixels == nullptr || depth == nullptr || width <= 0 || height <= 0)
        return;
    const Frame next = {&batch, pixels, depth, width, height, bandRowsFor(height), clearPixels, colour, clearDepth};
    begin(next);
    finishFrame();
}

void BandRenderer::startFrame(TriangleBatch& batch, unsigned int* pixels, float* depth, int width, int height,
                              bool clearPixels, unsigned int colour, float clearDepth) {
    if (pixels == nullptr || depth == nullptr || width <= 0 || height <= 0)
        return;
    const Frame next = {&batch, pixels, depth, width, height, bandRowsFor(height), clearPixels, colour, clearDepth};
    begin(next);
    if (threadCount > 1) {
        streamingBatch = &batch;
        batch.stream = this;
    }
}

void BandRenderer::begin(const Frame& next) {
    streaming = true;
    if (threadCount == 1) {
        frame = next;
        return;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        frame = next;
        published = 0;
        ended = false;
        filled.assign((std::size_t)threadCount, 0);
        pending = threadCount - 1;
        generation++;
    }
    frameReady.notify_all();
}

void BandRenderer::publish(std::size_t count) {
    {
        std::lock_guard<std::mutex> guard(lock);
        published = count;
    }
    frameReady.notify_all();
}

void BandRenderer::drain(std::size_t count) {
    std::unique_lock<std::mutex> guard(lock);
    published = count;
    frameReady.notify_all();
    progressMade.wait(guard, [&] {
        for (int share = 1; share < threadCount; share++)
            if (filled[(std::size_t)share] < count)
                return false;
        return true;
    });
}

void BandRenderer::finishFrame() {
    if (!streaming)
        return;
    streaming = false;
    const Frame f = frame;
    const std::size_t total = f.batch->triangles.size();
    if (threadCount == 1) {
        clearShare(f, ~0ull);
        bindShare(f, 0, ~0ull);
        fillRange(f, 0, ~0ull, 0, total);
        return;
    }
    if (streamingBatch != nullptr) {
        streamingBatch->stream = nullptr;
        streamingBatch = nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        published = total;
        ended = true;
    }
    frameReady.notify_all();
    const auto started = std::chrono::steady_clock::now();
    clearShare(f, masks[0]);
    bindShare(f, 0, masks[0]);
    fillRange(f, 0, masks[0], 0, total);
    const auto ownDone = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastWorkerDone;
    {
        std::unique_lock<std::mutex> guard(lock);
        progressMade.wait(guard, [this] { return pending == 0; });
        lastWorkerDone = workersDone;
    }
    const auto allDone = std::chrono::steady_clock::now();
    const double idle =
        lastWorkerDone < ownDone ? std::chrono::duration<double>(ownDone - lastWorkerDone).count() : 0.0;
    adjustMainSlots(std::chrono::duration<double>(ownDone - started).count(),
                    std::chrono::duration<double>(allDone - ownDone).count(), idle);
}

// The caller makes the triangles before it fills its own rows, so it should end its fill when the workers end
// theirs. Moving one slot (a fill of about perSlot) to the caller pays when it waited longer than that for the
// workers; moving one away pays when the workers sat idle longer than that. Only which thread fills which rows
// changes, never a pixel.
void BandRenderer::adjustMainSlots(double ownFill, double waited, double workersIdle) {
    const int most = slotCount - (threadCount - 1);
    if (mainSlots > 0)
        slotFill = ownFill / mainSlots;
    if (waited > slotFill && mainSlots < most)
        mainSlots++;
    else if (workersIdle > slotFill && mainSlots > 0)
        mainSlots--;
    else
        return;
    dealSlots();
}

void BandRenderer::workerLoop(int share) {
    unsigned long seen = 0;
    for (;;) {
        Frame f;
        unsigned long long mask;
        {
            std::unique_lock<std::mutex> guard(lock);
            frameReady.wait(guard, [&] { return stopping || generation != seen; });
            if (stopping)
                return;
            seen = generation;
            f = frame;
            mask = masks[(std::size_t)share];
        }
        clearShare(f, mask);
        bindShare(f, share, mask);
        std::size_t done = 0;
        for (;;) {
            std::size_t upTo;
            {
                std::unique_lock<std::mutex> guard(lock);
                frameReady.wait(guard, [&] { return stopping || published > done || ended; });
                if (stopping)
                    return;
                upTo = published;
            }
            if (upTo == done)
                break; // the frame ended and everything published is filled
            fillRange(f, share, mask, done, upTo);
            done = upTo;
            {
                std::lock_guard<std::mutex> guard(lock);
                filled[(std::size_t)share] = done;
            }
            progressMade.notify_all();
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            --pending;
            workersDone = std::chrono::steady_clock::now();
        }
        progressMade.notify_all();
    }
}

void BandRenderer::clearShare(const Frame& f, unsigned long long mask) {
    // Screen row y (0 = bottom) is buffer row height - 1 - y; bands are counted in screen rows.
    for (int first = 0; first < f.height; first += f.bandRows) {
        if (((mask >> ((first / f.bandRows) % slotCount)) & 1u) == 0)
            continue;
        const int end = first + f.bandRows < f.height ? first + f.bandRows : f.height;
        const std::size_t top = (std::size_t)(f.height - end) * (std::size_t)f.width;
        const std::size_t count = (std::size_t)(end - first) * (std::size_t)f.width;
        for (std::size_t i = 0; i < count; i++)
            f.depth[top + i] = f.clearDepth;
        if (f.clearPixels)
            for (std::size_t i = 0; i < count; i++)
                f.pixels[top + i] = f.colour;
    }
}

void BandRenderer::bindShare(const Frame& f, int share, unsigned long long mask) {
    OpaqueMapper& solid = mappers[(std::size_t)share].opaque;
    BlendMapper& blend = mappers[(std::size_t)share].blending;
    solid.bindTarget(f.pixels, f.depth, f.width, f.height);
    blend.bindTarget(f.pixels, f.depth, f.width, f.height);
    if (threadCount > 1) {
        solid.setBandMask(f.bandRows, slotCount, mask);
        blend.setBandMask(f.bandRows, slotCount, mask);
    }
}

// Reads only triangles below what was published: the batch may be adding more meanwhile. The storage is read
// afresh on each call, after the lock that published the range.
void BandRenderer::fillRange(const Frame& f, int share, unsigned long long mask, std::size_t first, std::size_t end) {
    if (mask == 0)
        return;
    OpaqueMapper& solid = mappers[(std::size_t)share].opaque;
    BlendMapper& blend = mappers[(std::size_t)share].blending;
    const TriangleBatch& batch = *f.batch;
    const ScreenTriangle* triangles = batch.triangles.data();
    const unsigned char* blended = batch.blended.data();
    const int* rows = batch.rows.data();
    const long long period = (long long)f.bandRows * slotCount;
    for (std::size_t i = first; i < end; i++) {
        // Most triangles are small: one look at their rows skips those wholly in other threads' bands.
        const int yFirst = rows[2 * i] > 0 ? rows[2 * i] : 0, yEnd = rows[2 * i + 1];
        if (yEnd <= yFirst)
            continue;
        if (threadCount > 1 && yEnd - yFirst < period &&
            !TriangleWalk::anyBandInMask(mask, f.bandRows, slotCount, yFirst, yEnd))
            continue;
        ScreenTriangle t = triangles[i];
        if (blended[i] != 0)
            blend.drawTriangle(&t);
        else
            solid.drawTriangle(&t);
    }
}
