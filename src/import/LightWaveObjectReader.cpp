// LightWave objects (LWOB and LWO2) read into an ImportedMesh.
#include "import/LightWaveObjectReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

#include "import/ImportedMesh.h"
#include "import/PatchSubdivider.h"
#include "import/PolygonTriangulator.h"
#include "import/TextureProjection.h"

namespace {

// Big-endian reads over one chunk. A read past the end gives 0 and clears ok;
// nothing is ever read outside [start, end).
struct Cursor {
    // The cursor does not own the bytes. Cursors made by take read the same buffer.
    const unsigned char* bytes = nullptr;
    size_t at = 0;
    size_t end = 0;
    bool ok = true;

    Cursor(const unsigned char* data, size_t from, size_t to) : bytes(data), at(from), end(to) {}
    size_t left() const { return end - at; }
    // Failure is sticky: once ok is false, has keeps returning false, so every later read gives 0
    // even if bytes remain.
    bool has(size_t n) {
        if (left() < n)
            ok = false;
        return ok;
    }
    uint32_t u1() { return has(1) ? bytes[at++] : 0; }
    uint32_t u2() {
        if (!has(2))
            return 0;
        // Big-endian: the bytes 0x01 0x02 give 258.
        const uint32_t value = uint32_t(bytes[at]) << 8 | bytes[at + 1];
        at += 2;
        return value;
    }
    uint32_t u4() {
        if (!has(4))
            return 0;
        const uint32_t value =
            uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        at += 4;
        return value;
    }
    // The four bytes are copied bit for bit into a float. NaN and infinity become 0 so they never
    // reach the mesh.
    float f4() {
        const uint32_t word = u4();
        float value;
        std::memcpy(&value, &word, sizeof value);
        return std::isfinite(value) ? value : 0.0f;
    }
    // A short read gives an empty string, which matches no chunk id.
    std::string id4() {
        if (!has(4))
            return std::string();
        std::string text(reinterpret_cast<const char*>(bytes + at), 4);
        at += 4;
        return text;
    }
    // A NUL-terminated text padded to an even length.
    std::string s0() {
        // The scan stops at the NUL or at the chunk end. Used counts the NUL and rounds up to
        // even: "AB" takes 4 bytes and "ABC" takes 4. Text that is cut off moves the cursor to the
        // end without clearing ok.
        size_t length = 0;
        while (at + length < end && bytes[at + length] != 0)
            length++;
        std::string text(reinterpret_cast<const char*>(bytes + at), length);
        size_t used = length + 1;
        if (used % 2 != 0)
            used++;
        at = used <= left() ? at + used : end;
        return text;
    }
    // LWO2 index: two bytes, or four (top byte 0xFF) for indices from 0xFF00 up.
    uint32_t vx() {
        if (has(1) && bytes[at] == 0xFF)
            return u4() & 0x00FFFFFFu;
        return u2();
    }
    // Skipping past the end stops at the end and leaves ok as it was.
    void skip(size_t n) { at = n <= left() ? at + n : end; }
    // The next n bytes (padded to even) as a cursor of their own; the rest of a
    // chunk that claims more than it holds.
    Cursor take(size_t n) {
        const size_t length = n <= left() ? n : left();
        if (length < n)
            ok = false;
        Cursor inner(bytes, at, at + length);
        skip(length + (length % 2));
        return inner;
    }
};

struct SurfaceInfo {
    // Surfaces that the file never describes stay grey.
    float colour[3] = {0.8f, 0.8f, 0.8f};
    TextureProjection projection; // kind NONE: no picture
    int clip = -1;                // LWO2 CLIP index
    std::string picture;          // LWOB picture file
    std::string uvMap;            // LWO2 UV map name
};

// One polygon as read. Corner indices already include the offset of the layer's first point.
struct Polygon {
    std::vector<uint32_t> corners; // global point indices
    int tag = -1;                  // surface name index (TAGS, or LWOB SRFS); -2 a kind not drawn
    int layer = 0;                 // position of its layer in file order
    bool patch = false;            // a subdivision patch's cage polygon
};

struct LayerInfo {
    int number = 0; // as the file numbers it
    size_t firstPoint = 0;
    size_t firstPolygon = 0;
};

// u and v are filled only where has is set. perPolygon holds VMAD values that override a point's
// value for one polygon: polygon 3, point 7 is stored under 3 << 32 | 7.
struct UvMap {
    std::vector<float> u, v; // per global point
    std::vector<char> has;
    std::unordered_map<uint64_t, std::pair<float, float>> perPolygon; // (polygon << 32 | point)
};

// Everything the file holds that the mesh is built from.
struct ObjectFile {
    // Points of all layers in one list, so that one index names a point anywhere in the file.
    std::vector<float> px, py, pz;
    std::vector<Polygon> polygons;
    std::vector<LayerInfo> layers;
    std::vector<std::string> tags;
    std::map<std::string, SurfaceInfo> surfaces;
    std::map<uint32_t, std::string> clips;
    std::map<std::string, UvMap> uvMaps;
    std::string firstUvMap;
    // Set for LWOB and also for LWLO, which is read with the LWOB chunk layouts.
    bool lwob = false;
    // Polygons of kinds that are not drawn, added to mesh.dropped.otherKinds.
    long long otherKinds = 0;
};

// ------------------------------------------------------------------ LWO2

void readPoints(Cursor chunk, ObjectFile& file) {
    // Only whole 12-byte points are read: 30 bytes give 2 points, and the rest is ignored.
    const size_t count = chunk.left() / 12;
    file.px.reserve(file.px.size() + count);
    for (size_t i = 0; i < count; i++) {
        file.px.push_back(chunk.f4());
        file.py.push_back(chunk.f4());
        file.pz.push_back(chunk.f4());
    }
}

void readPolygons2(Cursor chunk, ObjectFile& file) {
    const std::string kind = chunk.id4();
    // The polygons belong to the layer that the last LAYR opened, or to the implicit layer 0.
    const int layer = static_cast<int>(file.layers.size()) - 1;
    const size_t base = file.layers.back().firstPoint;
    while (chunk.ok && chunk.left() >= 2) {
        // 0x8004 gives 4 corners.
        const uint32_t count = chunk.u2() & 0x03FFu; // the top six bits are flags
        Polygon polygon;
        polygon.layer = layer;
        polygon.corners.reserve(count);
        for (uint32_t i = 0; i < count && chunk.ok; i++)
            polygon.corners.push_back(static_cast<uint32_t>(base + chunk.vx()));
        // A polygon cut off by the chunk end is dropped, along with everything after it.
        if (!chunk.ok)
            break;
        polygon.patch = kind == "PTCH" || kind == "SUBD";
        if (kind != "FACE" && !polygon.patch) {
            file.otherKinds++;
            // keep the numbering of PTAG and VMAD records, which count every polygon of the chunk
            polygon.corners.clear();
            polygon.tag = -2;
        }
        file.polygons.push_back(std::move(polygon));
    }
}

// Only surface tags are used; other PTAG kinds are ignored.
void readPolygonTags(Cursor chunk, ObjectFile& file) {
    if (chunk.id4() != "SURF")
        return;
    const size_t base = file.layers.back().firstPolygon;
    // Four bytes is the smallest record: a two-byte index and a two-byte tag.
    while (chunk.ok && chunk.left() >= 4) {
        const size_t polygon = base + chunk.vx();
        const uint32_t tag = chunk.u2();
        // Indices past the polygons read so far are ignored, and polygons that are not drawn keep
        // tag -2.
        if (chunk.ok && polygon < file.polygons.size() && file.polygons[polygon].tag != -2)
            file.polygons[polygon].tag = static_cast<int>(tag);
    }
}

// A name's position in tags is its tag number. TAGS and SRFS both append, so a second chunk
// numbers on from the first.
void readTags(Cursor chunk, ObjectFile& file) {
    while (chunk.ok && chunk.left() > 0)
        file.tags.push_back(chunk.s0());
}

UvMap& uvMapNamed(ObjectFile& file, const std::string& name) {
    // The first UV map seen becomes the fallback for surfaces whose named map is missing.
    // operator[] creates the map on first use.
    if (file.firstUvMap.empty() && file.uvMaps.count(name) == 0)
        file.firstUvMap = name;
    return file.uvMaps[name];
}

void readVertexMap(Cursor chunk, ObjectFile& file, bool perPolygon) {
    const std::string type = chunk.id4();
    const uint32_t dimension = chunk.u2();
    const std::string name = chunk.s0();
    // Only two-dimensional TXUV maps are kept.
    if (type != "TXUV" || dimension != 2 || !chunk.ok)
        return;
    UvMap& map = uvMapNamed(file, name);
    const size_t pointBase = file.layers.back().firstPoint;
    const size_t polygonBase = file.layers.back().firstPolygon;
    const size_t points = file.px.size();
    // The arrays grow to cover every point read so far. A later PNTS chunk adds points that a
    // later VMAP must grow the map for again.
    if (map.has.size() < points) {
        map.u.resize(points, 0.0f);
        map.v.resize(points, 0.0f);
        map.has.resize(points, 0);
    }
    while (chunk.ok && chunk.left() > 0) {
        const size_t point = pointBase + chunk.vx();
        // VMAD records also carry the polygon, offset by the layer's first polygon.
        const size_t polygon = perPolygon ? polygonBase + chunk.vx() : 0;
        const float u = chunk.f4();
        const float v = chunk.f4();
        // A failed read also ends the loop, since the while tests ok.
        if (!chunk.ok || point >= points)
            continue; // an index past the points changes nothing
        if (perPolygon) {
            map.perPolygon[uint64_t(polygon) << 32 | point] = {u, v};
        } else {
            map.u[point] = u;
            map.v[point] = v;
            map.has[point] = 1;
        }
    }
}

// Only STIL subchunks are kept, as the image file name for the clip's index. A later clip with the
// same index replaces it.
void readClip(Cursor chunk, ObjectFile& file) {
    const uint32_t index = chunk.u4();
    // Six bytes hold a subchunk header: a four-byte id and a two-byte length.
    while (chunk.ok && chunk.left() >= 6) {
        const std::string id = chunk.id4();
        Cursor sub = chunk.take(chunk.u2());
        if (id == "STIL")
            file.clips[index] = sub.s0();
    }
}

// TMAP: centre and size of the projection.
void readTextureMap(Cursor tmap, SurfaceInfo& surface) {
    while (tmap.ok && tmap.left() >= 6) {
        const std::string id = tmap.id4();
        Cursor sub = tmap.take(tmap.u2());
        // Subchunks other than CNTR and SIZE are skipped whole by take.
        float* target = id == "CNTR" ? surface.projection.center : id == "SIZE" ? surface.projection.size : nullptr;
        if (target == nullptr)
            continue;
        for (int k = 0; k < 3; k++)
            target[k] = sub.f4();
    }
}

// One texture layer of a surface; only an enabled image map of the colour channel counts.
void readBlock(Cursor block, SurfaceInfo& surface) {
    // The block begins with a header subchunk. Its id says what kind of layer this is, and its
    // contents hold the channel and the enable flag.
    if (block.left() < 6)
        return;
    const std::string headerId = block.id4();
    Cursor header = block.take(block.u2());
    if (headerId != "IMAP")
        return;
    // The ordinal string comes first in the header and is read only to get past it.
    header.s0(); // ordinal
    bool colour = false, enabled = true;
    while (header.ok && header.left() >= 6) {
        const std::string id = header.id4();
        Cursor sub = header.take(header.u2());
        if (id == "CHAN")
            colour = sub.id4() == "COLR";
        else if (id == "ENAB")
            enabled = sub.u2() != 0;
    }
    if (!colour || !enabled || surface.projection.kind != TextureProjection::NONE)
        return; // the first colour layer wins
    // The settings go to a copy that starts as a planar map, and the copy replaces the surface
    // only after the whole block is read.
    SurfaceInfo texture = surface;
    texture.projection.kind = TextureProjection::PLANAR;
    while (block.ok && block.left() >= 6) {
        const std::string id = block.id4();
        Cursor sub = block.take(block.u2());
        if (id == "TMAP")
            readTextureMap(sub, texture);
        else if (id == "PROJ")
            texture.projection.kind = static_cast<int>(sub.u2());
        else if (id == "AXIS")
            texture.projection.axis = static_cast<int>(std::min(2u, sub.u2()));
        else if (id == "IMAG")
            texture.clip = static_cast<int>(sub.vx());
        else if (id == "VMAP")
            texture.uvMap = sub.s0();
        else if (id == "WRPW")
            texture.projection.widthWraps = sub.f4();
        else if (id == "WRPH")
            texture.projection.heightWraps = sub.f4();
    }
    surface = texture;
}

void readSurface2(Cursor chunk, ObjectFile& file) {
    // The name comes first, then the parent surface's name, which is ignored.
    const std::string name = chunk.s0();
    chunk.s0(); // the surface it derives from
    // operator[] creates the surface or reuses it, so a second SURF with the same name adds to the
    // first.
    SurfaceInfo& surface = file.surfaces[name];
    while (chunk.ok && chunk.left() >= 6) {
        const std::string id = chunk.id4();
        Cursor sub = chunk.take(chunk.u2());
        if (id == "COLR") {
            for (int k = 0; k < 3; k++)
                surface.colour[k] = sub.f4();
        } else if (id == "BLOK") {
            readBlock(sub, surface);
        }
    }
}

// ------------------------------------------------------------------ LWOB

void readPolygons1(Cursor chunk, ObjectFile& file) {
    while (chunk.ok && chunk.left() >= 2) {
        // LWOB corners are plain two-byte indices, with no layer offset added.
        const uint32_t count = chunk.u2();
        Polygon polygon;
        polygon.corners.reserve(count);
        for (uint32_t i = 0; i < count && chunk.ok; i++)
            polygon.corners.push_back(chunk.u2());
        // The surface number is a signed 16-bit value, and a negative one announces detail
        // polygons.
        int surface = static_cast<int16_t>(chunk.u2());
        if (!chunk.ok)
            break;
        if (surface < 0) {
            // detail polygons follow; they are read as polygons of their own
            chunk.u2();
            surface = -surface;
        }
        polygon.tag = surface - 1; // SRFS names are counted from 1
        file.polygons.push_back(std::move(polygon));
    }
}

// Settings that follow a CTEX describe the colour texture and go to a copy. The copy replaces the
// surface once it has both a picture and a projection.
void readSurface1(Cursor chunk, ObjectFile& file) {
    const std::string name = chunk.s0();
    SurfaceInfo& surface = file.surfaces[name];
    bool colourTexture = false; // the settings that follow belong to CTEX
    SurfaceInfo texture = surface;
    while (chunk.ok && chunk.left() >= 6) {
        const std::string id = chunk.id4();
        Cursor sub = chunk.take(chunk.u2());
        if (id == "COLR") {
            for (int k = 0; k < 3; k++)
                surface.colour[k] = float(sub.u1()) / 255.0f;
            // The copy follows the colour, so a texture committed later does not undo it.
            texture.colour[0] = surface.colour[0];
            texture.colour[1] = surface.colour[1];
            texture.colour[2] = surface.colour[2];
        } else if (id.size() == 4 && id.compare(1, 3, "TEX") == 0) {
            colourTexture = id == "CTEX" && surface.projection.kind == TextureProjection::NONE;
            if (!colourTexture)
                continue;
            const std::string kind = sub.s0();
            texture.projection.kind = kind == "Planar Image Map"             ? TextureProjection::PLANAR
                                      : kind == "Cylindrical Image Map"      ? TextureProjection::CYLINDRICAL
                                      : kind == "Spherical Image Map"        ? TextureProjection::SPHERICAL
                                      : kind == "Cubic Image Map"            ? TextureProjection::CUBIC
                                      : kind == "Front Projection Image Map" ? TextureProjection::FRONT
                                                                             : TextureProjection::NONE;
        } else if (!colourTexture) {
            continue;
        } else if (id == "TIMG") {
            texture.picture = sub.s0();
            // "(none)" means no picture.
            if (texture.picture == "(none)")
                texture.picture.clear();
        } else if (id == "TFLG") {
            const uint32_t flags = sub.u2();
            // Bit 0 picks x (0), otherwise bit 1 picks y (1), otherwise z (2): flags 2 give 1.
            texture.projection.axis = (flags & 1u) ? 0 : (flags & 2u) ? 1 : 2;
        } else if (id == "TSIZ" || id == "TCTR") {
            float* target = id == "TSIZ" ? texture.projection.size : texture.projection.center;
            for (int k = 0; k < 3; k++)
                target[k] = sub.f4();
        } else if (id == "TWRP") {
            // wrap modes; the repeats themselves come from the coordinates
        }
        // This runs after every subchunk, so settings that come after the first commit are copied
        // in again.
        if (colourTexture && !texture.picture.empty() && texture.projection.kind != TextureProjection::NONE)
            surface = texture;
    }
}

// ------------------------------------------------------------------ projections

// A triangle that crosses the seam of a wrapped projection gets u values a
// whole turn apart; lifting the small ones by one keeps it on the picture's
// repeat instead of stretching it backwards over the whole picture.
void closeSeam(ImportedMesh::Triangle& t, float turn) {
    float low = t.u[0], high = t.u[0];
    for (int k = 1; k < 3; k++) {
        low = std::min(low, t.u[k]);
        high = std::max(high, t.u[k]);
    }
    if (high - low <= turn * 0.5f)
        return;
    for (int k = 0; k < 3; k++)
        if (t.u[k] < low + turn * 0.5f)
            t.u[k] += turn;
}

// Sums Newell's normal over the polygon's edges, then lets TextureProjection pick the main axis
// from it, for cubic maps.
int mainAxis(const ObjectFile& file, const std::vector<uint32_t>& corners) {
    double n[3] = {0.0, 0.0, 0.0};
    for (size_t i = 0; i < corners.size(); i++) {
        const uint32_t a = corners[i], b = corners[(i + 1) % corners.size()];
        n[0] += (double(file.py[a]) - file.py[b]) * (double(file.pz[a]) + file.pz[b]);
        n[1] += (double(file.pz[a]) - file.pz[b]) * (double(file.px[a]) + file.px[b]);
        n[2] += (double(file.px[a]) - file.px[b]) * (double(file.py[a]) + file.py[b]);
    }
    return TextureProjection::mainAxis(n[0], n[1], n[2]);
}

// ------------------------------------------------------------------ building the mesh

class MeshBuilder {
public:
    // remap starts at -1 for every point, meaning no mesh vertex yet.
    MeshBuilder(const ObjectFile& file, ImportedMesh& mesh, std::vector<std::string>& warnings)
        : file(file), mesh(mesh), warnings(warnings), remap(file.px.size(), -1) {}

