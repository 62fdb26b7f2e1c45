#pragma once

#include <string>
#include <vector>

#include "import/ImportedMesh.h"

class PictureReader;

// ModelConverter: turns one model file into what the player reads:
// DATA/object/vertexe/NAME.vertexe and one SGI texture per surface under
// DATA/texturer/. A surface's picture becomes its texture, with repeats baked
// in where its coordinates leave 0 ... 1; a surface without one gets a short
// ramp of its colour, and each face picks the shade of its angle to a fixed
// light, because the player draws texels unlit (flat: one colour). Caches the
// player made from earlier versions of these files are deleted.
class ModelConverter {
public:
    struct Options {
        float scale = 1.0f;  // every position
        bool center = false; // bounds centre to the origin
        bool flat = false;   // one colour per plain surface
        int subdivide = 2;   // Catmull-Clark levels for subdivision patches, 0 ... 5
    };

    // dataFolder: the folder the player reads as data/.
    explicit ModelConverter(const std::string& dataFolder);

    // layer: the LightWave layer a scene's LoadObjectLayer names, 0 for all.
    // Prints what was made; false (with error set) when nothing could be made.
    bool convert(const std::string& modelPath, const std::string& name, int layer, const Options& options);
    // A mesh read elsewhere (pictures are looked up beside modelPath), written the same way.
    bool convertMesh(const std::string& modelPath, const std::string& name, const ImportedMesh& read,
                     const Options& options);
    static std::string baseName(const std::string& path);   // file name without folder and extension
    static bool isLightWaveObject(const std::string& path); // by extension .lwo / .lwob / .lw

    std::string error;
    std::vector<std::string> missingPictures; // named by a model, not found or unreadable
    ImportedMesh mesh;                        // the last model, as written
    int textureCount = 0;                     // textures the last model wrote
    bool quiet = false;                       // print nothing
    bool sizeWarning = true;                  // warn about models beyond the drawing distance

private:
    bool readModel(const std::string& modelPath, int layer, int subdivide);
    bool write(const std::string& modelPath, const std::string& name, const Options& options);
    bool writeTextures(const std::string& modelPath, const std::string& name, const Options& options,
                       std::vector<std::string>& table, std::vector<int>& surfaceTexture);
    bool loadPicture(const std::string& modelPath, const ImportedMesh::Surface& surface, PictureReader& picture);
    bool fitPicture(int surface, PictureReader& picture, const std::string& name);
    void shadeRamp(int surface, bool flat, std::vector<unsigned char>& rgba, int& width, int& height);
    bool writeTexture(const std::string& file, int width, int height, const std::vector<unsigned char>& rgba);
    void report(const std::string& name) const;
    void warn(const std::string& text) const;

    std::string data;
    std::vector<std::string> readerWarnings;
};
