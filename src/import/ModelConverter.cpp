// One model file turned into the player's render mesh and SGI textures.
#include "import/ModelConverter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "import/LightWaveObjectReader.h"
#include "import/SgiWriter.h"
#include "import/VertexeWriter.h"
#include "import/AssimpModelReader.h"
#include "import/ImportFiles.h"
#include "import/PictureReader.h"

namespace {

namespace fs = std::filesystem;

const int kMostTexelsPerSide = 2048;  // baked repeats stop here
const int kRampShades = 16;           // shades of a plain surface's colour
const float kAmbient = 0.3f;          // share of the colour a face turned away from the light keeps
const float kDrawingDistance = 40.0f; // the player draws nothing this far in front of the camera

// The fixed light comes from above, the left and the viewer's side (-z, where
// the scenes' cameras usually stand), so the faces of a box facing the camera
// get three different shades.
const float kLight[3] = {-0.45f, 0.75f, -0.48f};

// Every byte that is not an ASCII letter, digit, '-' or '_' becomes '_', so "Metal Plate" gives
// "Metal_Plate" and each byte of a multibyte character gives its own '_'; an empty name gives
// "surface", so a texture file name never ends in a bare underscore.
std::string safeName(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        out += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
    return out.empty() ? std::string("surface") : out;
}

// Clamps to 0 ... 1 and rounds to the nearest of 256 levels: 0.5 gives 127.5 + 0.5 = 128, and
// anything at or past 1 gives 255 without multiplying.
unsigned char byte(float value) {
    return value <= 0.0f ? 0 : value >= 1.0f ? 255 : static_cast<unsigned char>(value * 255.0f + 0.5f);
}

// Box filter along the rows (alongRows) or the columns of a picture: count
// texels along that axis become newCount, each the mean of the old texels it
// covers; lines: the rows or columns across.
std::vector<unsigned char> shrinkAxis(const std::vector<unsigned char>& from, int count, int lines, int newCount,
                                      bool alongRows) {
    std::vector<unsigned char> to(static_cast<size_t>(newCount) * static_cast<size_t>(lines) * 4);
    // Along rows a neighbour texel is 4 bytes on and the next line is a whole row on; along
    // columns the two strides swap, and since the row width stays the same, the new strides match
    // the old ones across.
    const size_t stepAlong = alongRows ? 4 : static_cast<size_t>(lines) * 4;
    const size_t stepAcross = alongRows ? static_cast<size_t>(count) * 4 : 4;
    const size_t newAlong = alongRows ? 4 : static_cast<size_t>(lines) * 4;
    const size_t newAcross = alongRows ? static_cast<size_t>(newCount) * 4 : 4;
    for (int line = 0; line < lines; line++)
        for (int i = 0; i < newCount; i++) {
            // Integer bounds split the old texels among the new ones: count 5 into newCount 2
            // gives texels 0-1 for the first and 2-4 for the second; the max keeps at least one
            // texel per output, so n is never zero.
            const int first = static_cast<int>(static_cast<long long>(i) * count / newCount);
            const int end = std::max(first + 1, static_cast<int>(static_cast<long long>(i + 1) * count / newCount));
            for (int c = 0; c < 4; c++) {
                unsigned sum = 0;
                for (int k = first; k < end; k++)
                    sum += from[static_cast<size_t>(line) * stepAcross + static_cast<size_t>(k) * stepAlong +
                                static_cast<size_t>(c)];
                const unsigned n = static_cast<unsigned>(end - first);
                to[static_cast<size_t>(line) * newAcross + static_cast<size_t>(i) * newAlong + static_cast<size_t>(c)] =
                    static_cast<unsigned char>((sum + n / 2) / n);
            }
        }
    return to;
}

// The picture shrunk to width x height (each at most its size) by box filtering.
void shrinkPicture(PictureReader& picture, int width, int height) {
    // Width is shrunk first, and the height pass then reads the already narrowed picture.width as
    // its line count, so the two calls must stay in this order.
    if (width < picture.width) {
        picture.rgba = shrinkAxis(picture.rgba, picture.width, picture.height, width, true);
        picture.width = width;
    }
    if (height < picture.height) {
        picture.rgba = shrinkAxis(picture.rgba, picture.height, picture.width, height, false);
        picture.height = height;
    }
}

} // namespace

