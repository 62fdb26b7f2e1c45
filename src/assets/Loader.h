#ifndef DEMOPLAY_ASSETS_LOADER_H
#define DEMOPLAY_ASSETS_LOADER_H

#include "core/FileTools.h"
#include "core/String.h"

class Binary;
class StringInput;

// Loader: the file helpers that the mesh and texture loaders share. The lookups
// ignoring case remember each folder's listing for the run.
class Loader {
public:
    // Demo data authored on case-insensitive file systems names its files in
    // other letter case. The path as written when it exists; otherwise each
    // folder and the file are matched ignoring case, one level at a time; the
    // path unchanged when some part matches nothing.
    static String findFile(const String& path);
    // The same search, telling whether a file was found (found is set only
    // then): false spares the caller an open bound to fail.
    static bool locateFile(const String& path, String* found);
    // For a file about to be written: its folders resolved as above, and the
    // file name matched ignoring case only when such a file already exists.
    // Where it may write is the caller's choice: the loaders write only inside
    // the data folder (DataFolder::holds), whatever names a demo's files give.
    static String findFileForWriting(const String& path);
    // Writes a cache to findFileForWriting(path) (skipped when that has no
    // text); the written name is then known to later lookups in its folder
    // without listing the folder again. True when the file was written.
    static bool writeCache(Binary* stream, const String& path);
    static bool writeCache(StringInput* text, const String& path);

    // Between these two calls (a scene's loading pass; passes nest) each
    // folder is looked at once: files added to it by anyone but the loader
    // during the pass are not seen before the pass ends.
    static void beginLoadingPass();
    static void endLoadingPass();

    // Whether the loaders prefer a cache (.ch, .vertbin, texture .bin/.comp) to
    // the file it was made from; true unless the player was started with
    // --fresh, which reads the sources (caches only stand in for a missing
    // source) and so writes every cache anew. Set once before loading.
    static void setCacheReading(bool preferCaches);
    static bool cacheReading();
};

#endif
