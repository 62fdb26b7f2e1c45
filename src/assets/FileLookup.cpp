// Case-forgiving file lookups with remembered folder listings, and the loaders' cache writes.
#include "assets/FileLookup.h"

#include "core/Binary.h"
#include "core/FileTools.h"
#include "core/ProblemReport.h"
#include "core/StringInput.h"
#include "core/StringLinkedList.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

bool exists(const char* path) {
    struct stat info;
    return ::stat(path, &info) == 0;
}

bool exists(const std::string& path) {
    return exists(path.c_str());
}

// ASCII lower case, the folding strcasecmp does in the C locale.
std::string lowerCased(const std::string& name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// A folder's entries by lower-cased name. Each name keeps the entry the
// folder's listing gave first, the one a scan of the folder would match first.
// The listing stands while the folder is the same folder, unmodified since:
// a change made by anyone else (its mtime moves) has it listed anew, and the
// files the loader writes itself are added as they are written, so loading N
// meshes whose caches are written one by one lists each folder once, not N times.
// File times move in the coarse clock's steps, so a change made just after a
// listing can leave the mtime as it was: a listing made in the same step as the
// folder's last change is racy, and a miss lists it again once the clock moved.
// The loader's own writes are trusted (listing on each miss while it writes
// would make loading quadratic again); a file someone else adds in the very
// step of such a write is seen at the folder's next change.
// A current listing that is not racy answers lookups by itself (one stat of the
// folder instead of one per file), except for a name written in a case some
// other entry shares, whose exact spelling only the file itself can confirm.
struct FolderListing {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified = {};
    struct timespec listed = {}; // coarse clock when the listing began
    bool racy = false;           // folder changed in the step the listing began
    std::unordered_map<std::string, std::string> byLowerName;
    std::unordered_set<std::string> sharedLowerNames; // lower-cased names of two or more entries

    void add(const std::string& name) {
        const auto added = byLowerName.emplace(lowerCased(name), name); // the first stays
        if (!added.second && added.first->second != name)
            sharedLowerNames.insert(added.first->first);
    }
};

// Listings are kept by the folder's identity (device and inode), which a
// change of working folder cannot make stale and which costs no extra call.
struct FolderIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderIdentity& other) const { return device == other.device && inode == other.inode; }
};

struct FolderIdentityHash {
    size_t operator()(const FolderIdentity& id) const {
        return std::hash<uint64_t>()(static_cast<uint64_t>(id.inode) * 1000003u ^ static_cast<uint64_t>(id.device));
    }
};

using FolderListings = std::unordered_map<FolderIdentity, FolderListing, FolderIdentityHash>;

// While a loading pass runs (one scene with its meshes and textures), each
// folder is looked at once and then taken as it was, with the loader's own
// writes added: a scene naming thousands of meshes then costs no call to the
// system per lookup in a listed folder. Folders are known by their path as
// written, which stays valid because a pass never changes the working folder.
// Names the loader writes during the pass are added to the listings (noteWritten).
struct LoadingPass {
    int depth = 0;
    std::unordered_map<std::string, struct stat> folders;
};

bool sameState(const FolderListing& listing, const struct stat& info) {
    return listing.device == info.st_dev && listing.inode == info.st_ino &&
           listing.modified.tv_sec == info.st_mtim.tv_sec && listing.modified.tv_nsec == info.st_mtim.tv_nsec;
}

void recordState(FolderListing* listing, const struct stat& info) {
    listing->device = info.st_dev;
    listing->inode = info.st_ino;
    listing->modified = info.st_mtim;
}

bool listFolder(const std::string& where, const struct stat& info, FolderListing* listing) {
    struct timespec began;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &began); // the clock file times are taken from
    DIR* directory = ::opendir(where.c_str());
    if (!directory)
        return false;
    listing->byLowerName.clear();
    listing->sharedLowerNames.clear();
    while (const dirent* entry = ::readdir(directory))
        listing->add(entry->d_name);
    ::closedir(directory);
    recordState(listing, info);
    listing->listed = began;
    listing->racy = info.st_mtim.tv_sec > began.tv_sec ||
                    (info.st_mtim.tv_sec == began.tv_sec && info.st_mtim.tv_nsec >= began.tv_nsec);
    return true;
}

bool clockMovedSince(const struct timespec& then) {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now.tv_sec != then.tv_sec || now.tv_nsec != then.tv_nsec;
}

size_t countParts(const std::string& path) {
    size_t parts = 1;
    for (size_t i = path[0] == '/' ? 1 : 0; i < path.size(); i++)
        if (path[i] == '/')
            parts++;
    return parts;
}

} // namespace