// Every output path below is data followed by "/object/..." or "/texturer...".
ModelConverter::ModelConverter(const std::string& dataFolder) : data(dataFolder) {}

std::string ModelConverter::baseName(const std::string& path) {
    std::string file = path;
    const size_t slash = file.find_last_of("/\\");
    if (slash != std::string::npos)
        file = file.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    // "models/ship.lwo" gives "ship" and "a.b.c" gives "a.b"; a dot at position 0 is kept, so
    // ".hidden" stays whole.
    return dot != std::string::npos && dot > 0 ? file.substr(0, dot) : file;
}

bool ModelConverter::isLightWaveObject(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The test ignores case, and the name must be longer than the extension, so a file called just
    // ".lwo" does not count.
    for (const char* extension : {".lwo", ".lwob", ".lw"})
        if (lower.size() > std::string(extension).size() &&
            lower.compare(lower.size() - std::string(extension).size(), std::string::npos, extension) == 0)
            return true;
    return false;
}

void ModelConverter::warn(const std::string& text) const {
    // All warnings, from this class and passed on from the readers, go to standard output and are
    // silenced by quiet.
    if (!quiet)
        std::printf("  warning: %s\n", text.c_str());
}

bool ModelConverter::readModel(const std::string& modelPath, int layer, int subdivide) {
    // Reset first so a failed read leaves no part of the previous model or its warnings behind.
    mesh = ImportedMesh();
    readerWarnings.clear();
    std::error_code code;
    // The error_code form of file_size does not throw, so a missing file reaches the reader, which
    // reports it.
    const auto bytes = fs::file_size(modelPath, code);
    if (!quiet && !code && bytes > 8u * 1024 * 1024) {
        // a large model takes seconds: say what is going on
        std::printf("reading %s (%.0f MB)...\n", modelPath.c_str(), double(bytes) / (1024.0 * 1024.0));
        std::fflush(stdout);
    }
    // LightWave files are chosen by extension before Assimp is asked, so the own reader handles
    // them, with its layers and subdivision; the Assimp path leaves readerWarnings empty.
    if (isLightWaveObject(modelPath)) {
        LightWaveObjectReader reader;
        reader.subdivisionLevel = subdivide;
        const bool ok = reader.readFile(modelPath, layer, mesh);
        readerWarnings = reader.warnings;
        if (!ok)
            error = modelPath + ": " + reader.error;
        return ok;
    }
    if (AssimpModelReader::handles(modelPath)) {
        AssimpModelReader reader;
        if (!reader.readFile(modelPath, mesh)) {
            error = modelPath + ": " + reader.error;
            return false;
        }
        return true;
    }
    error = modelPath + ": unknown model format (LightWave .lwo, OBJ, glTF, FBX, 3DS, Collada, PLY or STL)";
    return false;
}

bool ModelConverter::convert(const std::string& modelPath, const std::string& name, int layer, const Options& options) {
    // Cleared before reading so a failed conversion reports no error or texture count left over
    // from the last one.
    error.clear();
    textureCount = 0;
    if (!readModel(modelPath, layer, options.subdivide))
        return false;
    return write(modelPath, name, options);
}

bool ModelConverter::convertMesh(const std::string& modelPath, const std::string& name, const ImportedMesh& read,
                                 const Options& options) {
    error.clear();
    textureCount = 0;
    mesh = read;
    // The copied mesh brings no reader warnings, and clearing them keeps report from repeating the
    // previous model's.
    readerWarnings.clear();
    return write(modelPath, name, options);
}

