#include "core/MilliSeconds.h"

#include <cstdint>
#include <ctime>

MilliSeconds::MilliSeconds() : microseconds(0), milliseconds(0), seconds(0) {
    get();
}

// Mended: the time of day jumps when the clock is set, and seconds * 1000
// overflowed a signed int. A monotonic clock is read instead, and the
// millisecond count wraps in unsigned arithmetic.
void MilliSeconds::get() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint32_t wholeSeconds = static_cast<uint32_t>(now.tv_sec);
    uint32_t micros = static_cast<uint32_t>(now.tv_nsec / 1000);
    seconds = static_cast<int>(wholeSeconds & 0x7fffffffu);
    microseconds = static_cast<int>(micros);
    milliseconds = static_cast<int>(wholeSeconds * 1000u + micros / 1000u);
}

int MilliSeconds::timeDifference(const MilliSeconds& earlier) const {
    return timeDifference(earlier, *this);
}

int MilliSeconds::timeDifference(const MilliSeconds& earlier, const MilliSeconds& later) {
    return static_cast<int>(static_cast<uint32_t>(later.milliseconds) - static_cast<uint32_t>(earlier.milliseconds));
}

int MilliSeconds::getMilliSeconds() const {
    return milliseconds;
}
