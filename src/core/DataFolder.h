// DataFolder: where a demo's files are (the playlists, Scene/, object/,
// texturer/, MP3/ ...), given to every loader as an argument: "data" in the
// folder the player was started from unless told otherwise. The demo's own
// files name other files the old way, as "data/..." seen from the folder that
// holds the data folder; resolve() turns such a name into a path.
#pragma once

#include <string>

#include "core/String.h"

class DataFolder {
public:
    DataFolder();                                 // "data"
    explicit DataFolder(const std::string& path); // trailing '/' dropped; empty: "."

    const std::string& path() const;       // as given
    String file(const char* inside) const; // path + "/" + inside, such as "data/scene.txt"

    // A file name as the demo's files write it: a first part "data" (in any
    // letter case) stands for this folder; an absolute name stays as it is;
    // any other name is taken from the folder that holds this one. With the
    // default folder every name comes back as written (but for the case of
    // its first part).
    String resolve(const String& written) const;

    // True when path is this folder or lies inside it without a ".." part:
    // the loaders write their caches only there, whatever names a demo's
    // files give.
    bool holds(const String& path) const;

private:
    std::string folder;
    std::string parent; // the folder holding this one; empty: the working folder
};