bool ModelConverter::write(const std::string& modelPath, const std::string& name, const Options& options) {
    if (mesh.triangleCount() == 0) {
        error = modelPath + ": no polygons to draw";
        return false;
    }
    // Centring runs before scaling, so the model is scaled about its new centre at the origin.
    if (options.center)
        mesh.center();
    if (options.scale != 1.0f)
        mesh.scale(options.scale);

    std::vector<std::string> table;
    std::vector<int> surfaceTexture;
    // Textures are written before the mesh, because writing them rewrites every triangle's u and
    // v, and VertexeWriter needs the table and the surface-to-texture map they produce; a texture
    // failure leaves no new vertexe file.
    if (!writeTextures(modelPath, name, options, table, surfaceTexture))
        return false;
    if (!ImportFiles::makeFolders(data + "/object/vertexe") || !ImportFiles::makeFolders(data + "/object/vertbin")) {
        error = "cannot create " + data + "/object/vertexe";
        return false;
    }
    const std::string meshPath = data + "/object/vertexe/" + name + ".vertexe";
    if (!VertexeWriter::write(meshPath, mesh, table, surfaceTexture)) {
        error = "cannot write " + meshPath;
        return false;
    }
    // The stale binary cache is removed only after the new vertexe is written, so the player
    // rebuilds it from the new mesh.
    ImportFiles::removeFile(data + "/object/vertbin/" + name + ".vertbin");
    report(name);
    if (fs::exists(data + "/object/vertex/" + name + ".vertex"))
        warn(data + "/object/vertex/" + name +
             ".vertex exists: the player prefers that collision mesh and never "
             "draws it; remove it to see this model");
    return true;
}

// ------------------------------------------------------------------ textures

bool ModelConverter::writeTextures(const std::string& modelPath, const std::string& name, const Options& options,
                                   std::vector<std::string>& table, std::vector<int>& surfaceTexture) {
    if (!ImportFiles::makeFolders(data + "/texturer") || !ImportFiles::makeFolders(data + "/texturerbin")) {
        error = "cannot create " + data + "/texturer";
        return false;
    }
    // Only surfaces some triangle uses get a texture; unused ones keep -1 in surfaceTexture and
    // have no entry in table.
    std::vector<char> used(mesh.surfaces.size(), 0);
    for (const ImportedMesh::Triangle& t : mesh.triangles)
        used[static_cast<size_t>(t.surface)] = 1;
    std::set<std::string> files;
    surfaceTexture.assign(mesh.surfaces.size(), -1);
    for (size_t s = 0; s < mesh.surfaces.size(); s++) {
        if (!used[s])
            continue;
        const ImportedMesh::Surface& surface = mesh.surfaces[s];
        std::string file = name + "_" + safeName(surface.name);
        // Names are kept unique within this model: surfaces "a b" and "a_b" both give NAME_a_b, so
        // the second becomes NAME_a_b_2, then _3 and so on.
        for (int n = 2; files.count(file) != 0; n++)
            file = name + "_" + safeName(surface.name) + "_" + std::to_string(n);
        files.insert(file);

        std::vector<unsigned char> rgba;
        int width = 0, height = 0;
        PictureReader picture;
        // The && chain stops early: fitPicture runs only on a picture that loaded, and any failure
        // falls back to the colour ramp, which then sets the triangles' coordinates instead.
        const bool hasPicture = (!surface.picture.empty() || !surface.embeddedPicture.empty()) &&
                                loadPicture(modelPath, surface, picture) &&
                                fitPicture(static_cast<int>(s), picture, surface.name);
        if (hasPicture) {
            rgba.swap(picture.rgba);
            width = picture.width;
            height = picture.height;
        } else {
            shadeRamp(static_cast<int>(s), options.flat, rgba, width, height);
        }
        if (!writeTexture(file, width, height, rgba))
            return false;
        // surfaceTexture maps a surface to its index in table, whose paths are the data/ relative
        // ones the player reads.
        surfaceTexture[s] = static_cast<int>(table.size());
        table.push_back("data/texturer/" + file + ".rgb");
    }
    textureCount = static_cast<int>(table.size());
    return true;
}

