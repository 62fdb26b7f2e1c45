// Checks that the bundled sample demo under data/ is complete and consistent, reading the files with
// small parsers of its own: the playlists name scenes that exist, the scenes name meshes that exist
// (and that the player will draw), the meshes name textures that exist, and the soundtrack is a
// Layer III stream about as long as the scenes take to play.

#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "core/DataFolder.h"
#include "assets/SGI.h"
#include "core/IntArrayList.h"
#include "core/ObjectLinkedList.h"
#include "core/String.h"
#include "engine/Engine3d.h"
#include "engine/Scene3d.h"
#include "../TestFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// DEMOPLAY_SOURCE_DIR comes from the build; textures named data/... in the meshes are looked up
// against kRoot, everything else against kData.
const std::string kRoot = DEMOPLAY_SOURCE_DIR; // the shipped demo's data folder is data/ here
const std::string kData = kRoot + "/data";

// Reads the whole file as bytes; returns false when it cannot be opened, leaving text untouched.
bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// True only for an existing regular file, so a folder of the same name counts as missing.
bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Size in bytes, or -1 when stat fails; DataStaysSmall adds the result unchecked, so a missing
// file lowers its total by one.
long fileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// Words as the player's scanner splits them: at space, tab, line feed and carriage return.
std::vector<std::string> words(const std::string& text) {
    // Runs of separators give no empty words; every other byte, quotes included, belongs to a
    // word, and a last word without a trailing separator is still kept.
    std::vector<std::string> out;
    std::string w;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!w.empty())
                out.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty())
        out.push_back(w);
    return out;
}