    // Adds one polygon's triangles to the mesh. Patches are only gathered here and are built by
    // finishPatches.
    void add(size_t polygonIndex) {
        const Polygon& polygon = file.polygons[polygonIndex];
        if (polygon.tag == -2)
            return; // counted when read
        const size_t count = polygon.corners.size();
        if (count < 3) {
            (count == 0 ? mesh.dropped.empty : count == 1 ? mesh.dropped.points : mesh.dropped.lines)++;
            return;
        }
        // Any corner past the points read drops the whole polygon.
        for (uint32_t corner : polygon.corners)
            if (corner >= file.px.size()) {
                mesh.dropped.badIndices++;
                return;
            }
        // The surface is resolved before the patch test, so patches also create their mesh
        // surfaces.
        const int surface = surfaceOf(polygon.tag);
        const SurfaceInfo& info = surfaceInfo[static_cast<size_t>(surface)];
        if (polygon.patch) {
            addPatch(polygonIndex, surface);
            return;
        }
        // Cubic maps choose the axis per polygon, from its normal; other maps use the surface's
        // axis.
        const int axis = info.projection.kind == TextureProjection::CUBIC ? mainAxis(file, polygon.corners)
                                                                          : info.projection.axis;

        xs.clear();
        ys.clear();
        zs.clear();
        for (uint32_t corner : polygon.corners) {
            xs.push_back(file.px[corner]);
            ys.push_back(file.py[corner]);
            zs.push_back(file.pz[corner]);
        }
        pieces.clear();
        triangulator.triangulate(xs, ys, zs, pieces);
        // pieces holds corner positions in threes, one three per triangle.
        for (size_t t = 0; t + 2 < pieces.size(); t += 3) {
            ImportedMesh::Triangle triangle;
            triangle.surface = surface;
            for (int k = 0; k < 3; k++) {
                const uint32_t point = polygon.corners[static_cast<size_t>(pieces[t + static_cast<size_t>(k)])];
                // Vertices are shared by point; UVs live on the triangle, so one point can take
                // different UVs in different polygons.
                triangle.corner[k] = vertexOf(point);
                cornerUv(info, axis, polygonIndex, point, triangle.u[k], triangle.v[k]);
            }
            if (info.projection.wraps())
                closeSeam(triangle, info.projection.widthWraps);
            mesh.addTriangle(triangle);
        }
    }