bool ModelConverter::loadPicture(const std::string& modelPath, const ImportedMesh::Surface& surface,
                                 PictureReader& picture) {
    // An embedded picture takes priority over the named file; the file is not looked up when
    // embedded bytes are present, even if those bytes cannot be read.
    if (!surface.embeddedPicture.empty()) {
        if (picture.readBytes(surface.embeddedPicture.data(), surface.embeddedPicture.size()))
            return true;
        warn("surface " + surface.name + ": embedded picture: " + picture.error + "; its colour is used");
        // missingPictures is not cleared by convert or convertMesh, so it gathers across every
        // model this converter handles.
        missingPictures.push_back(surface.picture + " (embedded, unreadable)");
        return false;
    }
    bool asWritten = false;
    const std::string found =
        ImportFiles::findPicture(surface.picture, fs::path(modelPath).parent_path().string(), &asWritten);
    if (!found.empty() && !asWritten && !quiet)
        std::printf("  surface %s: picture %s is not where it is named; used %s\n", surface.name.c_str(),
                    surface.picture.c_str(), found.c_str());
    if (found.empty()) {
        warn("surface " + surface.name + ": picture " + surface.picture + " not found; its colour is used");
        missingPictures.push_back(surface.picture);
        return false;
    }
    if (!picture.readFile(found)) {
        warn("surface " + surface.name + ": " + found + ": " + picture.error + "; its colour is used");
        missingPictures.push_back(surface.picture + " (unreadable)");
        return false;
    }
    return true;
}

// The renderer does not repeat textures: coordinates beyond 0 ... 1 read the
// picture's repeats, so those repeats are baked into a larger picture and the
// coordinates scaled onto it. Coordinates within one repeat other than the
// first are moved onto the first, which shows the same texels. When the
// repeats would need more than kMostTexelsPerSide texels a side, the picture is
// shrunk until the stretch the coordinates use fits, ended at the last texel
// they reach rather than at a whole repeat (a globe whose seam runs a little
// past 1 keeps almost all of its picture).
bool ModelConverter::fitPicture(int surface, PictureReader& picture, const std::string& name) {
    // With slack, a top of 1.00001 gives ceil(0.99991) = 1, one repeat, and a bottom of -0.00001
    // gives floor(0.00009) = 0.
    const float slack = 1e-4f; // 1.00001 is still the first repeat
    float low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
    for (const ImportedMesh::Triangle& t : mesh.triangles) {
        if (t.surface != surface)
            continue;
        for (int k = 0; k < 3; k++) {
            low[0] = std::min(low[0], t.u[k]);
            high[0] = std::max(high[0], t.u[k]);
            low[1] = std::min(low[1], t.v[k]);
            high[1] = std::max(high[1], t.v[k]);
        }
    }
    // A surface with no triangles leaves the bounds infinite and its picture untouched.
    if (!std::isfinite(low[0]) || !std::isfinite(high[0]) || !std::isfinite(low[1]) || !std::isfinite(high[1]))
        return true;
    // per axis: texels of one repeat, and of the baked picture; a coordinate c
    // becomes (c - first) / (baked / perRepeat), the repeats it spans
    const int size[2] = {picture.width, picture.height};
    double first[2], span[2];
    int perRepeat[2], baked[2];
    bool shrunk = false;
    for (int axis = 0; axis < 2; axis++) {
        // For u from -0.5 to 1.5, first = -1 and last = 2, so three repeats; with a 256-texel
        // picture the baked width is 768 and u becomes (u + 1) / 3, taking -0.5 to 0.167 and 1.5
        // to 0.833.
        first[axis] = std::floor(double(low[axis]) + slack);
        const double last = std::ceil(double(high[axis]) - slack);
        const double repeats = std::max(1.0, last - first[axis]);
        perRepeat[axis] = size[axis];
        baked[axis] = static_cast<int>(repeats) * size[axis];
        span[axis] = repeats;
        // A single repeat is never shrunk, even past kMostTexelsPerSide texels.
        if (repeats == 1.0 || repeats * size[axis] <= kMostTexelsPerSide)
            continue; // one picture of any size, or repeats that fit
        shrunk = true;
        const double used = double(high[axis]) - first[axis];
        if (used > kMostTexelsPerSide) {
            // not even one texel a repeat: the picture's mean colour
            perRepeat[axis] = baked[axis] = 1;
            span[axis] = 0.0;
            continue;
        }
        // For a 1024-texel picture with u from 0 to 10.2: used is 10.2, perRepeat is min(1024,
        // 2048 / 10.2) = 200, baked is ceil(2040) = 2040, and span is 10.2, so u = 10.2 maps to
        // 1.0 at the last baked texel.
        perRepeat[axis] = static_cast<int>(std::min(double(size[axis]), kMostTexelsPerSide / used));
        baked[axis] = static_cast<int>(std::min(double(kMostTexelsPerSide), std::ceil(used * perRepeat[axis])));
        span[axis] = double(baked[axis]) / perRepeat[axis];
    }
    if (shrunk) {
        char what[200];
        std::snprintf(what, sizeof what,
                      "its picture repeats %.4g x %.4g times, more than %d texels a side hold; shrunk from %d x %d "
                      "to %d x %d texels a repeat",
                      double(high[0]) - first[0], double(high[1]) - first[1], kMostTexelsPerSide, picture.width,
                      picture.height, perRepeat[0], perRepeat[1]);
        warn("surface " + name + ": " + what);
        // Shrinks to one repeat's texel count; the tiling below then repeats the shrunk picture to
        // the baked size.
        shrinkPicture(picture, perRepeat[0], perRepeat[1]);
    }
    for (ImportedMesh::Triangle& t : mesh.triangles)
        if (t.surface == surface)
            for (int k = 0; k < 3; k++) {
                t.u[k] = span[0] > 0.0 ? static_cast<float>((t.u[k] - first[0]) / span[0]) : 0.5f;
                t.v[k] = span[1] > 0.0 ? static_cast<float>((t.v[k] - first[1]) / span[1]) : 0.5f;
            }
    // One repeat that needed no shrinking keeps the picture as read; only the coordinates were
    // moved.
    if (baked[0] == picture.width && baked[1] == picture.height)
        return true;
    const int width = baked[0], height = baked[1];
    std::vector<unsigned char> tiled(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // Both indices wrap with % on the possibly shrunk size, so a baked size that is not a
            // whole multiple ends partway into its last repeat.
            const size_t from = (static_cast<size_t>(y % picture.height) * static_cast<size_t>(picture.width) +
                                 static_cast<size_t>(x % picture.width)) *
                                4;
            std::copy(&picture.rgba[from], &picture.rgba[from] + 4,
                      &tiled[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4]);
        }
    picture.rgba.swap(tiled);
    picture.width = width;
    picture.height = height;
    return true;
}

