// Playlist: reads a playlist file as a sequence of fixed-size records of
// words. Line structure does not matter, only the order of words. A record is
// used only when the scanner still reports success after its last word, so a
// record that ends the file without a trailing separator is dropped.
#pragma once

#include "core/String.h"

class ProblemReport;

class Playlist {
public:
    enum { MAX_RECORD_WORDS = 4 };
    typedef void (*RecordHandler)(void* user, const String* words);

    // Hands every complete record of path (wordsPerRecord words) to handler in
    // file order; returns the number of records. A missing file reads as empty;
    // a record the file ends inside is dropped, and report hears which and why.
    static int readRecords(const String& path, int wordsPerRecord, RecordHandler handler, void* user,
                           ProblemReport& report);
};