// The player's number readers accept no exponent and no integer with a leading zero.
bool isDigits(const std::string& w, size_t from, size_t to) {
    // An empty range is not digits, so "" and "-" fail both number checks below.
    if (from >= to)
        return false;
    for (size_t i = from; i < to; i++)
        if (w[i] < '0' || w[i] > '9')
            return false;
    return true;
}
bool isPlainInt(const std::string& w) {
    // Optional minus, then one to nine digits without a leading zero: "0" and "-12" pass, "007"
    // and "1234567890" fail; at most nine digits keeps the callers' std::stoi within int range.
    size_t start = (!w.empty() && w[0] == '-') ? 1 : 0;
    size_t digits = w.size() - start;
    return isDigits(w, start, w.size()) && digits <= 9 && (digits == 1 || w[start] != '0');
}
bool isPlainDecimal(const std::string& w) {
    // Optional minus, digits, and an optional point with digits on both sides: "-3.25" and "007"
    // pass, "1.", ".5" and "1e3" fail.
    size_t start = (!w.empty() && w[0] == '-') ? 1 : 0;
    size_t point = w.find('.');
    if (point == std::string::npos)
        return isDigits(w, start, w.size());
    return isDigits(w, start, point) && isDigits(w, point + 1, w.size());
}
bool isItemNumber(const std::string& w) // eight lower-case hexadecimal digits, kind 1 or 4 first
{
    // ParentItem reads the rest by kind: for '1' the last four digits are an object index, for '4'
    // digits two to four are a bone index and the last four its object.
    if (w.size() != 8 || (w[0] != '1' && w[0] != '4'))
        return false;
    for (char c : w)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// A playlist: fixed-size word records, every one followed by a separator (the player drops a last record
// that ends the file without one).
std::vector<std::vector<std::string>> playlist(const std::string& name, size_t recordWords) {
    // Records are cut from the word stream of the whole file, so line layout does not matter; with
    // 7 words and records of 2 the modulo check fails and only 3 records come back, the last word
    // dropped.
    std::string text;
    EXPECT_TRUE(readFile(kData + "/" + name, text)) << name;
    EXPECT_FALSE(text.empty()) << name;
    if (!text.empty()) {
        EXPECT_EQ('\n', text.back()) << name << " must end with a line break";
    }
    std::vector<std::string> w = words(text);
    EXPECT_EQ(0u, w.size() % recordWords) << name << " holds an incomplete record";
    std::vector<std::vector<std::string>> records;
    for (size_t i = 0; i + recordWords <= w.size(); i += recordWords)
        records.emplace_back(w.begin() + long(i), w.begin() + long(i + recordWords));
    return records;
}

std::vector<std::string> sceneNames() {
    // Scene names in play order, one word per record of scene.txt, duplicates kept.
    std::vector<std::string> names;
    for (const auto& r : playlist("scene.txt", 1))
        names.push_back(r[0]);
    return names;
}

// What the tests need to know of one scene file.
struct SceneInfo {
    int version = 0;
    int firstFrame = 0, lastFrame = 0;
    std::vector<std::string> objects; // load order, one entry per distinct mesh or null
    std::set<std::string> meshes;     // base names of the meshes loaded
    // AddBone count keyed by the name of the latest LoadObject or AddNullObject, or by an empty
    // name before any.
    std::map<std::string, int> bonesPerMesh;
    int parents = 0; // parent lines of objects (not of bones)
    // Set by any CameraMotion block; the scene test fails a scene without one.
    bool camera = false;
    // One text per misread word or broken reference; the tests print them joined and fail on any.
    std::vector<std::string> problems;
};

// Strips everything up to the last separator and from the last dot: "Objects\Ship.lwo" with a
// backslash separator gives "Ship"; a path with neither comes back whole.
std::string baseName(const std::string& path, char separator) {
    size_t slash = path.rfind(separator);
    std::string tail = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = tail.rfind('.');
    return dot == std::string::npos ? tail : tail.substr(0, dot);
}

// Reads a motion block body and reports words the player would misread.
void checkMotion(const std::vector<std::string>& w, size_t& i, int version, const std::string& what, SceneInfo& info) {
    // i starts at the first word after the motion keyword; on the first bad word a problem is
    // recorded and the function returns with i where it stopped.
    auto bad = [&](const std::string& why) { info.problems.push_back(what + ": " + why); };
    // Dialect 1: name and channel count are skipped, then a key count and 14 decimals per key, the
    // word at k % 14 == 9 also a plain integer; 2 keys mean 28 words, with integers at k 9 and 23.
    if (version == 1) {
        i += 2; // motion name, channel count
        if (i >= w.size() || !isPlainInt(w[i]))
            return bad("key count");
        int keys = std::stoi(w[i++]);
        for (int k = 0; k < keys * 14; k++, i++) {
            if (i >= w.size() || !isPlainDecimal(w[i]))
                return bad("key value '" + (i < w.size() ? w[i] : "") + "'");
            if (k % 14 == 9 && !isPlainInt(w[i])) // this dialect keys whole frames
                return bad("key frame '" + w[i] + "'");
        }
        // EndBehavior must be followed by at least one more word; i is left on the keyword.
        if (i + 1 >= w.size() || w[i] != "EndBehavior")
            return bad("no EndBehavior after the keys");
        return;
    }
    // Dialect 3: NumChannels n, then for each channel c in 0..n-1 the words Channel c { Envelope
    // keys, keys lines of Key plus 9 decimals, and Behaviors with two integers before the closing
    // brace.
    if (i + 1 >= w.size() || w[i] != "NumChannels" || !isPlainInt(w[i + 1]))
        return bad("NumChannels");
    int channels = std::stoi(w[i + 1]);
    i += 2;
    for (int c = 0; c < channels; c++) {
        if (i + 4 >= w.size() || w[i] != "Channel" || w[i + 1] != std::to_string(c) || w[i + 2] != "{" ||
            w[i + 3] != "Envelope" || !isPlainInt(w[i + 4]))
            return bad("envelope header of channel " + std::to_string(c));
        int keys = std::stoi(w[i + 4]);
        // An envelope of zero or negative keys is refused.
        if (keys < 1)
            return bad("envelope without keys");
        i += 5;
        for (int k = 0; k < keys; k++) {
            if (i + 9 >= w.size() || w[i] != "Key")
                return bad("key line");
            for (int v = 1; v <= 9; v++)
                if (!isPlainDecimal(w[i + size_t(v)]))
                    return bad("key word '" + w[i + size_t(v)] + "'");
            i += 10;
        }
        if (i + 3 >= w.size() || w[i] != "Behaviors" || !isPlainInt(w[i + 1]) || !isPlainInt(w[i + 2]) ||
            w[i + 3] != "}")
            return bad("behaviours of channel " + std::to_string(c));
        i += 4;
    }
}

// Every word is tried as a keyword in turn, so values are scanned too; each branch reads its
// arguments by offset without moving i.
SceneInfo parseScene(const std::string& name) {
    SceneInfo info;
    std::string text;
    if (!readFile(kData + "/Scene/" + name + ".lws", text)) {
        info.problems.push_back("missing");
        return info;
    }
    if (text.find('"') != std::string::npos)
        info.problems.push_back("a double quote: the player's scanner would read a quoted word");
    std::vector<std::string> w = words(text);
    if (w.size() < 2 || w[0] != "LWSC") {
        info.problems.push_back("no LWSC header");
        return info;
    }
    // atoi gives 0 for a non-numeric version, which the scene test rejects as neither 1 nor 3.
    info.version = std::atoi(w[1].c_str());
    // Dialect 1 paths use backslashes, dialect 3 forward slashes.
    char separator = info.version == 1 ? '\\' : '/';
    // lightSeen stays set once any light is added; inBone holds from AddBone until the next object
    // line.
    bool lightSeen = false, inBone = false;
    std::string currentObject;
    for (size_t i = 2; i < w.size(); i++) {
        const std::string& k = w[i];
        if (k == "PreviewFirstFrame" && i + 1 < w.size())
            info.firstFrame = std::atoi(w[i + 1].c_str());
        else if (k == "PreviewLastFrame" && i + 1 < w.size())
            info.lastFrame = std::atoi(w[i + 1].c_str());
        else if ((k == "LoadObject" || k == "LoadObjectLayer") && i + 1 < w.size()) {
            if (lightSeen)
                info.problems.push_back("an object after a light is skipped by the player");
            // In dialect 3 the layer form has one word before the path, so the path is the second
            // word after the keyword.
            std::string path = (info.version == 3 && k == "LoadObjectLayer") ? w[i + 2] : w[i + 1];
            currentObject = baseName(path, separator);
            inBone = false;
            // A mesh loaded again is added to objects once only, while every null object is added;
            // ParentItem indices count these entries.
            if (!info.meshes.count(currentObject))
                info.objects.push_back(currentObject);
            info.meshes.insert(currentObject);
        } else if (k == "AddNullObject" && i + 1 < w.size()) {
            currentObject = w[i + 1];
            info.objects.push_back(currentObject);
            inBone = false;
        } else if (k == "ObjectMotion" || k == "BoneMotion" || k == "CameraMotion") {
            // A copy of the position goes in, so the scan goes on word by word whatever
            // checkMotion consumed.
            size_t j = i + 1;
            checkMotion(w, j, info.version, name + " " + k, info);
            if (k == "CameraMotion")
                info.camera = true;
        } else if (k == "AddLight") {
            // Every later LoadObject is flagged; the header check below expects LightMotion six
            // words on.
            lightSeen = true;
            // name keyword, name, visibility and two values, then the motion keyword
            if (i + 6 >= w.size() || w[i + 6] != "LightMotion")
                info.problems.push_back("light header");
            else if (info.version == 1 && w[i + 7] == "(unnamed)")
                info.problems.push_back("a light motion named (unnamed) would be taken for the camera");
            else {
                size_t j = i + 7;
                checkMotion(w, j, info.version, name + " LightMotion", info);
            }
        } else if (k == "AddBone") {
            // The bone belongs to the latest object name, so a bone before any object counts under
            // an empty name.
            info.bonesPerMesh[currentObject]++;
            inBone = true;
            if (i + 1 >= w.size() || w[i + 1] != "BoneName")
                info.problems.push_back("AddBone without BoneName");
        } else if (k == "ParentItem" && i + 1 < w.size()) {
            // objects hang on earlier objects; a bone hangs on its own object or on an earlier bone of it
            const std::string& item = w[i + 1];
            // Index of the latest entry in objects; an empty list is reported before this is used.
            size_t current = info.objects.size() - 1;
            // Example: with objects {a, b, c} current is 2, so as an object parent "10000001"
            // passes and "10000002" fails; inside a bone "10000002" passes as the bone's own
            // object.
            if (info.objects.empty() || !isItemNumber(item)) {
                info.problems.push_back("parent item " + item);
            } else if (item[0] == '1' && !inBone) {
                if (std::stoul(item.substr(4), nullptr, 16) >= current)
                    info.problems.push_back("parent item " + item + " names no earlier object");
                info.parents++;
            } else if (item[0] == '1') {
                if (std::stoul(item.substr(4), nullptr, 16) != current)
                    info.problems.push_back("bone parent " + item + " is not the bone's own object");
            } else {
                // With three bones counted the one being read is bone 2, so "40000002" and
                // "40010002" pass and "40020002" fails, as does any whose last four digits are not
                // current.
                size_t bone = std::stoul(item.substr(1, 3), nullptr, 16);
                if (!inBone || std::stoul(item.substr(4), nullptr, 16) != current ||
                    bone + 1 >= size_t(info.bonesPerMesh[currentObject]))
                    info.problems.push_back("bone parent " + item + " names no earlier bone of the object");
            }
        } else if (k == "ParentObject" && i + 1 < w.size()) {
            // Found by name among all entries so far, the current object's included.
            bool known = false;
            for (const std::string& o : info.objects)
                known = known || o == w[i + 1];
            if (!known)
                info.problems.push_back("parent object " + w[i + 1] + " is not an earlier object");
            info.parents++;
        }
    }
    return info;
}

// What the tests need to know of one render mesh.
struct MeshInfo {
    int vertices = 0, triangles = 0, weights = 0;
    std::vector<std::string> textures;
    std::vector<std::string> problems;
};

// A strict sequential reader: each helper checks one word and moves on by one even when it fails,
// and the record loops stop at the first problem, so one bad word brings few follow-on errors.
MeshInfo parseMesh(const std::string& base) {
    MeshInfo m;
    std::string text;
    if (!readFile(kData + "/object/vertexe/" + base + ".vertexe", text)) {
        m.problems.push_back("missing");
        return m;
    }
    std::vector<std::string> w = words(text);
    size_t i = 0;
    auto label = [&](const char* expected) {
        if (i >= w.size() || w[i] != expected)
            m.problems.push_back(std::string("expected ") + expected + " at word " + std::to_string(i));
        i++;
    };
    // A bad word counts as 0, keeping the reader in step.
    auto integer = [&]() {
        if (i >= w.size() || !isPlainInt(w[i])) {
            m.problems.push_back("integer expected at word " + std::to_string(i));
            i++;
            return 0;
        }
        return std::stoi(w[i++]);
    };
    auto decimal = [&]() {
        if (i >= w.size() || !isPlainDecimal(w[i])) {
            m.problems.push_back("decimal expected at word " + std::to_string(i));
            i++;
            return 0.0;
        }
        return std::stod(w[i++]);
    };
    label("VertexList");
    label("NumberOfPolygons:");
    m.triangles = integer();
    label("NumberOfVertices:");
    m.vertices = integer();
    // With bad counts the loops below would read nonsense, so reading stops here.
    if (!m.problems.empty())
        return m;
    for (int p = 0; p < m.triangles && m.problems.empty(); p++) {
        label("Points");
        for (const char* corner : {"Point1:", "Point2:", "Point3:"}) {
            label(corner);
            int v = integer();
            // Corners index vertices 0 .. vertices-1; the vertex records come after all triangles.
            if (v < 0 || v >= m.vertices)
                m.problems.push_back("corner index " + std::to_string(v) + " outside the vertices");
        }
    }
    for (int v = 0; v < m.vertices && m.problems.empty(); v++) {
        label("Vertex");
        for (const char* axis : {"X:", "Y:", "Z:"}) {
            label(axis);
            decimal();
        }
    }
    label("TextureSize");
    int textures = integer();
    // Texture names are taken as they stand, one word each, even after an earlier problem.
    for (int t = 0; t < textures; t++) {
        label("TextureName");
        if (i < w.size())
            m.textures.push_back(w[i]);
        i++;
    }
    for (int p = 0; p < m.triangles && m.problems.empty(); p++) {
        label("Polygon");
        for (const char* c : {"U1:", "V1:", "U2:", "V2:", "U3:", "V3:"}) {
            label(c);
            double uv = decimal();
            // the mappers do not wrap: a coordinate of 1 or more addresses texels past the texture
            if (uv < 0 || uv >= 1)
                m.problems.push_back("texture coordinate " + std::to_string(uv) + " outside 0 .. <1");
        }
        label("Colour:");
        integer();
        label("Texture:");
        int t = integer();
        // -1 is accepted besides the indexes of the texture table.
        if (t < -1 || t >= textures)
            m.problems.push_back("texture number " + std::to_string(t) + " outside the table");
    }
    // The weight block is optional: it is read only when words remain, each weight being a vertex
    // index, a colon and a decimal.
    if (i < w.size()) {
        label("BoneSize");
        m.weights = integer();
        for (int k = 0; k < m.weights && m.problems.empty(); k++) {
            int v = integer();
            if (v < 0 || v >= m.vertices)
                m.problems.push_back("weight for a vertex that does not exist");
            label(":");
            decimal();
        }
    }
    // Words left over mean the counts did not match the records.
    if (i < w.size())
        m.problems.push_back("unexpected words after the last record");
    return m;
}

// Each file is parsed once for all tests.
const SceneInfo& readScene(const std::string& name) {
    // Static per process: a scene is parsed on first use, and since entries are never erased and
    // std::map does not move its nodes, the returned reference stays valid.
    static std::map<std::string, SceneInfo> cache;
    auto it = cache.find(name);
    return it != cache.end() ? it->second : cache.emplace(name, parseScene(name)).first->second;
}

const MeshInfo& readMesh(const std::string& base) {
    static std::map<std::string, MeshInfo> cache;
    auto it = cache.find(base);
    return it != cache.end() ? it->second : cache.emplace(base, parseMesh(base)).first->second;
}

std::string joined(const std::vector<std::string>& problems) {
    std::string s;
    for (const std::string& p : problems)
        s += "\n  " + p;
    return s;
}

// SGI header fields, big-endian.
int sgi16(const std::string& f, size_t offset) {
    return (uint8_t(f[offset]) << 8) | uint8_t(f[offset + 1]);
}

// Header fields sit at offsets 0, 2, 3, 6, 8 and 10; the file must be exactly the 512-byte header
// plus one byte per sample in four planes, so 64 by 64 means 16896 bytes.
void expectPlayableSgi(const std::string& path) {
    std::string f;
    ASSERT_TRUE(readFile(path, f)) << path;
    ASSERT_GE(f.size(), 512u) << path;
    EXPECT_EQ(474, sgi16(f, 0)) << path << ": not an SGI image";
    EXPECT_EQ(0, uint8_t(f[2])) << path << ": the player reads no run-length images";
    EXPECT_EQ(1, uint8_t(f[3])) << path << ": one byte per sample";
    int width = sgi16(f, 6), height = sgi16(f, 8), channels = sgi16(f, 10);
    EXPECT_EQ(4, channels) << path << ": the player reads four planes";
    EXPECT_GT(width, 0);
    EXPECT_LE(width, 256) << path;
    EXPECT_EQ(512u + 4u * size_t(width) * size_t(height), f.size()) << path;
}

TEST(SampleDemoData, PlaylistsNameScenesThatExist) {
    std::vector<std::string> scenes = sceneNames();
    ASSERT_GE(scenes.size(), 3u);
    std::set<std::string> listed(scenes.begin(), scenes.end());
    for (const std::string& s : scenes)
        EXPECT_TRUE(exists(kData + "/Scene/" + s + ".lws")) << s;

    std::set<double> syncs;
    for (const auto& r : playlist("scenetimesync.txt", 2)) {
        EXPECT_TRUE(listed.count(r[0])) << "time-sync for an unlisted scene " << r[0];
        EXPECT_TRUE(isPlainDecimal(r[1])) << r[1];
        // Each time-sync value lies strictly between 10 and 200 milliseconds per frame.
        double ms = std::atof(r[1].c_str());
        EXPECT_GT(ms, 10.0);
        EXPECT_LT(ms, 200.0);
        syncs.insert(ms);
    }
    EXPECT_GE(syncs.size(), 2u) << "the demo shows two different time-sync values";

    auto transparent = playlist("scenetransparent.txt", 2);
    EXPECT_FALSE(transparent.empty());
    for (const auto& r : transparent) {
        ASSERT_TRUE(listed.count(r[0])) << r[0];
        // The transparent object is named by mesh base name, so it must be among the meshes the
        // scene loads.
        EXPECT_TRUE(readScene(r[0]).meshes.count(r[1])) << r[0] << " loads no object " << r[1];
    }

    std::set<std::string> coloured;
    for (const auto& r : playlist("scenebackground.txt", 4)) {
        EXPECT_TRUE(listed.count(r[0])) << r[0];
        for (int c = 1; c <= 3; c++) {
            EXPECT_TRUE(isPlainInt(r[c])) << r[c];
            int v = std::atoi(r[c].c_str());
            EXPECT_TRUE(v >= 0 && v <= 255) << r[c] << " is cut to 8 bits";
        }
        coloured.insert(r[0]);
    }
    // a scene without a background colour keeps the last frame's pixels wherever nothing is drawn
    for (const std::string& s : scenes)
        EXPECT_TRUE(coloured.count(s)) << s << " has no background colour";
}

TEST(SampleDemoData, ScenesAreWellFormedAndShowEveryFeature) {
    std::set<int> versions;
    bool parents = false, bones = false;
    for (const std::string& s : sceneNames()) {
        const SceneInfo& info = readScene(s);
        EXPECT_TRUE(info.problems.empty()) << s << ":" << joined(info.problems);
        EXPECT_TRUE(info.version == 1 || info.version == 3) << s << " version " << info.version;
        versions.insert(info.version);
        EXPECT_TRUE(info.camera) << s << " has no camera: the player would never leave it";
        EXPECT_GT(info.lastFrame, info.firstFrame) << s;
        EXPECT_FALSE(info.meshes.empty()) << s;
        parents = parents || info.parents > 0;
        for (const auto& b : info.bonesPerMesh) {
            const MeshInfo& mesh = readMesh(b.first);
            // A boned mesh needs one weight record per vertex.
            EXPECT_EQ(mesh.vertices, mesh.weights) << b.first << " is boned but has no full weight map";
            bones = bones || (b.second > 0 && mesh.weights > 0);
        }
    }
    EXPECT_EQ((std::set<int>{1, 3}), versions) << "both scene dialects";
    EXPECT_TRUE(parents) << "a parent hierarchy";
    EXPECT_TRUE(bones) << "a bone-deformed mesh";
}

TEST(SampleDemoData, EveryObjectHasARenderMeshWithExistingTextures) {
    std::set<std::string> textures;
    for (const std::string& s : sceneNames())
        for (const std::string& base : readScene(s).meshes) {
            // a collision mesh would be preferred and never drawn
            EXPECT_FALSE(exists(kData + "/object/vertex/" + base + ".vertex")) << base;
            const MeshInfo& m = readMesh(base);
            EXPECT_TRUE(m.problems.empty()) << base << ":" << joined(m.problems);
            EXPECT_GT(m.triangles, 0) << base;
            EXPECT_LE(m.triangles, 5000) << base;
            EXPECT_FALSE(m.textures.empty()) << base;
            textures.insert(m.textures.begin(), m.textures.end());
        }
    for (const std::string& t : textures) {
        // rfind from position 0 matches only at the start, so the name must begin with data/.
        EXPECT_EQ(0u, t.rfind("data/", 0)) << t << " is opened relative to the player's folder";
        EXPECT_TRUE(exists(kRoot + "/" + t)) << t;
        expectPlayableSgi(kRoot + "/" + t);
    }
}

TEST(SampleDemoData, FontPictureIsAnSgiImage) {
    expectPlayableSgi(kData + "/backGroundPictures/tahoma3.rgb");
}

// MPEG-1 Layer III frame length in bytes from a 4-byte header, 0 when the header is not one.
int layer3FrameBytes(const uint8_t* h) {
    // MPEG-1 Layer III tables; bitrate indexes 0 and 15 and the fourth rate slot hold 0 and are
    // refused.
    static const int kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int hz[4] = {44100, 48000, 32000, 0};
    // Eleven sync bits, version bits 3 for MPEG-1 and layer bits 1 for Layer III.
    bool sync = h[0] == 0xFF && (h[1] & 0xE0) == 0xE0;
    bool mpeg1 = ((h[1] >> 3) & 3) == 3, layer3 = ((h[1] >> 1) & 3) == 1;
    int rate = kbps[h[2] >> 4], freq = hz[(h[2] >> 2) & 3];
    if (!sync || !mpeg1 || !layer3 || rate == 0 || freq == 0)
        return 0;
    // Example: 128 kbps at 44100 Hz gives 18432000 / 44100 = 417 bytes, 418 when the padding bit
    // is set.
    return 144000 * rate / freq + ((h[2] >> 1) & 1);
}

TEST(SampleDemoData, SoundtrackIsLayer3AndLastsAsLongAsTheScenes) {
    std::string mp3;
    ASSERT_TRUE(readFile(kData + "/MP3/kaleidon.mp3", mp3));
    ASSERT_GT(mp3.size(), 4u);
    size_t pos = 0;
    int frames = 0;
    // Frames are walked back to back from byte 0, so any tag or gap before or between them fails;
    // a tail under 4 bytes ends the loop and is caught by the size check.
    while (pos + 4 <= mp3.size()) {
        int bytes = layer3FrameBytes(reinterpret_cast<const uint8_t*>(mp3.data()) + pos);
        ASSERT_GT(bytes, 0) << "no Layer III frame header at byte " << pos;
        pos += size_t(bytes);
        frames++;
    }
    EXPECT_EQ(mp3.size(), pos) << "the stream ends inside a frame";
    // Each Layer III frame holds 1152 samples; 44100 Hz is assumed for every frame.
    double musicSeconds = frames * 1152.0 / 44100.0;

    // a scene plays until its clock wraps at (first + last frame) - 1, one frame per time-sync milliseconds
    std::map<std::string, double> sync;
    for (const auto& r : playlist("scenetimesync.txt", 2))
        sync[r[0]] = std::atof(r[1].c_str());
    double demoSeconds = 0;
    for (const std::string& s : sceneNames()) {
        const SceneInfo& info = readScene(s);
        // A scene without a time-sync record counts 50 ms per frame.
        double ms = sync.count(s) ? sync[s] : 50.0;
        // Example: preview range 0 to 120 at 50 ms gives 119 frames, 5.95 seconds.
        demoSeconds += (std::abs(info.firstFrame) + std::abs(info.lastFrame) - 1) * ms / 1000.0;
    }
    EXPECT_GE(demoSeconds, 30.0);
    EXPECT_LE(demoSeconds, 60.0);
    EXPECT_GE(musicSeconds, demoSeconds) << "the music should not stop before the last scene";
    // The music may run up to 5 seconds past the scenes but must not end before them.
    EXPECT_LE(musicSeconds, demoSeconds + 5.0);
}

TEST(SampleDemoData, DataStaysSmall) {
    long total = 0;
    for (const std::string& s : sceneNames()) {
        total += fileSize(kData + "/Scene/" + s + ".lws");
        for (const std::string& base : readScene(s).meshes)
            total += fileSize(kData + "/object/vertexe/" + base + ".vertexe");
    }
    total += fileSize(kData + "/MP3/kaleidon.mp3");
    // Only scene files, the meshes used and the soundtrack count, against 6 << 20 bytes.
    EXPECT_LT(total, 6L << 20);
}

TEST(SampleDemoData, MeshesAndTexturesLoadThroughThePlayersLoaders) {
    FileLookup files;
    // Meshes name their textures as data/..., read against the shipped data folder; cache writing is
    // switched off, so nothing is written there.
    ObjectLinkedList<SGI> textures;
    // Meshes append the textures they load after this entry, so a polygon texture position of 0
    // means this default.
    textures.addLast(new SGI(), String("NULL")); // the engine's default texture, position 0
    std::set<std::string> done;
    for (const std::string& s : sceneNames())
        for (const std::string& base : readScene(s).meshes) {
            // A mesh used by several scenes is loaded once.
            if (!done.insert(base).second)
                continue;
            const MeshInfo& expected = readMesh(base);
            // Each mesh gets its own Mesh object, but all share the texture list and the file
            // lookup.
            Mesh mesh(&textures, DataFolder(kData), &files);
            mesh.setCacheWriting(false);
            ASSERT_TRUE(mesh.readRenderMesh(String((kData + "/object/vertexe/" + base + ".vertexe").c_str()))) << base;
            EXPECT_EQ(expected.vertices, mesh.getVertexCount()) << base;
            ASSERT_EQ(expected.triangles, mesh.getPolygonCount()) << base;
            int untextured = 0;
            for (int p = 0; p < mesh.getPolygonCount(); p++) {
                EXPECT_TRUE(mesh.isPolygonValid(p)) << base << " polygon " << p;
                const int position = mesh.getTriangles().texture[p];
                SGI* texture = textures.getObject(position);
                // A polygon counts as drawn only with a texture past position 0 whose pixels are
                // loaded and whose sides are not zero.
                bool drawn = position > 0 && texture && texture->getBuffer() && texture->getWidth() > 0 &&
                             texture->getHeight() > 0;
                untextured += drawn ? 0 : 1;
            }
            EXPECT_EQ(0, untextured) << base << ": polygons the player would skip for want of a texture";
            EXPECT_EQ(expected.weights > 0, mesh.hasBoneWeights()) << base;
        }
    // More than the default entry shows that textures were actually loaded.
    EXPECT_GT(textures.getSize(), 1);
}

// The engine writes its caches (scrambled scenes, mesh and texture caches) next to what it reads, so a
// whole-scene run works on a fresh copy of the shipped files, in a folder of its own below the test's
// working folder, and leaves any cache of the source folder out of the copy.
class FreshCopy {
public:
    // Copies only the regular files of the four folders, leaving out those with the .ch extension,
    // and creates vertbin and texturerbin empty.
    FreshCopy() : scratch("sampledemo") {
        namespace fs = std::filesystem;
        EXPECT_TRUE(scratch.ok());
        folder = scratch.path;
        for (const char* sub : {"Scene", "object/vertexe", "texturer", "backGroundPictures"}) {
            fs::create_directories(folder / "data" / sub);
            for (const auto& entry : fs::directory_iterator(fs::path(kData) / sub))
                if (entry.is_regular_file() && entry.path().extension() != ".ch")
                    fs::copy_file(entry.path(), folder / "data" / sub / entry.path().filename());
        }
        fs::create_directories(folder / "data/object/vertbin");
        fs::create_directories(folder / "data/texturerbin");
    }
    DataFolder data() const { return DataFolder((folder / "data").string()); }

private:
    // Declared before folder, so scratch is built first and its path is ready when the constructor
    // body reads it.
    TempFolder scratch;
    std::filesystem::path folder;
};

// Plays every scene through the engine, as the player does but with a fixed step, and checks that it
// ends after the number of frames its preview range promises and never shows a frame of mostly background
// (a camera looking away, or things beyond the depth the renderer draws).
TEST(SampleDemoData, EveryScenePlaysThroughAndAlwaysShowsSomething) {
    FreshCopy copy;
    Engine3d engine(copy.data());
    std::vector<std::string> scenes = sceneNames();
    // Each scene is registered under its own name, which getScene, setViewPort and setScene use
    // below.
    for (const std::string& s : scenes)
        engine.addSceneSoftware(String(s.c_str()), String(s.c_str()));
    for (const auto& r : playlist("scenetransparent.txt", 2))
        engine.setTransparent(String(r[0].c_str()), String(r[1].c_str()), String(r[1].c_str()), true);
    std::map<std::string, unsigned> background;
    for (const auto& r : playlist("scenebackground.txt", 4)) {
        int red = std::atoi(r[1].c_str()), green = std::atoi(r[2].c_str()), blue = std::atoi(r[3].c_str());
        engine.setBackGroundColour(String(r[0].c_str()), (unsigned char)red, (unsigned char)green, (unsigned char)blue);
        engine.setClearBackBufferWithColour(String(r[0].c_str()), true);
        // Packed as 0xRRGGBB to match the low 24 bits of each pixel: 255, 0, 0 gives 0xFF0000; a
        // scene without a record meets operator[] at the comparison and gets 0.
        background[r[0]] = unsigned(red << 16 | green << 8 | blue);
    }

    // Each run advances the scene clock by 4 frames, as the expected count below assumes.
    const float step = 4.0f;
    for (const std::string& s : scenes) {
        String name(s.c_str());
        Scene3d* scene = engine.getScene(name);
        ASSERT_NE(nullptr, scene) << s;
        ASSERT_TRUE(scene->hasCamera()) << s;
        engine.setViewPort(name, 0, 0, 640, 480);
        engine.setScene(name);
        int frames = 0;
        double leastCovered = 1.0;
        // Runs until the scene's turn counter leaves 0, that is until its clock wraps once, with
        // 10000 frames as a bound for a scene that never wraps.
        while (engine.getSceneTurnCounter(name) == 0 && frames < 10000) {
            engine.run(step);
            frames++;
            const unsigned* pixels = scene->getFrameBuffer();
            ASSERT_NE(nullptr, pixels);
            int covered = 0;
            // Counts pixels that differ from the background over the 640 by 480 view port set
            // above.
            for (int i = 0; i < 640 * 480; i++)
                covered += (pixels[i] & 0xFFFFFF) != background[s] ? 1 : 0;
            leastCovered = std::fmin(leastCovered, covered / (640.0 * 480.0));
        }
        // the clock wraps at (first + last frame) - 1
        const SceneInfo& info = readScene(s);
        // Example: range 0 to 120 with step 4 gives ceil(119 / 4) = 30 runs.
        int expected = int(std::ceil((std::abs(info.firstFrame) + std::abs(info.lastFrame) - 1) / step));
        EXPECT_EQ(expected, frames) << s;
        // More than 20% of every frame must differ from the background.
        EXPECT_GT(leastCovered, 0.2) << s << ": a frame shows mostly background";
    }
}

} // namespace
