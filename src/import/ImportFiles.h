#pragma once

#include <string>
#include <vector>

// ImportFiles: the file work of the importer. Models and scenes come from
// other machines: their paths use either separator, absolute folders that do
// not exist here, and letter case that differs from the files on disk, so
// files are looked up by their name in a list of likely folders, ignoring case.
class ImportFiles {
public:
    static bool makeFolders(const std::string& path); // like mkdir -p
    static void removeFile(const std::string& path);  // no error when missing
    static bool readFile(const std::string& path, std::string& bytes);
    static bool writeFile(const std::string& path, const std::string& bytes); // via a temporary file
    static bool copyFile(const std::string& from, const std::string& to);
    // The entry of folder whose name equals name ignoring case; "" when none.
    static std::string findInFolder(const std::string& folder, const std::string& name);
    // A file as a model or scene names it, tried as written (relative to base)
    // and then by its last path part in each of the folders; "" when not found.
    static std::string findNamed(const std::string& named, const std::string& base,
                                 const std::vector<std::string>& folders);
    // A model's picture, looked for in this order: the path as written (relative
    // to the model's folder when relative); the path's last parts joined to the
    // model's folder and to each of its parents up to three levels, the longest
    // tail first; the file name in a textures/ or images/ folder beside each of
    // those; then all of that again with the same base name and another picture
    // extension. Letter case is ignored and '\' and '/' both separate. "" when
    // not found; asWritten tells whether the first rule found it.
    static std::string findPicture(const std::string& named, const std::string& modelFolder,
                                   bool* asWritten = nullptr);
    static std::string lastPart(const std::string& path); // after the last '/' or '\'
};