// What a lookup remembers: the folders it listed and the running loading pass.
struct FileLookup::Listings {
    std::mutex lock; // lookups are made by the loading thread, but guard them anyway
    FolderListings folders;
    LoadingPass loadingPass;

    bool statFolder(const std::string& folder, struct stat* info);
    std::string findListedEntry(const std::string& folder, const struct stat& info, const std::string& part);
    bool answerFromListing(const struct stat& info, const std::string& part, std::string* entry);
    void listIfUnlisted(const std::string& folder, const struct stat& info);
    std::string findEntryIgnoringCase(const std::string& folder, const std::string& part);
    void noteWritten(const std::string& path);
    bool resolveParts(const std::string& path, size_t partCount, std::string* resolved);
};

// stat() of a folder, answered from the running pass when it looked already.
bool FileLookup::Listings::statFolder(const std::string& folder, struct stat* info) {
    {
        std::lock_guard<std::mutex> hold(lock);
        LoadingPass& pass = loadingPass;
        if (pass.depth > 0) {
            const auto seen = pass.folders.find(folder);
            if (seen != pass.folders.end()) {
                *info = seen->second;
                return true;
            }
        }
    }
    if (::stat(folder.c_str(), info) != 0 || !S_ISDIR(info->st_mode))
        return false;
    std::lock_guard<std::mutex> hold(lock);
    LoadingPass& pass = loadingPass;
    if (pass.depth > 0)
        pass.folders.emplace(folder, *info);
    return true;
}

// The entry of folder (whose stat is info) whose name equals part ignoring
// case, from the folder's listing, for a part known not to exist as written;
// empty when none.
std::string FileLookup::Listings::findListedEntry(const std::string& folder, const struct stat& info,
                                                  const std::string& part) {
    const std::string where = folder.empty() ? std::string(".") : folder;
    const FolderIdentity key = {info.st_dev, info.st_ino};
    std::lock_guard<std::mutex> hold(lock);
    FolderListings& listings = folders;
    auto known = listings.find(key);
    const bool current = known != listings.end() && sameState(known->second, info);
    for (int pass = current ? 0 : 1; pass < 2; pass++) {
        if (pass == 1) {
            FolderListing fresh;
            if (!listFolder(where, info, &fresh)) {
                if (known != listings.end())
                    listings.erase(known);
                return std::string();
            }
            known = listings.insert_or_assign(key, std::move(fresh)).first;
        }
        const auto found = known->second.byLowerName.find(lowerCased(part));
        if (found != known->second.byLowerName.end()) {
            if (pass == 1 || exists(folder.empty() ? found->second : folder + "/" + found->second))
                return found->second;
            continue; // removed since, in the same step of the clock: list again
        }
        if (!known->second.racy || !clockMovedSince(known->second.listed))
            break;
    }
    return std::string();
}

// What a current, settled listing of the folder whose stat is info says of
// part: true with entry set to the name found (part itself when it exists as
// written) or left empty when the folder holds no such name; false when the
// listing cannot tell (none yet, out of date, racy, or part's letters shared
// by two entries).
bool FileLookup::Listings::answerFromListing(const struct stat& info, const std::string& part, std::string* entry) {
    std::lock_guard<std::mutex> hold(lock);
    const FolderListings& listings = folders;
    const auto known = listings.find(FolderIdentity{info.st_dev, info.st_ino});
    if (known == listings.end() || known->second.racy || !sameState(known->second, info))
        return false;
    const std::string lower = lowerCased(part);
    const auto found = known->second.byLowerName.find(lower);
    if (found == known->second.byLowerName.end()) {
        entry->clear();
        return true;
    }
    if (found->second != part && known->second.sharedLowerNames.count(lower) > 0)
        return false;
    *entry = found->second;
    return true;
}

// A folder that answered a lookup without a listing is listed once, so the
// lookups that follow in it cost one stat of the folder each.
void FileLookup::Listings::listIfUnlisted(const std::string& folder, const struct stat& info) {
    std::lock_guard<std::mutex> hold(lock);
    FolderListings& listings = folders;
    const FolderIdentity key = {info.st_dev, info.st_ino};
    if (listings.count(key) > 0)
        return;
    FolderListing fresh;
    if (listFolder(folder, info, &fresh))
        listings.emplace(key, std::move(fresh));
}

// The entry of folder whose name equals part ignoring case; empty when none.
// An exact match is taken first, so of two entries differing only in case the
// one written in the data wins; otherwise the first the folder lists.
std::string FileLookup::Listings::findEntryIgnoringCase(const std::string& folder, const std::string& part) {
    if (exists(folder.empty() ? part : folder + "/" + part))
        return part;
    struct stat info;
    if (!statFolder(folder.empty() ? std::string(".") : folder, &info))
        return std::string();
    return findListedEntry(folder, info, part);
}

