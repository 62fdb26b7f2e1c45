// A scene file (either dialect) loaded through the engine as the player does, then shown in a
// viewport and drawn for a few frames.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::makeDemoFolder();
    fuzzsupport::writeFile(fuzzsupport::demoFile("data/Scene/fuzz.lws"), data, size);
    fuzzsupport::playScene("fuzz");
    return 0;
}
