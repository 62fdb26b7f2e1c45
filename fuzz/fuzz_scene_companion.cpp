// A scene's scrambled companion (.ch), which loads prefer to the scene file: loaded through the
// engine, shown and drawn for a few frames.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::makeDemoFolder();
    fuzzsupport::writeFile(fuzzsupport::demoFile("data/Scene/fuzz.ch"), data, size);
    fuzzsupport::playScene("fuzz");
    return 0;
}
