#include "assets/Loader.h"

#include "core/Binary.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The entry of folder whose name equals part ignoring case; empty when none.
// An exact match is taken first, so of two entries differing only in case the
// one written in the data wins.
std::string findEntryIgnoringCase(const std::string& folder, const std::string& part)
{
    const std::string where = folder.empty() ? std::string(".") : folder;
    if (exists(folder.empty() ? part : folder + "/" + part))
        return part;
    DIR* directory = ::opendir(where.c_str());
    if (!directory)
        return std::string();
    std::string found;
    while (const dirent* entry = ::readdir(directory)) {
        if (::strcasecmp(entry->d_name, part.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(directory);
    return found;
}

// Resolves the first partCount '/'-separated parts of path one level at a time.
// Returns false when a part matches nothing; resolved then holds the prefix found.
bool resolveParts(const std::string& path, size_t partCount, std::string* resolved)
{
    std::string folder = path.size() > 0 && path[0] == '/' ? "/" : "";
    size_t start = folder.size();
    for (size_t part = 0; part < partCount; part++) {
        size_t stop = path.find('/', start);
        if (stop == std::string::npos)
            stop = path.size();
        const std::string name = path.substr(start, stop - start);
        start = stop + 1;
        if (name.empty() || name == "." || name == "..") {
            folder += folder.empty() || folder == "/" ? name : "/" + name;
            continue;
        }
        const std::string entry = findEntryIgnoringCase(folder == "/" ? "/" : folder, name);
        if (entry.empty()) {
            *resolved = folder;
            return false;
        }
        folder += folder.empty() || folder == "/" ? entry : "/" + entry;
    }
    *resolved = folder;
    return true;
}

size_t countParts(const std::string& path)
{
    size_t parts = 1;
    for (size_t i = path[0] == '/' ? 1 : 0; i < path.size(); i++)
        if (path[i] == '/')
            parts++;
    return parts;
}

}  // namespace

Loader::Loader() {}

Loader::~Loader() {}

void Loader::writeLwoName(String) {}

String Loader::findFile(const String& path)
{
    if (path.getLength() == 0)
        return path;
    const std::string written(path.getBuffer(), path.getLength());
    if (exists(written))
        return path;
    std::string resolved;
    if (!resolveParts(written, countParts(written), &resolved))
        return path;
    return String(resolved.c_str());
}

String Loader::findFileForWriting(const String& path)
{
    if (path.getLength() == 0)
        return path;
    const std::string written(path.getBuffer(), path.getLength());
    const size_t slash = written.rfind('/');
    if (exists(written) || slash == std::string::npos || slash == 0)
        return path;
    std::string folder;
    if (!resolveParts(written, countParts(written) - 1, &folder))
        return path;
    const std::string fileName = written.substr(slash + 1);
    const std::string existing = findEntryIgnoringCase(folder, fileName);
    return String((folder + "/" + (existing.empty() ? fileName : existing)).c_str());
}

// Walks the 5-byte chunk headers (type byte, little-endian length) without
// trusting any length: a chunk that would run past the stream ends the walk.
void Loader::countChunks(const Binary* stream, int counts[4])
{
    for (int type = 0; type < 4; type++)
        counts[type] = 0;
    if (!stream || !stream->getData())
        return;
    const unsigned char* bytes = stream->getData();
    const int64_t size = stream->getSize();
    int64_t offset = 0;
    while (offset + 5 <= size) {
        const int type = bytes[offset];
        const int32_t length = static_cast<int32_t>(static_cast<uint32_t>(bytes[offset + 1])
                                                    | (static_cast<uint32_t>(bytes[offset + 2]) << 8)
                                                    | (static_cast<uint32_t>(bytes[offset + 3]) << 16)
                                                    | (static_cast<uint32_t>(bytes[offset + 4]) << 24));
        if (length < 0 || offset + 5 + length > size)
            return;
        if (type >= 0 && type < 4)
            counts[type]++;
        offset += 5 + static_cast<int64_t>(length);
    }
}
