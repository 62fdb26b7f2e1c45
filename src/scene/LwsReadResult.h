#pragma once

#include <vector>

#include "core/String.h"

class ObjectInstance;

// LwsReadResult: what one read of a scene file found besides the nodes it
// appended to the scene's node list: whether and how the text was read, its
// dialect, the preview range, the ambient light for the scene, the colours
// worked out for the last light, the camera made and every object file named.
class LwsReadResult {
public:
    bool textRead = false;                       // the scene or its companion was read
    bool companionRead = false;                  // the text came from the ".ch" file
    bool headerFound = false;                    // the text held "LWSC"
    String versionWord = String("");             // the word after "LWSC" as written
    bool sceneVersion3 = false;                  // newer dialect
    bool itemIds = false;                        // version 4 or later: item ids, plug-ins
    int previewFirstFrame = 0;                   // preview range, frames
    int previewLastFrame = 0;                    //
    bool ambientRead = false;                    // an ambient intensity was read
    float ambient[3] = {255.0f, 255.0f, 255.0f}; // ambient colour x intensity, for the scene
    float lightDiffuse[3] = {0.0f, 0.0f, 0.0f};  // colours the last light got
    float lightAmbient[3] = {0.0f, 0.0f, 0.0f};  //
    ObjectInstance* camera = nullptr;            // the last camera made (owned by its node)
    std::vector<String> objectFiles;             // every object file a load line named
};
