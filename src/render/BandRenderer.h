#pragma once

#include "render/OpaqueMapper.h"
#include "render/BlendMapper.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

class TriangleBatch;

// BandRenderer: clears and fills one frame on several threads. The picture's rows are cut into bands of
// BAND_ROWS rows (more for pictures taller than 480 rows), dealt over SLOTS_PER_THREAD x threads slots; every
// thread owns some slots, clears its own rows, then walks every triangle of the batch in order and fills only
// the spans on its rows. Each span is exactly the one a single thread would draw (the mappers step every row's
// edges the same way whichever rows they fill), so the picture is bit-identical for every thread count and
// every dealing, and no two threads ever write the same pixel.
// The worker threads are started once, in the constructor, and wait between frames. A frame is filled while
// its triangles are still being made: startFrame wakes the workers (they clear their rows and fill each
// triangle as the batch publishes it), and finishFrame publishes the rest, fills the caller's own rows and
// returns when every row is done. The caller's thread makes the triangles first, so it is dealt fewer slots,
// as many as keep it from waiting on the workers or they on it (measured frame by frame).
class BandRenderer {
public:
    enum { BAND_ROWS = 16, SLOTS_PER_THREAD = 4 };

    explicit BandRenderer(int threads); // threads >= 1; threads - 1 workers start here
    ~BandRenderer();                    // workers told to stop and joined

    static int defaultThreadCount(); // the machine's cores, 1 ... 8

    int getThreadCount() const;
    // Clears rows 0 ... height - 1 (depth to clearDepth; pixels to colour when clearPixels) and fills every
    // triangle of the batch into the buffers (width x (height + 2), as the mappers expect). Returns when done.
    void render(const TriangleBatch& batch, unsigned int* pixels, float* depth, int width, int height, bool clearPixels,
                unsigned int colour, float clearDepth);

    // The same in steps, while the batch grows: the batch publishes its triangles to this renderer until
    // finishFrame, which returns when the frame is done.
    void startFrame(TriangleBatch& batch, unsigned int* pixels, float* depth, int width, int height, bool clearPixels,
                    unsigned int colour, float clearDepth);
    void publish(std::size_t count); // triangles 0 ... count - 1 are complete and may be filled
    void drain(std::size_t count);   // publish, and return once every worker has filled them (before the batch
                                     // moves its storage)
    void finishFrame();

private:
    BandRenderer(const BandRenderer&) = delete;
    BandRenderer& operator=(const BandRenderer&) = delete;

    struct Frame { // what startFrame was given, read by every thread
        const TriangleBatch* batch;
        unsigned int* pixels;
        float* depth;
        int width, height;
        int bandRows; // rows per band
        bool clearPixels;
        unsigned int colour;
        float clearDepth;
    };

    void begin(const Frame& next);                            // hands the frame to the workers
    void workerLoop(int share);                               // per frame: clear, fill as published, report
    void clearShare(const Frame& f, unsigned long long mask); // depth (and pixels) of the share's rows
    void bindShare(const Frame& f, int share, unsigned long long mask);
    void fillRange(const Frame& f, int share, unsigned long long mask, std::size_t first,
                   std::size_t end);    // triangles first ... end - 1 on the rows of mask
    static int bandRowsFor(int height); // BAND_ROWS, times the height's multiple of 480 rows
    void dealSlots();                   // slot masks from mainSlots
    void adjustMainSlots(double ownFill, double waited,
                         double workersIdle); // after a frame: fewer or more for the caller

    int threadCount;
    int slotCount;                         // SLOTS_PER_THREAD x threads
    int mainSlots;                         // slots of the caller's thread, 0 ... slotCount - workers
    std::vector<unsigned long long> masks; // per share, its slots (bit k: slot k)
    Frame frame;
    // One mapper of each kind per share. The mappers' edge state is written for every triangle part, so each
    // share's pair starts on its own cache line: mappers side by side would share lines between threads.
    struct alignas(64) ShareMappers {
        OpaqueMapper opaque;
        BlendMapper blending;
    };
    std::vector<ShareMappers> mappers;
    std::vector<std::thread> workers;
    std::mutex lock;
    std::condition_variable frameReady;   // workers wait here for a new frame or more triangles
    std::condition_variable progressMade; // the caller waits here for the workers
    unsigned long generation;             // frames handed out so far
    std::size_t published;                // triangles of the current frame that may be filled
    bool ended;                           // the current frame's batch is complete
    std::vector<std::size_t> filled;      // per worker share, triangles of the frame it has filled
    int pending;                          // worker shares of the current frame not yet done
    bool stopping;
    bool streaming;                                    // between startFrame (or render) and finishFrame
    TriangleBatch* streamingBatch;                     // the batch that publishes to this renderer; null: none
    double slotFill;                                   // seconds the caller last took to fill one slot
    std::chrono::steady_clock::time_point workersDone; // when the last worker ended its share of the frame
};