    // Subdivides the patches gathered by add into triangles of the mesh.
    void finishPatches(int levels) {
        if (patches.faceCount() == 0)
            return;
        // The level is held to 0..5. It is then lowered while the quads would pass the limit, but
        // never below 1.
        const int wanted = std::max(0, std::min(levels, kMostPatchLevels));
        int level = wanted;
        while (level > 1 && PatchSubdivider::quadsAt(patches.cornerCount(), level) > kMostPatchQuads)
            level--;
        if (level < wanted)
            warnings.push_back("subdivision patches subdivided " + std::to_string(level) + " times instead of " +
                               std::to_string(wanted) + ", which would make more than " +
                               std::to_string(2 * kMostPatchQuads) + " triangles");
        patches.subdivide(level);
        mesh.subdivided.level = level;
        // Subdivided points come after the vertices already in the mesh, so face corners are
        // offset by base.
        const int base = mesh.vertexCount();
        for (int p = 0; p < patches.pointCount(); p++) {
            float px, py, pz;
            patches.point(p, px, py, pz);
            mesh.addVertex(px, py, pz);
        }
        for (int f = 0; f < patches.faceCount(); f++)
            addPatchFace(f, base);
    }

private:
    // Over this many quads (two triangles each) the patches get fewer levels:
    // each level makes four times as many.
    static constexpr int kMostPatchQuads = 4 * 1024 * 1024;
    static constexpr int kMostPatchLevels = 5;

