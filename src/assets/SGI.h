#ifndef DEMOPLAY_ASSETS_SGI_H
#define DEMOPLAY_ASSETS_SGI_H

#include "core/String.h"

class Binary;
class BinaryInput;

// SGI: one texture, width x height 32-bit texels 0x00RRGGBB, row 0 at the top.
// Loaded by name from, in this order: the compressed cache, the binary cache,
// or the SGI image file itself, after which the binary cache is written so that
// the next run skips the decode. Also carries ten displacement settings that
// the software renderer stores but never uses.
//
// Paths derived from a name such as data/texturer/wood.rgb (base "wood", root "data"):
//   data/texturercompressed/wood.comp   compressed cache (read only)
//   data/texturerdds/wood.dds           DDS image (not supported)
//   data/texturerbin/wood.bin           binary cache (written and read)
//   data/DisplacementData/wood.txt      displacement settings (property file)
class SGI {
public:
    // Where the texels came from (getSource()).
    enum Source {
        SOURCE_NONE = 0,             // no texels
        SOURCE_COMPRESSED_CACHE = 1, // texturercompressed/*.comp
        SOURCE_BINARY_CACHE = 2,     // texturerbin/*.bin
        SOURCE_IMAGE = 3             // decoded from the SGI image
    };

    SGI();                             // empty texture, mode -3 (the registry's "NULL")
    explicit SGI(String name);         // mode -2, loads at once (caches written)
    SGI(String name, bool writeCache); // as above; writeCache false never writes a file
    SGI(String name, int mode);        // loads nothing; mode 1 for a "Bump..." file
    ~SGI();                            // frees the texels and owned helpers

    int getWidth() const;            // texels per row; 0 without texels
    int getHeight() const;           // rows; 0 without texels
    unsigned int* getBuffer() const; // width*height texels, null without texels
    int getSource() const;           // a Source code
    const String& getName() const;   // the name as given

    void resetDisplacementMapping(); // the ten settings to their defaults

    bool readAndLoadSoftware();                                          // full load by name; true when texels loaded
    bool readFileAndConvertToRaw32();                                    // caches, then image; true when texels loaded
    bool readCompressedTextureAndConvert(String dds, String compressed); // DDS unsupported: always false
    bool loadDisplacementData(); // settings file; false when there is none (the settings are kept)

    // Single sources, for tools: each replaces the texels, falls back to nothing
    // and writes no file. True when texels were loaded.
    bool readCompressedCacheFile(String path); // a .comp chunk stream
    bool readBinaryCacheFile(String path);     // a .bin chunk stream, settings included
    bool readImageFile(String path);           // an SGI image; "_ALFA.rgb" rule from path

    String getBase() const;                // file name without folder and extension
    String getRoot() const;                // the folder above the image's folder
    String getCompressedCachePath() const; // root/texturercompressed/base.comp
    String getDdsPath() const;             // root/texturerdds/base.dds
    String getBinaryCachePath() const;     // root/texturerbin/base.bin
    String getSettingsPath() const;        // root/DisplacementData/base.txt

    // Decodes an SGI file held in memory: run-length images and verbatim images of
    // 1 to 3 channels by their header, every other file by the four-plane rule
    // (planes from offset 512, read backwards).
    // Returns a malloc'd array of width*(height+1) texels whose spare last row is
    // zero, or null when the header or the planes cannot give width x height texels.
    static unsigned int* decodeSgi(const unsigned char* file, int fileSize, bool alphaImage, int* width, int* height);
    // The four-plane rule alone, reading no header field but width and height.
    static unsigned int* decodeFourPlanes(const unsigned char* file, int fileSize, bool alphaImage, int* width,
                                          int* height);

    // Displacement settings (stored in the binary cache, unused by the renderer).
    int firstWord;         // always 0
    float heightMapScale;  // default 0.02
    float lodBias;         // default 0.01
    float textureWidth;    // default 256.0
    float textureHeight;   // default 256.0
    int maxSamples;        // default 12
    int minSamples;        // default 24
    float shadowSoftening; // default 0.58
    float heightBiasP;     // default -0.005
    float heightMapScaleP; // default 0.01
    int numberOfP;         // default 3

    unsigned int* buffer; // owned, malloc'd; width*(height+1) words
    int width;            // texels per row, 0 without texels
    int height;           // rows, 0 without texels
    BinaryInput* input;   // owned file reader, alive during a load only
    String name;          // image file name as given
    int mode;             // -3 empty, -2 by name, else as given (1: Bump)
    bool compressed;      // texels came from a compressed cache
    int compressedValue1; // from a compressed cache, else 0
    int compressedValue2; // from a compressed cache, else 9
    int source;           // a Source code
    bool writeCache;      // false: never write the binary cache

private:
    void initFields(int givenMode);        // the constructors' common part
    void releaseTexels();                  // frees buffer, width/height 0
    bool readCaches();                     // compressed, DDS, binary cache; true when loaded
    void reportUnusable() const;           // the author hears why there are no texels
    void writeBinaryCache();               // texels + settings, via a temporary file
};

#endif
