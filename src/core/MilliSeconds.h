#ifndef DEMOPLAY_CORE_MILLISECONDS_H
#define DEMOPLAY_CORE_MILLISECONDS_H

// MilliSeconds: a snapshot of a monotonic clock. Elapsed time between two
// snapshots is later.milliseconds - earlier.milliseconds in wrapping 32-bit
// arithmetic (timeDifference), valid for spans below about 24 days.
class MilliSeconds {
public:
    MilliSeconds();                                        // takes a snapshot (get)
    void get();                                            // reads the clock into the three fields
    int timeDifference(const MilliSeconds& earlier) const; // ms from earlier to this snapshot
    static int timeDifference(const MilliSeconds& earlier, const MilliSeconds& later); // ms from earlier to later
    int getMilliSeconds() const;                                                       // milliseconds

    int microseconds; // sub-second part, 0 ... 999999
    int milliseconds; // seconds * 1000 + microseconds / 1000, wrapping
    int seconds;      // whole seconds of the clock
};

#endif
