// Fuzz target: the importer's picture reader on arbitrary bytes (every kind it reads, chosen by the bytes).
#include <cstddef>
#include <cstdint>

#include "import/PictureReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PictureReader reader;
    if (reader.readBytes(data, size) &&
        reader.rgba.size() != static_cast<size_t>(reader.width) * static_cast<size_t>(reader.height) * 4)
        __builtin_trap(); // the texels must be what the size says
    return 0;
}
