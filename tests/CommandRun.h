// CommandRun: runs a shell command in a folder and keeps its exit status and
// everything it printed, for the tests that drive the programs as a user would.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testrun {

struct RunResult {
    int status = -1;
    std::string output; // standard output and standard error together
};

inline RunResult run(const std::string& folder, const std::string& command) {
    RunResult result;
    const std::string full = "cd '" + folder + "' && { " + command + "; } 2>&1";
    FILE* pipe = popen(full.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace testrun
