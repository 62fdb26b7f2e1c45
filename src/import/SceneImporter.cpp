// Whole LightWave scenes made playable.
#include "import/SceneImporter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <utility>

#include "import/LightWaveObjectReader.h"
#include "import/ImportedMesh.h"
#include "import/VertexeWriter.h"
#include "import/ImportFiles.h"
#include "import/SceneMotions.h"

namespace fs = std::filesystem;

namespace {

// Imports a LightWave scene into the data folder: it reads the scene's lines, finds each object
// line, locates and converts every referenced object to a mesh, writes the scene back with the new
// mesh names, rewritten motions and a scale, and adds the scene to the player's playlists.
// importScene sets the order of calls: readScene fills lines and version, findObjects records the
// object lines, the folder search fills sourceOfMesh and layerOfMesh, then convertObjects and
// writeScene produce the files. When fitting is asked for and the measured reach is too deep,
// these two run a second time with a smaller scale. The members lines, objects, missing, version
// and sceneName carry state from one step to the next.
const float kDrawingDistance = 40.0f;
const float kFitDepth = 38.0f; // --fit keeps the farthest corner this far, short of the limit

// Strips spaces, tabs, CR and LF from both ends; a line made only of these yields an empty string.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The rest of the line after its first n words.
std::string restAfter(const std::string& line, int n) {
    // After the loop, at points at the whitespace that follows the nth word, so a line of n words
    // or fewer yields nothing. Example: restAfter("LoadObject Objects/My Box.lwo", 1) gives
    // "Objects/My Box.lwo", with the space inside the file name kept.
    size_t at = 0;
    for (int i = 0; i < n; i++) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos)
            return std::string();
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos)
            return std::string();
    }
    return trimmed(line.substr(at));
}