// A plain surface: a ramp of kRampShades shades of its colour, one texel
// column each, and every face's corners on the column of its shade.
void ModelConverter::shadeRamp(int surface, bool flat, std::vector<unsigned char>& rgba, int& width, int& height) {
    const ImportedMesh::Surface& s = mesh.surfaces[static_cast<size_t>(surface)];
    // Flat gives 4 columns all at full shade; otherwise column x is shaded 0.3 + 0.7 * x / 15,
    // from 0.3 of the colour at column 0 to the full colour at column 15.
    width = flat ? 4 : kRampShades;
    height = 4;
    // Filling with 255 leaves every texel's alpha opaque; the loop below sets only red, green and
    // blue, and the 4 rows of each column are equal.
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
    for (int x = 0; x < width; x++) {
        const float shade = flat ? 1.0f : kAmbient + (1.0f - kAmbient) * float(x) / float(kRampShades - 1);
        for (int y = 0; y < height; y++) {
            unsigned char* texel =
                &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            texel[0] = byte(s.red * shade);
            texel[1] = byte(s.green * shade);
            texel[2] = byte(s.blue * shade);
        }
    }
    // kLight is not unit length, so its length divides the dot product below, which makes facing
    // the cosine of the angle between the normal and the light.
    const float length = std::sqrt(kLight[0] * kLight[0] + kLight[1] * kLight[1] + kLight[2] * kLight[2]);
    for (ImportedMesh::Triangle& t : mesh.triangles) {
        if (t.surface != surface)
            continue;
        int column = 0;
        if (!flat) {
            // the front of a face is the side its corners turn clockwise on
            const size_t a = static_cast<size_t>(t.corner[0]), b = static_cast<size_t>(t.corner[1]),
                         c = static_cast<size_t>(t.corner[2]);
            const double e1[3] = {double(mesh.x[b]) - mesh.x[a], double(mesh.y[b]) - mesh.y[a],
                                  double(mesh.z[b]) - mesh.z[a]};
            const double e2[3] = {double(mesh.x[c]) - mesh.x[a], double(mesh.y[c]) - mesh.y[a],
                                  double(mesh.z[c]) - mesh.z[a]};
            const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                 e1[0] * e2[1] - e1[1] * e2[0]};
            const double size = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // A degenerate triangle, whose cross product is zero, gets facing 0 and so the darkest
            // shade.
            const double facing =
                size > 0.0 ? (n[0] * kLight[0] + n[1] * kLight[1] + n[2] * kLight[2]) / (size * length) : 0.0;
            // Faces turned away clamp to column 0, kAmbient of the colour; facing 0.5 gives
            // lround(7.5) = 8, a shade of 0.3 + 0.7 * 8 / 15, about 0.67.
            column = static_cast<int>(std::lround(std::max(0.0, facing) * (kRampShades - 1)));
        }
        for (int k = 0; k < 3; k++) {
            // All three corners sit at the centre of one texel column, so the face shows a single
            // shade; column 8 of 16 gives u = 8.5 / 16 = 0.53125.
            t.u[k] = (float(column) + 0.5f) / float(width);
            t.v[k] = 0.5f;
        }
    }
}