    // The patch's corners join the cage, with the texture coordinates of its
    // surface's UV map; projected pictures are laid onto the smooth surface later.
    void addPatch(size_t polygonIndex, int surface) {
        const Polygon& polygon = file.polygons[polygonIndex];
        const SurfaceInfo& info = surfaceInfo[static_cast<size_t>(surface)];
        mesh.subdivided.patches++;
        cageCorners.clear();
        cageU.clear();
        cageV.clear();
        for (uint32_t point : polygon.corners) {
            // patchPoint is sized only once the first patch is seen.
            if (patchPoint.empty())
                patchPoint.assign(file.px.size(), -1);
            int& index = patchPoint[point];
            if (index < 0)
                index = patches.addPoint(file.px[point], file.py[point], file.pz[point]);
            cageCorners.push_back(index);
            float u = 0.0f, v = 0.0f;
            // Only UV maps give the cage corners coordinates; projections are applied per face in
            // addPatchFace, on the subdivided positions.
            if (info.projection.kind == TextureProjection::UV)
                cornerUv(info, info.projection.axis, polygonIndex, point, u, v);
            cageU.push_back(u);
            cageV.push_back(v);
        }
        // A face the subdivider refuses is counted as degenerate.
        if (!patches.addFace(cageCorners.data(), cageU.data(), cageV.data(), static_cast<int>(cageCorners.size()),
                             surface))
            mesh.dropped.degenerate++;
    }

