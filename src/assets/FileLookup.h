// FileLookup: how the loaders find the files a demo names and write their
// caches, with the folder listings it remembers, the loading pass and whether
// caches are preferred. Whoever loads owns one (the engine does for its scenes)
// and lends it to the loaders, so two engines or two tests never share one.
// It also carries where the loaders report an author's problems.
#pragma once

#include <memory>

#include "core/String.h"

class Binary;
class ProblemReport;
class StringInput;

class FileLookup {
public:
    FileLookup();                               // problems go to a report of its own, printed as "demoplay: ..."
    explicit FileLookup(ProblemReport& report); // problems go to report (borrowed)
    ~FileLookup();

    // Where the loaders using this lookup report problems: a report of its
    // own unless lent another (borrowed: it must outlive the lookup's use).
    ProblemReport& problems() { return *report; }
    void reportTo(ProblemReport& shared) { report = &shared; }

    // Demo data authored on case-insensitive file systems names its files in
    // other letter case. The path as written when it exists; otherwise each
    // folder and the file are matched ignoring case, one level at a time; the
    // path unchanged when some part matches nothing. Each folder's listing is
    // remembered while the folder stays unchanged.
    String findFile(const String& path);
    // The same search, telling whether a file was found (found is set only
    // then): false spares the caller an open bound to fail.
    bool locateFile(const String& path, String* found);
    // For a file about to be written: its folders resolved as above, and the
    // file name matched ignoring case only when such a file already exists.
    // Where it may write is the caller's choice: the loaders write only inside
    // the data folder (DataFolder::holds), whatever names a demo's files give.
    String findFileForWriting(const String& path);
    // Writes a cache to findFileForWriting(path) (skipped when that has no
    // text); the written name is then known to later lookups in its folder
    // without listing the folder again. True when the file was written.
    bool writeCache(Binary* stream, const String& path);
    bool writeCache(StringInput* text, const String& path);

    // Between these two calls (a scene's loading pass; passes nest) each
    // folder is looked at once: files added to it by anyone but this lookup
    // during the pass are not seen before the pass ends.
    void beginLoadingPass();
    void endLoadingPass();

    // Whether the loaders prefer a cache (.ch, .vertbin, texture .bin/.comp) to
    // the file it was made from; true unless set otherwise (the player's
    // --fresh), which reads the sources (caches only stand in for a missing
    // source) and so writes every cache anew. Set before loading.
    void setCacheReading(bool preferCaches);
    bool cacheReading() const { return preferCaches; }

private:
    FileLookup(const FileLookup&) = delete;
    FileLookup& operator=(const FileLookup&) = delete;

    template <class Contents> bool writeCacheOf(Contents* contents, const String& path);

    struct Listings; // the folders seen, the running pass and their lock
    std::unique_ptr<Listings> listings;
    bool preferCaches = true;
    std::unique_ptr<ProblemReport> ownReport;
    ProblemReport* report;
};
