// File work of the importer: folders, copies, lookups that ignore letter case.
#include "import/ImportFiles.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/FileTools.h"

namespace fs = std::filesystem;

namespace {

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool isFile(const std::string& path) {
    std::error_code code;
    return !path.empty() && fs::is_regular_file(path, code);
}

} // namespace

bool ImportFiles::makeFolders(const std::string& path) {
    std::error_code code;
    fs::create_directories(path, code);
    return fs::is_directory(path, code);
}

void ImportFiles::removeFile(const std::string& path) {
    std::error_code code;
    fs::remove(path, code);
}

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

bool ImportFiles::copyFile(const std::string& from, const std::string& to) {
    std::string bytes;
    return readFile(from, bytes) && writeFile(to, bytes);
}

std::string ImportFiles::lastPart(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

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
    std::string path = named;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (!path.empty() && path[0] == '/' && isFile(path))
        return path;
    if (!path.empty() && path[0] != '/' && path.find(':') == std::string::npos && isFile(base + "/" + path))
        return base + "/" + path;
    const std::string name = lastPart(path);
    for (const std::string& folder : folders) {
        const std::string found = findInFolder(folder, name);
        if (!found.empty())
            return found;
    }
    return std::string();
}

std::string ImportFiles::findPicture(const std::string& named, const std::string& modelFolder) {
    const std::string folder = modelFolder.empty() ? std::string(".") : modelFolder;
    const std::string parent = fs::path(folder).parent_path().string();
    std::vector<std::string> folders = {folder, folder + "/Images", folder + "/images", folder + "/textures"};
    if (!parent.empty())
        for (const char* sub : {"", "/Images", "/images", "/textures"})
            folders.push_back(parent + sub);
    return findNamed(named, folder, folders);
}