    // One face of the subdivided patches: a quad after any level, the cage
    // polygon at level 0.
    void addPatchFace(int face, int base) {
        const int size = patches.faceSize(face);
        const int surface = patches.tag(face);
        const SurfaceInfo& info = surfaceInfo[static_cast<size_t>(surface)];
        xs.clear();
        ys.clear();
        zs.clear();
        for (int k = 0; k < size; k++) {
            float px, py, pz;
            patches.point(patches.corner(face, k), px, py, pz);
            xs.push_back(px);
            ys.push_back(py);
            zs.push_back(pz);
        }
        pieces.clear();
        // Quads are split along the diagonal from corner 0 to corner 2; other faces are
        // triangulated.
        if (size == 4)
            pieces = {0, 1, 2, 0, 2, 3};
        else
            triangulator.triangulate(xs, ys, zs, pieces);
        const bool projected =
            info.projection.kind != TextureProjection::NONE && info.projection.kind != TextureProjection::UV;
        int axis = info.projection.axis;
        // Cubic maps take the axis from this face's own normal, computed as in mainAxis.
        if (info.projection.kind == TextureProjection::CUBIC) {
            double n[3] = {0.0, 0.0, 0.0};
            for (int i = 0; i < size; i++) {
                const int j = (i + 1) % size;
                n[0] += (double(ys[i]) - ys[j]) * (double(zs[i]) + zs[j]);
                n[1] += (double(zs[i]) - zs[j]) * (double(xs[i]) + xs[j]);
                n[2] += (double(xs[i]) - xs[j]) * (double(ys[i]) + ys[j]);
            }
            axis = TextureProjection::mainAxis(n[0], n[1], n[2]);
        }
        for (size_t t = 0; t + 2 < pieces.size(); t += 3) {
            ImportedMesh::Triangle triangle;
            triangle.surface = surface;
            for (int k = 0; k < 3; k++) {
                const int at = pieces[t + static_cast<size_t>(k)];
                triangle.corner[k] = base + patches.corner(face, at);
                if (projected)
                    info.projection.map(xs[static_cast<size_t>(at)], ys[static_cast<size_t>(at)],
                                        zs[static_cast<size_t>(at)], axis, triangle.u[k], triangle.v[k]);
                else
                    patches.uv(face, at, triangle.u[k], triangle.v[k]);
            }
            if (info.projection.wraps())
                closeSeam(triangle, info.projection.widthWraps);
            if (mesh.addTriangle(triangle))
                mesh.subdivided.triangles++;
        }
    }