// After the loader wrote path: a listing of its folder that was current before
// the write takes the new name and the folder's new state.
void FileLookup::Listings::noteWritten(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string where = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat info;
    if (::stat(where.c_str(), &info) != 0)
        return;
    std::lock_guard<std::mutex> hold(lock);
    FolderListings& listings = folders;
    const auto known = listings.find(FolderIdentity{info.st_dev, info.st_ino});
    if (known == listings.end())
        return;
    known->second.add(name);
    // In a loading pass the listing keeps the state the pass reads for the folder: the pass sees the
    // new name at once, and the folder's real state (with anything others changed meanwhile) is
    // compared, and the folder listed again, once the pass has ended.
    if (loadingPass.depth > 0)
        return;
    recordState(&known->second, info);
    known->second.racy = false; // the change is our own; were a listing made on each miss
                                // while the loader writes, loading would be quadratic again
}

// Resolves the first partCount '/'-separated parts of path one level at a time.
// Returns false when a part matches nothing; resolved then holds the prefix found.
bool FileLookup::Listings::resolveParts(const std::string& path, size_t partCount, std::string* resolved) {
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

FileLookup::FileLookup() : listings(new Listings()), ownReport(new ProblemReport()), report(ownReport.get()) {}

FileLookup::FileLookup(ProblemReport& shared) : listings(new Listings()), report(&shared) {}

FileLookup::~FileLookup() = default;

// Binary and StringInput both write themselves with writeToFile.
template <class Contents> bool FileLookup::writeCacheOf(Contents* contents, const String& path) {
    const String target = findFileForWriting(path);
    if (contents->writeToFile(target) != FileTools::Result::DONE)
        return false;
    listings->noteWritten(std::string(target.getBuffer(), target.getLength()));
    return true;
}

bool FileLookup::writeCache(Binary* stream, const String& path) {
    return writeCacheOf(stream, path);
}

bool FileLookup::writeCache(StringInput* text, const String& path) {
    return writeCacheOf(text, path);
}

bool FileLookup::locateFile(const String& path, String* found) {
    if (path.getLength() == 0)
        return false;
    const char* text = path.getBuffer();
    const char* lastSlash = std::strrchr(text, '/');
    // Most files are in a folder that exists as written: its listing answers
    // for them (a cache not made yet, a mesh kind not used, a name in other
    // letter case) without walking the path folder by folder.
    if (lastSlash != nullptr && lastSlash != text && lastSlash[1] != 0) {
        const std::string folder(text, static_cast<size_t>(lastSlash - text));
        const std::string part(lastSlash + 1);
        struct stat info;
        if (listings->statFolder(folder, &info)) {
            std::string entry;
            if (!listings->answerFromListing(info, part, &entry)) {
                if (exists(text)) {
                    listings->listIfUnlisted(folder, info);
                    *found = path;
                    return true;
                }
                entry = listings->findListedEntry(folder, info, part);
            }
            if (entry.empty())
                return false;
            *found = entry != part ? String((folder + "/" + entry).c_str()) : path;
            return true;
        }
        // no such folder as written: only its letter case can differ
    } else if (exists(text)) {
        *found = path;
        return true;
    }
    const std::string written(text, static_cast<size_t>(path.getLength()));
    std::string resolved;
    if (!listings->resolveParts(written, countParts(written), &resolved))
        return false;
    *found = String(resolved.c_str());
    return true;
}

String FileLookup::findFile(const String& path) {
    String found;
    return locateFile(path, &found) ? found : path;
}

String FileLookup::findFileForWriting(const String& path) {
    if (path.getLength() == 0)
        return path;
    const std::string written(path.getBuffer(), path.getLength());
    const size_t slash = written.rfind('/');
    if (exists(written) || slash == std::string::npos || slash == 0)
        return path;
    std::string folder;
    if (!listings->resolveParts(written, countParts(written) - 1, &folder))
        return path;
    const std::string fileName = written.substr(slash + 1);
    const std::string existing = listings->findEntryIgnoringCase(folder, fileName);
    return String((folder + "/" + (existing.empty() ? fileName : existing)).c_str());
}

void FileLookup::beginLoadingPass() {
    std::lock_guard<std::mutex> hold(listings->lock);
    listings->loadingPass.depth++;
}

void FileLookup::endLoadingPass() {
    std::lock_guard<std::mutex> hold(listings->lock);
    LoadingPass& pass = listings->loadingPass;
    if (pass.depth > 0 && --pass.depth == 0)
        pass.folders.clear();
}

void FileLookup::setCacheReading(bool prefer) {
    preferCaches = prefer;
}
