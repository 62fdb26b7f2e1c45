// File work of the importer: folders, copies, lookups that ignore letter case.
#include "import/ImportFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/FileTools.h"

namespace fs = std::filesystem;

namespace {

// Letters are folded with std::tolower one byte at a time, so only single-byte letters match
// across case and multi-byte UTF-8 names must match byte for byte. The cast to unsigned char keeps
// bytes above 127 in tolower's valid range.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The error_code overload makes a missing or unreadable path return false instead of throwing. An
// empty path is turned away before the filesystem is asked.
bool isFile(const std::string& path) {
    std::error_code code;
    return !path.empty() && fs::is_regular_file(path, code);
}

} // namespace

// Success is judged by whether the folder exists afterwards. create_directories returns false when
// the folder was already there, which still counts as success.
bool ImportFiles::makeFolders(const std::string& path) {
    std::error_code code;
    fs::create_directories(path, code);
    return fs::is_directory(path, code);
}

void ImportFiles::removeFile(const std::string& path) {
    std::error_code code;
    fs::remove(path, code);
}

// The whole file is read in binary. Reaching the end sets failbit, which is expected, so only
// badbit counts as a failed read.
bool ImportFiles::readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool ImportFiles::writeFile(const std::string& path, const std::string& bytes) {
    FileTools files;
    return files.replaceFile(path.c_str(), bytes.data(), static_cast<int>(bytes.size())) == FileTools::Result::DONE;
}

// Nothing is written when the read fails, because && stops at the first false.
bool ImportFiles::copyFile(const std::string& from, const std::string& to) {
    std::string bytes;
    return readFile(from, bytes) && writeFile(to, bytes);
}

