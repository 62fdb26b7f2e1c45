// The data folder's path and the translation of names written in a demo's files.
#include "core/DataFolder.h"

#include <strings.h>

namespace {

// Splits path at every '/' and reports whether any part is exactly "..": "a/../b" gives true,
// "a/..b" and "..x" give false. Because the loop runs while start <= size, a last part after a
// trailing '/' is checked too, and start = end + 1 ends the loop past the end.
bool hasParentPart(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end - start == 2 && path.compare(start, 2, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Strips leading "./" pairs only while more than two characters remain, so "././x" becomes "x" but
// a lone "./" stays as it is.
std::string withoutDotPrefix(std::string path) {
    while (path.size() > 2 && path.compare(0, 2, "./") == 0)
        path.erase(0, 2);
    return path;
}

// The folder holding folder: "a/b" for "a/b/data", "" for a lone relative name.
std::string parentOf(const std::string& folder) {
    const size_t slash = folder.rfind('/');
    const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
    // A last part of "." or ".." cannot be cut off to reach its parent, so "/.." is appended
    // instead: ".." gives "../..".
    if (last == "." || last == "..")
        return folder + "/..";
    // A lone relative name such as "data" has the working folder as its parent, written as the
    // empty string.
    if (slash == std::string::npos)
        return std::string();
    // "/data" cuts down to "/" rather than to an empty string.
    return slash == 0 ? std::string("/") : folder.substr(0, slash);
}

} // namespace

DataFolder::DataFolder() : DataFolder(std::string("data")) {}

DataFolder::DataFolder(const std::string& path) : folder(path) {
    // Trailing slashes are dropped, but size > 1 keeps a lone "/" as the root.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        folder = ".";
    parent = parentOf(folder);
}

const std::string& DataFolder::path() const {
    return folder;
}

String DataFolder::file(const char* inside) const {
    return String::join({folder.c_str(), "/", inside});
}

String DataFolder::resolve(const String& written) const {
    const char* text = written.getBuffer();
    if (text == nullptr || *text == 0 || *text == '/')
        return written;
    // text + 4 keeps the slash after "data", so with folder "/srv/demo" the name
    // "DATA/Scene/a.txt" becomes "/srv/demo/Scene/a.txt".
    if (strncasecmp(text, "data/", 5) == 0)
        return String::join({folder.c_str(), text + 4});
    // An empty parent means the working folder, and names relative to it are already right as
    // written.
    if (parent.empty())
        return written;
    // The root parent already ends in '/', so "/" and "x" join to "/x".
    return String::join({parent.c_str(), parent == "/" ? "" : "/", text});
}

bool DataFolder::holds(const String& path) const {
    if (path.getBuffer() == nullptr)
        return false;
    const std::string candidate = withoutDotPrefix(path.getBuffer());
    const std::string root = withoutDotPrefix(folder);
    std::string inside;
    // With the working folder as root, every relative candidate lies inside it, and an absolute
    // candidate never does.
    if (root == ".") {
        if (!candidate.empty() && candidate[0] == '/')
            return false;
        inside = candidate;
    } else if (candidate == root) {
        return true;
    } else if (candidate.compare(0, root.size(), root) == 0 &&
               (root == "/" || (candidate.size() > root.size() && candidate[root.size()] == '/'))) {
        inside = candidate.substr(root.size());
    } else {
        return false;
    }
    // Whatever follows the root is refused if any part of it is "..", so "data/../x" is not inside
    // "data".
    return !hasParentPart(inside);
}
