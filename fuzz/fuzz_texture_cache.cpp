// A texture's binary cache (texturerbin/*.bin) and compressed cache (texturercompressed/*.comp),
// each loaded by the texture's name with no image beside it.
#include "FuzzSupport.h"
#include "assets/FileLookup.h"
#include "assets/SGI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileLookup files; // this input's own
    fuzzsupport::makeDemoFolder();
    const char* caches[] = {"data/texturerbin/fuzz.bin", "data/texturercompressed/fuzz.comp"};
    for (const char* cache : caches) {
        fuzzsupport::writeFile(fuzzsupport::demoFile(cache), data, size);
        {
            SGI texture(String(fuzzsupport::demoFile("data/texturer/fuzz.rgb").c_str()), &files, false);
            const unsigned int* texels = texture.getBuffer();
            if (texels != nullptr) {
                unsigned int sum = 0; // every texel the cache promised is readable
                for (long i = 0; i < static_cast<long>(texture.getWidth()) * texture.getHeight(); i++)
                    sum += texels[i];
                (void)sum;
            }
        }
        remove(fuzzsupport::demoFile(cache).c_str());
    }
    return 0;
}
