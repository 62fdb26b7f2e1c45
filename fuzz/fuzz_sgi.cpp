// An SGI image loaded by name as a texture: decoded, its binary cache written, then loaded
// again from that cache, which must give the same texels. Also decoded as an alpha image.
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "assets/SGI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::enterDemoFolder();
    fuzzsupport::writeFile("data/texturer/fuzz.rgb", data, size);
    {
        SGI decoded(String("data/texturer/fuzz.rgb"), true);
        if (decoded.getBuffer() != nullptr) {
            SGI cached(String("data/texturer/fuzz.rgb"), false);
            if (cached.getSource() != SGI::SOURCE_BINARY_CACHE || cached.getWidth() != decoded.getWidth() ||
                cached.getHeight() != decoded.getHeight() ||
                memcmp(cached.getBuffer(), decoded.getBuffer(),
                       sizeof(unsigned int) * decoded.getWidth() * decoded.getHeight()) != 0)
                abort(); // the cache must give back what was decoded
        }
    }
    remove("data/texturerbin/fuzz.bin");
    int width = 0;
    int height = 0;
    SGI::decodeSgi(data, static_cast<int>(size), true, &width, &height);
    return 0;
}
