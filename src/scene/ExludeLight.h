#ifndef DEMOPLAY_SCENE_EXLUDELIGHT_H
#define DEMOPLAY_SCENE_EXLUDELIGHT_H

#include "core/String.h"

// ExludeLight: a light exclusion record of a scene node as the scene file gives
// it (item kind and item number). Stored, not evaluated: the renderer does no lighting.
class ExludeLight {
public:
    ExludeLight(int first, int second) : first(first), second(second) {}

    String name; // empty
    int first;   // item kind, 0 when unknown
    int second;  // item number
};

#endif
