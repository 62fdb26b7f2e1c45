#pragma once

#include <string>

#include "import/SceneItems.h"

// ItemMotion: an item's nine channels (position, heading/pitch/bank in
// radians, scale) as scene text: from the source's keys, with rotations turned
// into angles without jumps, or, for an item written without its parent, its
// place in the world at every frame.
class ItemMotion {
public:
    ItemMotion(const SceneItems& items, int frameCount, double fps, double scale);

    // From the item's keys; marks the item resampled when its rotation is written at every frame.
    std::string keyed(SceneItems::Item& item) const;
    std::string baked(int item) const;

private:
    const SceneItems& items;
    int frameCount;
    double fps;
    double scale;
};
