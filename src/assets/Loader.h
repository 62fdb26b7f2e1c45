#ifndef DEMOPLAY_ASSETS_LOADER_H
#define DEMOPLAY_ASSETS_LOADER_H

#include "core/String.h"

// Loader: a stateless helper that scenes and scene nodes keep. The player only
// calls writeLwoName for every mesh a node loads, which records nothing.
class Loader {
public:
    Loader();                                                     // nothing to set up
    ~Loader();                                                    // nothing to release

    void writeLwoName(String name);                               // does nothing
};

#endif