bool isItemId(const std::string& word) {
    if (word.size() != 8 || word[0] < '1' || word[0] > '4')
        return false;
    return std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Formats through VertexeWriter, so numbers written here look like those in the converted meshes.
std::string number(double value) {
    std::string out;
    VertexeWriter::appendNumber(out, value);
    return out;
}

// The line with the given words multiplied, indentation kept.
std::string scaleWords(const std::string& line, const std::vector<int>& positions, float factor) {
    // Positions past the end of the line are skipped, and a word that does not parse multiplies as
    // 0. Indentation is kept, but the words are joined again with single spaces, so runs of spaces
    // or tabs between them collapse.
    std::vector<std::string> words = SceneMotions::wordsOf(line);
    for (int p : positions)
        if (p < static_cast<int>(words.size()))
            words[static_cast<size_t>(p)] =
                number(std::strtod(words[static_cast<size_t>(p)].c_str(), nullptr) * factor);
    std::string out =
        line.substr(0, line.find_first_not_of(" \t") == std::string::npos ? 0 : line.find_first_not_of(" \t"));
    for (size_t i = 0; i < words.size(); i++)
        out += (i ? " " : "") + words[i];
    return out;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Whitespace becomes '_' because the names end up in files split on whitespace (object lines and
// playlists).
std::string safeName(std::string name) {
    for (char& c : name)
        if (std::isspace(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace

SceneImporter::SceneImporter(const std::string& dataFolder, ReachMeasure measure)
    : data(dataFolder), measureReach(std::move(measure)) {}

std::string SceneImporter::sceneNameOf(const std::string& scenePath) {
    return safeName(ModelConverter::baseName(scenePath));
}

// ------------------------------------------------------------------ reading

bool SceneImporter::readScene(const std::string& scenePath) {
    std::string text;
    if (!ImportFiles::readFile(scenePath, text)) {
        error = "cannot read " + scenePath;
        return false;
    }
    lines.clear();
    std::istringstream in(text);
    std::string line;
    // CR is dropped so that files with CRLF endings compare and split like LF files.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    // The LWSC header may come after other lines; the version is read from the line after it, so a
    // header on the last line is refused. A version line that does not parse gives version 0.
    size_t header = 0;
    while (header < lines.size() && trimmed(lines[header]) != "LWSC")
        header++;
    if (header + 1 >= lines.size()) {
        error = scenePath + ": not a LightWave scene (no LWSC header)";
        return false;
    }
    version = std::atoi(trimmed(lines[header + 1]).c_str());
    return true;
}

// Returns the rest of the first line whose first word is the keyword, or an empty string when no
// line has it.
std::string SceneImporter::valueOf(const std::string& keyword) const {
    for (const std::string& line : lines) {
        const std::vector<std::string> words = SceneMotions::wordsOf(line);
        if (!words.empty() && words[0] == keyword)
            return restAfter(line, 1);
    }
    return std::string();
}

void SceneImporter::findObjects(const std::string& scenePath) {
    objects.clear();
    for (size_t i = 0; i < lines.size(); i++) {
        const std::vector<std::string> words = SceneMotions::wordsOf(lines[i]);
        if (words.size() < 2 || (words[0] != "LoadObject" && words[0] != "LoadObjectLayer"))
            continue;
        ObjectLine object;
        object.line = i;
        object.keyword = words[0];
        object.layer = 0;
        // skip counts the words before the file name. Example: version 4 "LoadObjectLayer 1
        // 10000000 Objects/box.lwo" gives layer 1, that item id and named "Objects/box.lwo". A
        // LoadObjectLayer line of only two words keeps skip 1, so its second word becomes the
        // name.
        int skip = 1;
        if (words[0] == "LoadObjectLayer" && words.size() >= 3) {
            object.layerWord = words[1];
            // layerWord keeps the text as written so that writeScene can reproduce it; the number
            // is clamped so a negative layer counts as 0.
            object.layer = std::max(0, std::atoi(words[1].c_str()));
            skip = 2;
            // An item id is taken only when a fourth word is left to serve as the file name.
            if (version >= 4 && words.size() >= 4 && isItemId(words[2])) {
                object.itemId = words[2];
                skip = 3;
            }
        }
        object.named = restAfter(lines[i], skip);
        objects.push_back(object);
    }
    (void)scenePath;
}

// ------------------------------------------------------------------ objects

bool SceneImporter::convertObjects(const Options& options, float scale, bool quiet) {
    // A conversion that fails is recorded in missing and the loop goes on; the method itself
    // always returns true, so failures never stop the import.
    ModelConverter converter(data);
    converter.quiet = quiet;
    converter.sizeWarning = false; // the scene's reach is what matters, and it is reported
    ModelConverter::Options model = options.model;
    model.scale = scale;
    std::set<std::string> done;
    for (const auto& [mesh, source] : sourceOfMesh) {
        if (source.empty() || done.count(mesh) != 0)
            continue;
        done.insert(mesh);
        // Every mesh is converted at the same scene scale, which writeScene must match for pivots
        // and motion keys.
        if (!converter.convert(source, mesh, layerOfMesh[mesh], model)) {
            if (!quiet)
                std::printf("  warning: %s\n", converter.error.c_str());
            const std::string failed = source + " (" + converter.error + ")";
            if (std::find(missing.begin(), missing.end(), failed) == missing.end())
                missing.push_back(failed);
        }
    }
    for (const std::string& picture : converter.missingPictures)
        if (std::find(missing.begin(), missing.end(), picture) == missing.end())
            missing.push_back(picture);
    return true;
}

// ------------------------------------------------------------------ scaling

std::vector<std::string> SceneImporter::scaled(const std::vector<std::string>& source, float factor, bool newer) {
    // With a factor of 1 the lines come back unchanged, which makes the first, unscaled pass
    // cheap.
    std::vector<std::string> out = source;
    if (factor == 1.0f)
        return out;
    int channel = -1, envelopeChannel = -1;
    bool afterChannel = false;
    for (size_t i = 0; i < out.size(); i++) {
        const std::vector<std::string> words = SceneMotions::wordsOf(out[i]);
        if (words.empty())
            continue;
        const std::string& key = words[0];
        if (key == "PivotPoint" || key == "PivotPosition" || key == "BoneRestPosition") {
            out[i] = scaleWords(out[i], {1, 2, 3}, factor);
        } else if (key == "BoneRestLength") {
            out[i] = scaleWords(out[i], {1}, factor);
        } else if (newer) {
            // In the newer dialect, only Key lines of envelopes for channels 0 to 2 are scaled, on
            // their first value. afterChannel is cleared at the bottom of the loop by every
            // non-empty line, so an envelope counts only when "{ Envelope" is the next non-empty
            // line after its Channel line.
            if (key == "Channel" && words.size() >= 2) {
                channel = std::atoi(words[1].c_str());
                afterChannel = true;
                continue;
            }
            if (key == "{" && words.size() >= 2 && words[1] == "Envelope")
                envelopeChannel = afterChannel ? channel : -1;
            else if (key == "Key" && envelopeChannel >= 0 && envelopeChannel <= 2)
                out[i] = scaleWords(out[i], {1}, factor);
            else if (key == "}")
                envelopeChannel = -1;
        } else if (endsWith(key, "Motion") && i + 2 < out.size()) {
            // older dialect: a channel count line, a key count line, then per key
            // nine values a line (x y z first) and a frame line
            const size_t at = i + 2;
            // Example: "ObjectMotion", then "9" (channels), then "2" (keys) at i + 2; the value
            // lines of the keys are at i + 3 and i + 5, with their frame lines at i + 4 and i + 6.
            const int keys = std::atoi(trimmed(out[at]).c_str());
            for (int k = 0; k < keys && at + 1 + 2 * size_t(k) < out.size(); k++)
                out[at + 1 + 2 * size_t(k)] = scaleWords(out[at + 1 + 2 * size_t(k)], {0, 1, 2}, factor);
        }
        afterChannel = false;
    }
    return out;
}

bool SceneImporter::writeScene(float scale) {
    // Each object line is rebuilt from its keyword, the layer word and the item id as read,
    // followed by the safe mesh name. Objects that were not found get their line rewritten too,
    // even though no mesh was written for them.
    std::vector<std::string> out = lines;
    for (const ObjectLine& object : objects) {
        std::string line = object.keyword;
        if (!object.layerWord.empty())
            line += " " + object.layerWord;
        if (!object.itemId.empty())
            line += " " + object.itemId;
        out[object.line] = line + " " + object.meshName + ".lwo";
    }
    // Motions are rewritten before scaling, so scaled reads the layout that rewrite produced, not
    // the one in the source.
    SceneMotions motions(version, framesPerSecond());
    out = motions.rewrite(out);
    for (const std::string& warning : motions.warnings)
        std::printf("  warning: %s\n", warning.c_str());
    out = scaled(out, scale, version >= 3); // version 2 is written in the version 1 layout
    std::string text;
    for (const std::string& line : out)
        text += line + "\n";
    const std::string path = data + "/Scene/" + sceneName + ".lws";
    if (!ImportFiles::makeFolders(data + "/Scene") || !ImportFiles::writeFile(path, text)) {
        error = "cannot write " + path;
        return false;
    }
    // the player reads its scrambled copy in preference to the scene
    ImportFiles::removeFile(data + "/Scene/" + sceneName + ".ch");
    return true;
}

// ------------------------------------------------------------------ playlists

namespace {

// A playlist as records of a fixed number of words; ours replace any record of
// the same scene (and, where key words is 2, the same object), others stay.
bool rewritePlaylist(const std::string& path, size_t wordsPerRecord, size_t keyWords,
                     const std::vector<std::vector<std::string>>& ours, bool appendOnly) {
    // A playlist that is missing or unreadable starts empty, and words at the end that do not fill
    // a whole record are dropped. A record matches on its first keyWords words; appendOnly keeps
    // an existing match untouched. Example: "city 33.3333" in scenetimesync.txt replaces an older
    // line for city.
    std::string text;
    ImportFiles::readFile(path, text);
    const std::vector<std::string> words = SceneMotions::wordsOf(text);
    std::vector<std::vector<std::string>> records;
    for (size_t i = 0; i + wordsPerRecord <= words.size(); i += wordsPerRecord)
        records.emplace_back(words.begin() + static_cast<long>(i),
                             words.begin() + static_cast<long>(i + wordsPerRecord));
    for (const std::vector<std::string>& record : ours) {
        auto same = std::find_if(records.begin(), records.end(), [&](const std::vector<std::string>& r) {
            return std::equal(r.begin(), r.begin() + static_cast<long>(keyWords), record.begin());
        });
        if (same == records.end())
            records.push_back(record);
        else if (!appendOnly)
            *same = record;
    }
    std::string out;
    for (const std::vector<std::string>& record : records) {
        for (size_t i = 0; i < record.size(); i++)
            out += (i ? " " : "") + record[i];
        out += "\n"; // the player drops a last record without a line end
    }
    return ImportFiles::writeFile(path, out);
}

} // namespace

double SceneImporter::framesPerSecond() const {
    // A rate that is missing, zero, negative or not finite falls back to 30 frames per second.
    const double fps = std::strtod(valueOf("FramesPerSecond").c_str(), nullptr);
    return fps > 0.0 && std::isfinite(fps) ? fps : 30.0;
}

bool SceneImporter::updatePlaylists() {
    // wall-clock milliseconds per animation frame: the key times are written in the scene's frames
    const double fps = framesPerSecond();
    // backdrop colour: 0 ... 255 in the older dialect, 0 ... 1 in the newer
    const std::vector<std::string> backdrop = SceneMotions::wordsOf(valueOf("BackdropColor"));
    int rgb[3] = {0, 0, 0};
    for (size_t k = 0; k < 3 && k < backdrop.size(); k++) {
        // Example: version 3 "0.5 0.5 1" gives 128 128 255 (127.5 rounds away from zero).
        // Components that are missing stay 0, and values outside the range are clamped.
        double value = std::strtod(backdrop[k].c_str(), nullptr);
        if (version >= 3)
            value *= 255.0;
        rgb[k] = static_cast<int>(std::lround(std::min(255.0, std::max(0.0, std::isfinite(value) ? value : 0.0))));
    }
    // Example: 30 frames per second gives 33.3333 milliseconds per frame.
    if (!addToPlaylists(data, sceneName, 1000.0 / fps, rgb)) {
        error = "cannot write the playlists in " + data;
        return false;
    }
    return true;
}

bool SceneImporter::addToPlaylists(const std::string& data, const std::string& sceneName, double msPerFrame,
                                   const int rgb[3], const std::vector<std::string>& transparent) {
    std::vector<std::vector<std::string>> blended;
    for (const std::string& object : transparent)
        blended.push_back({sceneName, object});
    // The && chain stops at the first playlist that cannot be written, leaving the files after it
    // as they were.
    return rewritePlaylist(data + "/scene.txt", 1, 1, {{sceneName}}, true) &&
           rewritePlaylist(data + "/scenetimesync.txt", 2, 1, {{sceneName, number(msPerFrame)}}, false) &&
           rewritePlaylist(data + "/scenebackground.txt", 4, 1,
                           {{sceneName, std::to_string(rgb[0]), std::to_string(rgb[1]), std::to_string(rgb[2])}},
                           false) &&
           rewritePlaylist(data + "/scenetransparent.txt", 2, 2, blended, true);
}

// ------------------------------------------------------------------ the whole scene

bool SceneImporter::importScene(const std::string& scenePath, const Options& options) {
    error.clear();
    if (!readScene(scenePath))
        return false;
    sceneName = sceneNameOf(scenePath);
    std::printf("scene %s (version %d)\n", sceneName.c_str(), version);
    if (version == 2)
        std::printf("  version 2: its key lists are written in the version 1 layout the player reads\n");
    findObjects(scenePath);

    // where objects are looked for: beside the scene, its content folder, Objects/ there
    const std::string sceneFolder = fs::path(scenePath).parent_path().string().empty()
                                        ? std::string(".")
                                        : fs::path(scenePath).parent_path().string();
    // content is the parent of the scene's folder, taken from the absolute, normalized path so
    // that "." and ".." resolve.
    const std::string content = fs::path(fs::absolute(sceneFolder)).lexically_normal().parent_path().string();
    std::vector<std::string> folders = {sceneFolder, content};
    for (const char* name : {"Objects", "objects", "OBJECTS"})
        if (fs::is_directory(content + "/" + name))
            folders.push_back(content + "/" + name);
    std::error_code code;
    // The scan finds an objects folder in any other mix of case without listing a folder twice; an
    // error while reading the folder only ends the scan.
    for (fs::directory_iterator entry(content, code), end; !code && entry != end; entry.increment(code)) {
        std::string lower = entry->path().filename().string();
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower == "objects" && entry->is_directory() &&
            std::find(folders.begin(), folders.end(), entry->path().string()) == folders.end())
            folders.push_back(entry->path().string());
    }

    sourceOfMesh.clear();
    layerOfMesh.clear();
    for (ObjectLine& object : objects) {
        std::string found = ImportFiles::findNamed(object.named, sceneFolder, folders);
        // The second search looks in the content folder only, with no extra folders.
        if (found.empty())
            found = ImportFiles::findNamed(object.named, content, {});
        std::string name = safeName(ModelConverter::baseName(ImportFiles::lastPart(object.named)));
        int layer = 0;
        // A layer suffix is added only when the file has more than one layer. Lines that name
        // different layers of a file with one layer therefore share one mesh.
        if (!found.empty() && object.layer > 0 && ModelConverter::isLightWaveObject(found)) {
            // a file of one layer is the same mesh whichever layer the line names
            ImportedMesh probe;
            LightWaveObjectReader reader;
            if (reader.readFile(found, object.layer, probe) && reader.layerCount > 1) {
                layer = object.layer;
                name += "_layer" + std::to_string(layer);
            }
        }
        object.meshName = name;
        // A missing object is reported once per name and gets no entry in sourceOfMesh, so it is
        // never converted.
        if (found.empty()) {
            if (std::find(missing.begin(), missing.end(), object.named) == missing.end()) {
                missing.push_back(object.named);
                std::printf("  missing object: %s\n", object.named.c_str());
            }
            continue;
        }
        sourceOfMesh[name] = found;
        layerOfMesh[name] = layer;
    }

    float scale = options.sceneScale > 0.0f ? options.sceneScale : 1.0f;
    // The first pass is quiet when fitting, because a second pass follows that prints its
    // warnings.
    if (!convertObjects(options, scale, options.fit) || !writeScene(scale))
        return false;
    std::vector<std::string> meshNames;
    for (const auto& entry : sourceOfMesh)
        meshNames.push_back(entry.first);
    // An empty measureReach counts as not measured, which skips both fitting and the reach
    // warning.
    const bool measured = measureReach && measureReach(data, sceneName, meshNames, farthest);
    // Example: objects reaching 76 units give a scale of 38 / 76 = 0.5; the meshes and the scene
    // are written again and the reach is measured anew.
    if (measured && options.fit && options.sceneScale <= 0.0f && farthest > kFitDepth) {
        scale = kFitDepth / farthest;
        std::printf("  fit: scene scaled by %s (objects came up to %.1f units in front of the camera)\n",
                    number(scale).c_str(), farthest);
        if (!convertObjects(options, scale, false) || !writeScene(scale))
            return false;
        measureReach(data, sceneName, meshNames, farthest);
    } else if (options.fit && !convertObjects(options, scale, false)) {
        return false; // in reach already: the report, unscaled
    } else if (measured && farthest >= kDrawingDistance) {
        std::printf("  warning: objects come up to %.1f units in front of the camera; the player draws nothing "
                    "40 units or more away: try --fit\n",
                    farthest);
    }
    // appliedScale records the scale of the pass that wrote the files, the fitted one when a
    // second pass ran.
    appliedScale = scale;
    return updatePlaylists();
}