    int vertexOf(uint32_t point) {
        int& index = remap[point];
        if (index < 0)
            index = mesh.addVertex(file.px[point], file.py[point], file.pz[point]);
        return index;
    }

    // Returns the mesh surface index for a tag, creating the surface the first time a name is
    // seen. A tag out of range uses "Default", and surfaceInfo stays in step with mesh.surfaces.
    int surfaceOf(int tag) {
        std::string name;
        if (tag >= 0 && static_cast<size_t>(tag) < file.tags.size())
            name = file.tags[static_cast<size_t>(tag)];
        else
            name = "Default";
        auto known = surfaceIndex.find(name);
        if (known != surfaceIndex.end())
            return known->second;
        ImportedMesh::Surface surface;
        surface.name = name;
        SurfaceInfo info;
        auto found = file.surfaces.find(name);
        if (found != file.surfaces.end())
            info = found->second;
        surface.red = info.colour[0];
        surface.green = info.colour[1];
        surface.blue = info.colour[2];
        if (info.projection.kind != TextureProjection::NONE) {
            // LWO2 surfaces name their picture through a clip index; LWOB surfaces hold the file
            // name itself.
            if (info.clip >= 0) {
                auto clip = file.clips.find(static_cast<uint32_t>(info.clip));
                if (clip != file.clips.end())
                    surface.picture = clip->second;
                else
                    warnings.push_back("surface " + name + ": its picture names a clip the file does not hold");
            } else {
                surface.picture = info.picture;
            }
            if (info.projection.kind == TextureProjection::UV && uvMapOf(info) == nullptr)
                warnings.push_back("surface " + name + ": no UV map " + info.uvMap + "; picture laid flat");
            if (info.projection.kind == TextureProjection::FRONT)
                warnings.push_back("surface " + name + ": front projection is laid on as a planar one");
        }
        // Without a picture the projection is turned off, so every corner gets 0, 0.
        if (surface.picture.empty())
            info.projection.kind = TextureProjection::NONE;
        surfaceInfo.push_back(info);
        mesh.surfaces.push_back(surface);
        const int index = static_cast<int>(mesh.surfaces.size()) - 1;
        surfaceIndex[name] = index;
        return index;
    }

