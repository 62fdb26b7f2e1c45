// Helpers of the end-to-end tests: the player and shell commands run in scratch folders holding a copy of
// the sample demo's data/, and an Xvfb server of a given size.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "CommandRun.h"

namespace endtoend {

const std::string kSource = DEMOPLAY_SOURCE_DIR;
const std::string kPlayer = std::string(DEMOPLAY_BINARY_DIR) + "/demoplay";

using testrun::run;
using testrun::RunResult;

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline bool haveProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A fresh folder holding a copy of the sample demo's data/.
inline std::string demoCopy(const std::string& name) {
    char cwd[4096];
    std::string base = std::string(getcwd(cwd, sizeof cwd)) + "/" + name;
    std::system(("rm -rf '" + base + "' && mkdir -p '" + base + "'").c_str());
    std::system(("cp -r '" + kSource + "/data' '" + base + "/data'").c_str());
    return base;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

inline std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// An Xvfb server on its own display, stopped however the test ends.
struct XvfbServer {
    std::string display;
    std::string pid;

    explicit XvfbServer(const std::string& screen, int offset = 0) {
        display = ":" + std::to_string(90 + (getpid() + offset) % 50);
        RunResult server =
            run(".", "Xvfb " + display + " -screen 0 " + screen + " -nolisten tcp -noreset >/dev/null 2>&1 & echo $!");
        pid = server.output.substr(0, server.output.find_first_of("\r\n"));
    }
    ~XvfbServer() {
        if (!pid.empty())
            run(".", "kill " + pid + " 2>/dev/null");
    }
    bool ready() const {
        RunResult r = run(".", "for i in $(seq 1 100); do xdpyinfo -display " + display +
                                   " >/dev/null 2>&1 && echo ready && break; sleep 0.1; done");
        return r.output.find("ready") != std::string::npos;
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
};

} // namespace endtoend
