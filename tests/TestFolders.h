#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// TempFolder: a fresh folder below the working directory ("<prefix>.XXXXXX"),
// removed with its contents when the scope ends. Every test that needs files
// of its own makes them here.
class TempFolder {
public:
    explicit TempFolder(const char* prefix = "test") {
        std::string pattern = std::string(prefix) + ".XXXXXX";
        const char* made = mkdtemp(pattern.data());
        relative = made != nullptr ? std::string(made) : std::string();
        path = made != nullptr ? std::filesystem::absolute(made).string() : std::string();
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) {
            std::filesystem::remove_all(path, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool ok() const { return !path.empty(); }
    std::string file(const std::string& name) const { return path + "/" + name; } // path of a file inside
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
    bool write(const std::string& name, const std::string& bytes) const { // creates a file with bytes
        FILE* out = fopen(file(name).c_str(), "wb");
        if (out == nullptr) {
            return false;
        }
        bool complete = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        return fclose(out) == 0 && complete;
    }
    std::string read(const std::string& name) const { // whole file; "" when missing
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

    std::string path;     // absolute; "" when not made
    std::string relative; // as made, relative to the working directory at construction
};
