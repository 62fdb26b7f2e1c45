#pragma once

#include "core/String.h"

#include <vector>

class BinaryInput;
class FileLookup;
class ProblemReport;

// SGI: one texture, width x height 32-bit texels 0x00RRGGBB, row 0 at the top.
// Loaded by name from, in this order: the compressed cache, the binary cache,
// or the SGI image file itself, after which the binary cache is written so that
// the next run skips the decode. Also carries ten displacement settings that
// the software renderer stores but never uses.
//
// Paths derived from a name such as data/texturer/wood.rgb (base "wood", root "data"):
//   data/texturercompressed/wood.comp   compressed cache (read only)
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

    // The displacement settings: read from the settings file when the image is
    // decoded, kept in the binary cache, shown by the inspect tool.
    struct DisplacementSettings {
        float heightMapScale = 0.02f;
        float lodBias = 0.01f;
        float textureWidth = 256.0f;
        float textureHeight = 256.0f;
        int maxSamples = 12;
        int minSamples = 24;
        float shadowSoftening = 0.58f;
        float heightBiasP = -0.005f;
        float heightMapScaleP = 0.01f;
        int numberOfP = 3;
    };

    // The files of a named texture are found, and its cache written, by files (used only while loading).
    SGI();                                                // empty texture (the registry's "NULL"); loads nothing
    SGI(String name, FileLookup* files);                  // loads at once (caches written)
    SGI(String name, FileLookup* files, bool writeCache); // as above; writeCache false never writes a file
    SGI(int width, int height, std::vector<unsigned int> texels); // texels made in memory, top row first

    int getWidth() const;                  // texels per row; 0 without texels
    int getHeight() const;                 // rows; 0 without texels
    const unsigned int* getBuffer() const; // width*height texels and a spare zero row; null without texels
    Source getSource() const;
    const String& getName() const; // the name as given
    const DisplacementSettings& getSettings() const;
    int getCompressedValue(int n) const; // the two numbers of a compressed cache (n 0 or 1); 0 and 9 otherwise

    // Single sources, for tools: each replaces the texels, falls back to nothing
    // and writes no file. True when texels were loaded.
    bool readCompressedCacheFile(const String& path, FileLookup* files); // a .comp chunk stream
    bool readBinaryCacheFile(const String& path, FileLookup* files);     // a .bin chunk stream, settings included
    bool readImageFile(const String& path, FileLookup* files);           // an SGI image; "_ALFA.rgb" rule from path
    bool loadDisplacementData(FileLookup* files); // the settings file; false (settings kept) when there is none

    String getBase() const;                // file name without folder and extension
    String getRoot() const;                // the folder above the image's folder
    String getCompressedCachePath() const; // root/texturercompressed/base.comp
    String getBinaryCachePath() const;     // root/texturerbin/base.bin
    String getSettingsPath() const;        // root/DisplacementData/base.txt

    // Decodes an SGI file held in memory: run-length images and verbatim images of
    // 1 to 3 channels by their header, every other file by the four-plane rule
    // (planes from offset 512, read backwards).
    // Returns width*(height+1) texels whose spare last row is zero, or nothing
    // when the header or the planes cannot give width x height texels.
    static std::vector<unsigned int> decodeSgi(const unsigned char* file, int fileSize, bool alphaImage, int* width,
                                               int* height);
    // The four-plane rule alone, reading no header field but width and height.
    static std::vector<unsigned int> decodeFourPlanes(const unsigned char* file, int fileSize, bool alphaImage,
                                                      int* width, int* height);

private:
    void load(FileLookup* files);                                                  // caches, then image
    void releaseTexels();                                                          // no texels, width/height 0
    bool readCaches(FileLookup* files);                                            // compressed, then binary cache
    bool decodeImage(const String& path, BinaryInput& reader, FileLookup* files);  // false when the file cannot be read
    void reportUnusable(const BinaryInput* readFile, ProblemReport& report) const; // why there are no texels
    void writeBinaryCache(FileLookup* files); // texels + settings, via a temporary file

    std::vector<unsigned int> texels; // width*(height+1) words, or none
    int width = 0;
    int height = 0;
    String name;
    Source source = SOURCE_NONE;
    DisplacementSettings settings;
    int compressedValues[2] = {0, 9};
    bool writeCache = true; // false: never write the binary cache
};