// With no separator the whole path comes back; a trailing separator gives "", e.g. "a/b/" → "".
std::string ImportFiles::lastPart(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The exact name is tried first so a matching file needs no folder listing. An empty folder means
// the current one. A listing error ends the loop and gives "". The first entry that matches
// ignoring case wins, in whatever order the directory lists them.
std::string ImportFiles::findInFolder(const std::string& folder, const std::string& name) {
    if (name.empty())
        return std::string();
    const std::string exact = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (isFile(exact))
        return exact;
    std::error_code code;
    for (fs::directory_iterator entry(folder.empty() ? "." : folder, code), end; !code && entry != end;
         entry.increment(code)) {
        if (sameIgnoringCase(entry->path().filename().string(), name) && isFile(entry->path().string()))
            return entry->path().string();
    }
    return std::string();
}

std::string ImportFiles::findNamed(const std::string& named, const std::string& base,
                                   const std::vector<std::string>& folders) {
    // Backslashes become '/' so paths written on Windows split and join like local ones.
    std::string path = named;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (!path.empty() && path[0] == '/' && isFile(path))
        return path;
    // A relative path is tried against base unless it holds a ':', such as a drive letter. For
    // example, "tex\\wood.png" with base "/m" is tried as "/m/tex/wood.png".
    if (!path.empty() && path[0] != '/' && path.find(':') == std::string::npos && isFile(base + "/" + path))
        return base + "/" + path;
    // As a fallback, only the last part is looked for, in each folder in order; the first hit
    // wins.
    const std::string name = lastPart(path);
    for (const std::string& folder : folders) {
        const std::string found = findInFolder(folder, name);
        if (!found.empty())
            return found;
    }
    return std::string();
}

namespace {

// The entry of folder (a file or a folder) named name, ignoring letter case.
std::string entryIgnoringCase(const std::string& folder, const std::string& name) {
    std::error_code code;
    const std::string exact = folder + "/" + name;
    // fs::exists also accepts folders, which every part but the last must be.
    if (fs::exists(exact, code))
        return exact;
    for (fs::directory_iterator entry(folder, code), end; !code && entry != end; entry.increment(code))
        if (sameIgnoringCase(entry->path().filename().string(), name))
            return entry->path().string();
    return std::string();
}

// The file folder/parts[0]/parts[1]/..., each part matched ignoring case.
std::string fileIgnoringCase(const std::string& folder, const std::vector<std::string>& parts) {
    std::string path = folder;
    for (const std::string& part : parts) {
        // ".." is joined as written, because a folder listing never shows it. A part that cannot
        // be found empties the path and ends the search.
        path = part == ".." ? path + "/.." : entryIgnoringCase(path, part);
        if (path.empty())
            return path;
    }
    return isFile(path) ? path : std::string();
}

// A path's parts as any machine wrote it: either separator, no drive letter,
// no empty or "." parts.
std::vector<std::string> partsOf(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    // The loop runs one step past the end so the last part is flushed like the others.
    for (size_t i = 0; i <= path.size(); i++) {
        if (i < path.size() && path[i] != '/' && path[i] != '\\') {
            part += path[i];
            continue;
        }
        // A drive part counts only in first place. For example, "C:\\tex\\.\\a.png" →
        // {"tex","a.png"}, and "/a//b" → {"a","b"}.
        const bool drive = parts.empty() && part.size() == 2 && part[1] == ':';
        if (!part.empty() && part != "." && !drive)
            parts.push_back(part);
        part.clear();
    }
    return parts;
}

// The rules after the first, for one file name (the last part of parts).
std::string findNear(const std::vector<std::string>& parts, const std::string& modelFolder) {
    // The model folder and three parents reached through "/..": "m", "m/..", "m/../..",
    // "m/../../..".
    std::vector<std::string> levels = {modelFolder};
    for (int up = 0; up < 3; up++)
        levels.push_back(levels.back() + "/..");
    for (const std::string& level : levels) {
        // the longest tail first; a tail that climbs out ("..") is no longer a tail
        for (size_t first = 0; first < parts.size(); first++) {
            // Tails that contain ".." are skipped. For {"..","tex","a.png"}, first=0 is skipped,
            // then "tex/a.png" is tried, then "a.png".
            if (std::find(parts.begin() + static_cast<long>(first), parts.end(), "..") != parts.end())
                continue;
            const std::string found = fileIgnoringCase(
                level, std::vector<std::string>(parts.begin() + static_cast<long>(first), parts.end()));
            if (!found.empty())
                return found;
        }
    }
    // The textures/ and images/ folders are tried only after every tail has failed at every level.
    for (const std::string& level : levels)
        for (const char* folder : {"textures", "images"}) {
            const std::string found = fileIgnoringCase(level, {folder, parts.back()});
            if (!found.empty())
                return found;
        }
    return std::string();
}

std::string tidy(const std::string& path) {
    // Collapses "." and ".." without touching the disk, e.g. "m/../x/a.png" → "x/a.png".
    return fs::path(path).lexically_normal().string();
}

} // namespace

std::string ImportFiles::findPicture(const std::string& named, const std::string& modelFolder, bool* asWritten) {
    // Reset first, so every return except the direct hit leaves it false.
    if (asWritten != nullptr)
        *asWritten = false;
    const std::string folder = modelFolder.empty() ? std::string(".") : modelFolder;
    std::string written = named;
    for (char& c : written)
        if (c == '\\')
            c = '/';
    // A leading '/' is taken as absolute; anything else is joined to the model folder, or to "."
    // when that is empty.
    const std::string direct = !written.empty() && written[0] == '/' ? written : folder + "/" + written;
    if (!named.empty() && isFile(direct)) {
        if (asWritten != nullptr)
            *asWritten = true;
        return tidy(direct);
    }
    // partsOf handles both separators itself, so it gets the name as written. A name with no
    // usable parts ends the search with "".
    std::vector<std::string> parts = partsOf(named);
    if (parts.empty())
        return std::string();
    std::string found = findNear(parts, folder);
    if (!found.empty())
        return tidy(found);
    const std::string name = parts.back();
    const size_t dot = name.find_last_of('.');
    // Only the last extension is stripped. For example, "Wood.DDS" gives base "Wood", which is
    // then tried as "Wood.png", "Wood.jpg" and so on.
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    for (const char* extension :
         {".png", ".jpg", ".jpeg", ".tga", ".bmp", ".gif", ".psd", ".hdr", ".ppm", ".pgm", ".pnm", ".rgb", ".sgi"}) {
        // Only the file name part is replaced; the folder parts stay for findNear's tails.
        parts.back() = base + extension;
        // An extension that gives back the original name, ignoring case, was already searched
        // above, so it is skipped.
        if (sameIgnoringCase(parts.back(), name))
            continue;
        found = findNear(parts, folder);
        if (!found.empty())
            return tidy(found);
    }
    return std::string();
}
