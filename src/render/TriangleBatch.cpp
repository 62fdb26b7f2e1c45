// TriangleBatch: one frame's projected triangles in drawing order, published to the fill threads.
#include "render/TriangleBatch.h"

#include "render/BandRenderer.h"
#include "render/TriangleWalk.h"

namespace {

// Asks for the line at p to be made ready for writing (x86 PREFETCHW; a no-op where the processor lacks it).
inline void prefetchForWriting(const void* p) {
#if (defined(__x86_64__) || defined(__i386__)) && !defined(DEMOPLAY_PLAIN)
    __asm__ volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p, 1);
#endif
}

} // namespace

void TriangleBatch::begin(int width, int height, float nearZ, float farZ) {
    clipper.init(width, height, nearZ, farZ);
    triangles.clear();
    blended.clear();
    rows.clear();
}

// While a renderer fills the frame, its threads read the published triangles: before the storage moves,
// they are let finish them; every 256 triangles more are published.
void TriangleBatch::add(const ScreenTriangle& t, bool transparent) {
    if (stream != nullptr && (triangles.size() == triangles.capacity() || blended.size() == blended.capacity() ||
                              rows.size() + 2 > rows.capacity()))
        stream->drain(triangles.size());
    // The fill threads read last frame's triangles from these same places, so each line written here must be
    // taken back from another core's cache: asked for some triangles ahead, the lines are ready when written.
    const std::size_t ahead = triangles.size() + PREFETCH_AHEAD;
    if (ahead < triangles.capacity()) {
        prefetchForWriting(triangles.data() + ahead);
        if (ahead * 2 < rows.capacity())
            prefetchForWriting(rows.data() + ahead * 2);
        if (ahead < blended.capacity())
            prefetchForWriting(blended.data() + ahead);
    }
    triangles.push_back(t);
    blended.push_back(transparent ? 1 : 0);
    int yFirst = 0, yEnd = 0;
    rowsOf(t, &yFirst, &yEnd);
    rows.push_back(yFirst);
    rows.push_back(yEnd);
    if (stream != nullptr && triangles.size() % 256 == 0)
        stream->publish(triangles.size());
}

// The same float operations as the mapper's setup: corners shifted by +0.5, then truncated.
void TriangleBatch::rowsOf(const ScreenTriangle& t, int* yFirst, int* yEnd) {
    const float y1 = t.y1 + 0.5f, y2 = t.y2 + 0.5f, y3 = t.y3 + 0.5f;
    *yFirst = *yEnd = 0;
    if (!TriangleWalk::fitsInt(y1) || !TriangleWalk::fitsInt(y2) || !TriangleWalk::fitsInt(y3))
        return;
    const float low = y1 < y2 ? (y1 < y3 ? y1 : y3) : (y2 < y3 ? y2 : y3);
    const float high = y1 > y2 ? (y1 > y3 ? y1 : y3) : (y2 > y3 ? y2 : y3);
    *yFirst = (int)low;
    *yEnd = (int)high;
}

std::size_t TriangleBatch::getCount() const {
    return triangles.size();
}