    // The surface's named map comes first, then the file's first map; null means the file has no
    // map at all.
    const UvMap* uvMapOf(const SurfaceInfo& info) const {
        auto found = file.uvMaps.find(info.uvMap);
        if (found == file.uvMaps.end())
            found = file.uvMaps.find(file.firstUvMap);
        return found != file.uvMaps.end() ? &found->second : nullptr;
    }

    // Projections that are not UV maps are computed from the point's position along the given
    // axis.
    void cornerUv(const SurfaceInfo& info, int axis, size_t polygon, uint32_t point, float& u, float& v) {
        u = v = 0.0f;
        if (info.projection.kind == TextureProjection::NONE)
            return;
        if (info.projection.kind == TextureProjection::UV) {
            const UvMap* map = uvMapOf(info);
            if (map == nullptr)
                return;
            auto special = map->perPolygon.find(uint64_t(polygon) << 32 | point);
            // A per-polygon value overrides the point's own value.
            if (special != map->perPolygon.end()) {
                u = special->second.first;
                // A stored v of 0.25 becomes 0.75.
                v = 1.0f - special->second.second; // UV maps count v from the bottom
            } else if (point < map->has.size() && map->has[point]) {
                u = map->u[point];
                v = 1.0f - map->v[point];
            }
            return;
        }
        info.projection.map(file.px[point], file.py[point], file.pz[point], axis, u, v);
    }

    const ObjectFile& file;
    ImportedMesh& mesh;
    std::vector<std::string>& warnings;
    std::vector<int> remap; // file point -> mesh vertex
    std::map<std::string, int> surfaceIndex;
    std::vector<SurfaceInfo> surfaceInfo; // per mesh surface
    PolygonTriangulator triangulator;
    std::vector<float> xs, ys, zs;
    std::vector<int> pieces;
    // Patch faces keep the mesh surface index as their tag, which addPatchFace reads back.
    PatchSubdivider patches;             // the cage of every patch read, in one piece
    std::vector<int> patchPoint;         // file point -> cage point
    std::vector<int> cageCorners;        // of one patch
    std::vector<float> cageU, cageV;     // of one patch
};

} // namespace

