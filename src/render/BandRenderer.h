#pragma once

#include "render/TMapare.h"
#include "render/TTransparentMapare.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class TriangleBatch;

// BandRenderer: clears and fills one frame on several threads. The picture's rows are cut into bands of
// BAND_ROWS rows dealt round-robin to the threads; every thread clears its own rows, then walks every
// triangle of the batch in order and fills only the spans on its rows. Each span is exactly the one a single
// thread would draw (the mappers step every row's edges the same way whichever rows they fill), so the
// picture is bit-identical for every thread count, and no two threads ever write the same pixel.
// The worker threads are started once, in the constructor, and wait between frames; the caller's thread
// fills the first share itself.
class BandRenderer {
public:
    enum { BAND_ROWS = 16 };

    explicit BandRenderer(int threads); // threads >= 1; threads - 1 workers start here
    ~BandRenderer();                    // workers told to stop and joined

    static int defaultThreadCount(); // the machine's cores, 1 ... 8

    int getThreadCount() const;
    // Clears rows 0 ... height - 1 (depth to clearDepth; pixels to colour when clearPixels) and fills every
    // triangle of the batch into the buffers (width x (height + 2), as the mappers expect). Returns when done.
    void render(const TriangleBatch& batch, unsigned int* pixels, float* depth, int width, int height, bool clearPixels,
                unsigned int colour, float clearDepth);

private:
    BandRenderer(const BandRenderer&) = delete;
    BandRenderer& operator=(const BandRenderer&) = delete;

    struct Frame { // what render was given, read by every thread
        const TriangleBatch* batch;
        unsigned int* pixels;
        float* depth;
        int width, height;
        bool clearPixels;
        unsigned int colour;
        float clearDepth;
    };

    void workerLoop(int share);                           // waits for a frame, fills its share, reports back
    void fillShare(int share);                            // clear and fill of the rows dealt to share
    bool ownsARow(int share, int yFirst, int yEnd) const; // some row yFirst ... yEnd - 1 (>= 0) is share's

    int threadCount;
    Frame frame;
    std::vector<TMapare> opaque; // one mapper of each kind per share
    std::vector<TTransparentMapare> blending;
    std::vector<std::thread> workers;
    std::mutex lock;
    std::condition_variable frameReady; // workers wait here for a new generation
    std::condition_variable shareDone;  // render waits here for pending == 0
    unsigned long generation;           // frames handed out so far
    int pending;                        // worker shares of the current frame not yet done
    bool stopping;
};