bool ModelConverter::writeTexture(const std::string& file, int width, int height,
                                  const std::vector<unsigned char>& rgba) {
    const std::string path = data + "/texturer/" + file + ".rgb";
    // file is also passed as the name stored in the SGI picture.
    if (!SgiWriter::write(path, width, height, rgba, file)) {
        error = "cannot write " + path;
        return false;
    }
    // the player would show its cached copy of an earlier picture of this name
    ImportFiles::removeFile(data + "/texturerbin/" + file + ".bin");
    // Both caches are removed only after the new picture was written, so a failed write leaves the
    // old cache in place.
    ImportFiles::removeFile(data + "/texturercompressed/" + file + ".comp");
    return true;
}

// ------------------------------------------------------------------ report

void ModelConverter::report(const std::string& name) const {
    if (quiet)
        return;
    // Starts at zero so the printed bounds are defined even if mesh.bounds leaves them unset.
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    mesh.bounds(low, high);
    for (int k = 0; k < 3; k++) {
        low[k] += 0.0f; // -0 prints as 0
        high[k] += 0.0f;
    }
    std::printf("%s: %d vertices, %d triangles, %d textures, bounds x %g..%g y %g..%g z %g..%g\n", name.c_str(),
                mesh.vertexCount(), mesh.triangleCount(), textureCount, low[0], high[0], low[1], high[1], low[2],
                high[2]);
    if (mesh.subdivided.patches > 0)
        std::printf("  subdivided: %lld patches into %lld triangles (level %d)\n", mesh.subdivided.patches,
                    mesh.subdivided.triangles, mesh.subdivided.level);
    const ImportedMesh::Dropped& d = mesh.dropped;
    if (mesh.droppedTotal() > 0) {
        std::string text;
        // Joins only nonzero counts, comma-separated, so "3 points, 1 lines" omits any kind with
        // none dropped.
        auto item = [&](long long count, const char* what) {
            if (count > 0)
                text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + what;
        };
        item(d.points, "points");
        item(d.lines, "lines");
        item(d.empty, "polygons with fewer than three corners");
        item(d.degenerate, "degenerate triangles");
        item(d.otherKinds, "curves and other non-face polygons");
        item(d.badIndices, "polygons naming missing points");
        std::printf("  dropped: %s\n", text.c_str());
    }
    // Reader warnings come after the counts, so they read as details of this model's summary.
    for (const std::string& text : readerWarnings)
        warn(text);
    // size is the diagonal of the bounding box, compared with the distance past which the player
    // draws nothing.
    const double size =
        std::sqrt(double(high[0] - low[0]) * (high[0] - low[0]) + double(high[1] - low[1]) * (high[1] - low[1]) +
                  double(high[2] - low[2]) * (high[2] - low[2]));
    if (sizeWarning && size >= kDrawingDistance) {
        char factor[32];
        // The suggested factor scales the diagonal to about 10 units: a model 200 units across
        // gets "--scale 0.05".
        std::snprintf(factor, sizeof factor, "%.3g", 10.0 / size);
        warn(name + " is " + std::to_string(static_cast<int>(size)) + " units across; the player draws nothing " +
             "40 units or more in front of the camera: try --scale " + factor);
    }
}
