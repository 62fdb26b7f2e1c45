#ifndef DEMOPLAY_TESTS_CORE_TEMPFOLDER_H
#define DEMOPLAY_TESTS_CORE_TEMPFOLDER_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// TempFolder: a fresh folder below the working directory, removed with its
// contents when the test ends.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "coretest.XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? std::filesystem::absolute(made).string() : std::string();
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) {
            std::filesystem::remove_all(path, ignored);
        }
    }
    std::string file(const char* name) const { return path + "/" + name; }   // path of a file inside
    bool write(const char* name, const std::string& bytes) const {           // creates a file with bytes
        FILE* out = fopen(file(name).c_str(), "wb");
        if (out == nullptr) {
            return false;
        }
        bool complete = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        return fclose(out) == 0 && complete;
    }
    std::string read(const char* name) const {                                 // whole file; "" when missing
        std::string bytes;
        FILE* in = fopen(file(name).c_str(), "rb");
        if (in == nullptr) {
            return bytes;
        }
        char chunk[4096];
        size_t got;
        while ((got = fread(chunk, 1, sizeof(chunk), in)) > 0) {
            bytes.append(chunk, got);
        }
        fclose(in);
        return bytes;
    }

    std::string path;                                                            // absolute; "" when not made
};

#endif
