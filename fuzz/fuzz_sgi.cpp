// An SGI image loaded by name as a texture: decoded, its binary cache written, then loaded
// again from that cache, which must give the same texels. Also decoded as an alpha image.
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "assets/FileLookup.h"
#include "assets/SGI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileLookup files; // this input's own
    fuzzsupport::makeDemoFolder();
    fuzzsupport::writeFile(fuzzsupport::demoFile("data/texturer/fuzz.rgb"), data, size);
    {
        SGI decoded(String(fuzzsupport::demoFile("data/texturer/fuzz.rgb").c_str()), &files, true);
        if (decoded.getBuffer() != nullptr) {
            SGI cached(String(fuzzsupport::demoFile("data/texturer/fuzz.rgb").c_str()), &files, false);
            if (cached.getSource() != SGI::SOURCE_BINARY_CACHE || cached.getWidth() != decoded.getWidth() ||
                cached.getHeight() != decoded.getHeight() ||
                memcmp(cached.getBuffer(), decoded.getBuffer(),
                       sizeof(unsigned int) * decoded.getWidth() * decoded.getHeight()) != 0)
                abort(); // the cache must give back what was decoded
        }
    }
    remove(fuzzsupport::demoFile("data/texturerbin/fuzz.bin").c_str());
    int width = 0;
    int height = 0;
    SGI::decodeSgi(data, static_cast<int>(size), true, &width, &height);
    return 0;
}