bool LightWaveObjectReader::readFile(const std::string& path, int layer, ImportedMesh& mesh) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // The whole file is read into memory and parsed by read.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return read(bytes.data(), bytes.size(), layer, mesh);
}

bool LightWaveObjectReader::read(const unsigned char* bytes, size_t size, int layer, ImportedMesh& mesh) {
    Cursor whole(bytes, 0, size);
    if (whole.id4() != "FORM") {
        error = "not a LightWave object (no FORM header)";
        return false;
    }
    // The FORM size counts the four-byte type and the chunks, hence the - 4 below.
    const uint32_t formSize = whole.u4();
    const std::string type = whole.id4();
    if (type != "LWOB" && type != "LWO2" && type != "LWLO") {
        error = "not a LightWave object (FORM type " + type + ")";
        return false;
    }
    if (formSize < 4 || formSize - 4 > whole.left())
        warnings.push_back("the file is shorter than its header says; reading what is there");
    // A FORM size that is too small or too large is ignored, and the chunks are read up to the end
    // of the data.
    Cursor form(bytes, whole.at, formSize >= 4 && formSize - 4 <= whole.left() ? whole.at + formSize - 4 : size);

    ObjectFile file;
    file.lwob = type != "LWO2";
    file.layers.push_back(LayerInfo()); // points before any LAYR belong to layer 0
    bool sawLayer = false;
    // Eight bytes hold a chunk header: a four-byte id and a four-byte size.
    while (form.ok && form.left() >= 8) {
        const std::string id = form.id4();
        const uint32_t chunkSize = form.u4();
        // take adds the pad byte of odd-sized chunks. A chunk that runs short clears form.ok, so
        // this chunk is the last one read.
        Cursor chunk = form.take(chunkSize);
        if (!form.ok)
            warnings.push_back("chunk " + id + " runs past the end of the file; reading what is there");
        if (id == "LAYR") {
            // the implicit first layer is this one unless something was read into it
            if (sawLayer || !file.px.empty() || !file.polygons.empty())
                file.layers.push_back(LayerInfo());
            sawLayer = true;
            LayerInfo& current = file.layers.back();
            // The layer number is the first two bytes of LAYR.
            current.number = static_cast<int>(chunk.u2());
            // Later indices in PNTS, POLS, PTAG and VMAP are offset by these starts.
            current.firstPoint = file.px.size();
            current.firstPolygon = file.polygons.size();
        } else if (id == "PNTS") {
            readPoints(chunk, file);
        } else if (id == "POLS") {
            if (file.lwob)
                readPolygons1(chunk, file);
            else
                readPolygons2(chunk, file);
        } else if (id == "PTAG") {
            readPolygonTags(chunk, file);
        } else if (id == "TAGS" || id == "SRFS") {
            readTags(chunk, file);
        } else if (id == "VMAP" || id == "VMAD") {
            readVertexMap(chunk, file, id == "VMAD");
        } else if (id == "CLIP") {
            readClip(chunk, file);
        } else if (id == "SURF") {
            if (file.lwob)
                readSurface1(chunk, file);
            else
                readSurface2(chunk, file);
        }
    }

    layerCount = static_cast<int>(file.layers.size());
    // LoadObjectLayer n names the layer numbered n - 1; a file numbering its
    // layers otherwise is taken by position
    int chosen = -1;
    // A layer of 0 or less leaves chosen at -1, so every layer is imported. With layers numbered
    // 0, 1 and 5, layer 6 finds number 5 at position 2. Layer 3 has no number 2 and falls back to
    // position 2. Layer 4 finds nothing and imports all.
    if (layer > 0) {
        for (size_t i = 0; i < file.layers.size() && chosen < 0; i++)
            if (file.layers[i].number == layer - 1)
                chosen = static_cast<int>(i);
        if (chosen < 0 && static_cast<size_t>(layer) <= file.layers.size())
            chosen = layer - 1;
        layerFound = chosen >= 0;
        if (!layerFound)
            warnings.push_back("the file has no layer " + std::to_string(layer) + "; every layer imported");
    }

    // Polygons that are not drawn are counted from every layer, whichever layer was chosen.
    mesh.dropped.otherKinds += file.otherKinds;
    MeshBuilder builder(file, mesh, warnings);
    for (size_t i = 0; i < file.polygons.size(); i++)
        if (chosen < 0 || file.polygons[i].layer == chosen)
            builder.add(i);
    // Patches are built after all polygons, at the level set in subdivisionLevel.
    builder.finishPatches(subdivisionLevel);
    return true;
}
