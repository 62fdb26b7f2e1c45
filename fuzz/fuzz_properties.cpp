// A property file: every pair by position and by key, and the same file as a texture's
// displacement settings.
#include <cstring>

#include "FuzzSupport.h"
#include "assets/FileLookup.h"
#include "assets/SGI.h"
#include "core/Properties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileLookup files; // this input's own
    fuzzsupport::makeDemoFolder();
    const std::string path = fuzzsupport::demoFile("data/DisplacementData/fuzz.txt");
    fuzzsupport::writeFile(path, data, size);
    Properties properties;
    properties.readFile(String(path.c_str()));
    for (int n = -1; n <= properties.size(); n++) {
        const char* key = properties.getKey(n); // lives until the next lookup: copied at once
        if (key == nullptr)
            continue;
        String keyText(key);
        if (properties.getData(n) == nullptr)
            abort(); // a pair with a position is complete
        const int first = properties.getDataIndex(keyText);
        const char* firstKey = first >= 0 && first <= n ? properties.getKey(first) : nullptr;
        if (firstKey == nullptr || strcmp(firstKey, keyText.getBuffer()) != 0)
            abort(); // and found again by its key, at or before its position
        properties.getData(keyText);
    }
    properties.getData(String("heightMapScale"));
    SGI texture(String(fuzzsupport::demoFile("data/texturer/fuzz.rgb").c_str()), &files,
                false); // no image: only the settings are read
    texture.loadDisplacementData(&files);
    return 0;
}
