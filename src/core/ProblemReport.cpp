// ProblemReport: problems kept once per file, printed as they come or gathered for a report.
#include "core/ProblemReport.h"

#include <cstdio>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace {

// The problems already recorded, found by the hash of their file and text and
// kept as positions in the list: a run may report tens of thousands (a scene
// naming that many missing meshes), and a second copy of every text would
// double what the report holds.
size_t hashOf(const std::string& file, const std::string& text) {
    const std::hash<std::string> hash;
    return hash(file) * 31 + hash(text);
}

struct ReportState {
    std::mutex lock;
    std::vector<ProblemReport::Problem> problems;
    std::unordered_multimap<size_t, size_t> seen; // hash -> position in problems
    std::string program = "demoplay";
    bool echo = true;

    bool recorded(size_t hash, const std::string& file, const std::string& text) const {
        const auto same = seen.equal_range(hash);
        for (auto at = same.first; at != same.second; ++at)
            if (problems[at->second].file == file && problems[at->second].text == text)
                return true;
        return false;
    }
};

ReportState& state() {
    static ReportState s;
    return s;
}

} // namespace

void ProblemReport::add(const std::string& file, const std::string& text) {
    ReportState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const size_t hash = hashOf(file, text);
    if (s.recorded(hash, file, text))
        return;
    s.problems.push_back(Problem{file, text});
    s.seen.emplace(hash, s.problems.size() - 1);
    if (s.echo)
        std::fprintf(stderr, "%s: %s: %s\n", s.program.c_str(), file.c_str(), text.c_str());
}

void ProblemReport::setProgram(const char* name) {
    std::lock_guard<std::mutex> guard(state().lock);
    state().program = name != nullptr ? name : "";
}

void ProblemReport::setEcho(bool print) {
    std::lock_guard<std::mutex> guard(state().lock);
    state().echo = print;
}

const std::vector<ProblemReport::Problem>& ProblemReport::problems() {
    return state().problems;
}

void ProblemReport::clear() {
    std::lock_guard<std::mutex> guard(state().lock);
    state().seen.clear();
    state().problems.clear();
}
