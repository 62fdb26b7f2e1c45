// The mesh targets' common part: the input becomes one cache file of the mesh
// data/object/fuzzmesh.lwo, which a fixed scene turns in front of its camera.
#pragma once

#include "FuzzSupport.h"

namespace fuzzsupport {

inline const char* meshSceneText() {
    return "LWSC\n1\n\nFirstFrame 1\nLastFrame 20\nPreviewFirstFrame 1\nPreviewLastFrame 20\n\n"
           "LoadObject Objects\\fuzzmesh.lwo\nShowObject 6 7\nObjectMotion (unnamed)\n  9\n  2\n"
           "  0 0 0 0 0 0 1 1 1\n  0 0 0 0 0\n  0 0 0 90 45 0 1 1 1\n  20 0 0 0 0\nEndBehavior 1\n\n"
           "AmbientColor 255 255 255\nAmbIntensity 0.5\n\n"
           "ShowCamera 1 7\nCameraMotion (unnamed)\n  9\n  1\n  0 0 -4 0 0 0 1 1 1\n  0 0 0 0 0\n"
           "EndBehavior 1\n";
}

// folder: "vertexe", "vertex" or "vertbin". Every cache of the mesh is removed afterwards
// (the .vertexe load writes a .vertbin that would be preferred next time).
inline void playMesh(const char* folder, const uint8_t* data, size_t size) {
    makeDemoFolder();
    static bool sceneWritten = false;
    if (!sceneWritten) {
        writeFile(fuzzsupport::demoFile("data/Scene/meshview.lws"), meshSceneText());
        sceneWritten = true;
    }
    writeFile(demoFile(std::string("data/object/") + folder + "/fuzzmesh." + folder), data, size);
    playScene("meshview");
    const char* folders[] = {"vertexe", "vertex", "vertbin"};
    for (const char* each : folders)
        remove(demoFile(std::string("data/object/") + each + "/fuzzmesh." + each).c_str());
}

} // namespace fuzzsupport
