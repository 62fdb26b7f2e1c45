#include "core/ProblemReport.h"

#include <cstdio>
#include <functional>
#include <mutex>
#include <unordered_set>

namespace {

using Problems = std::vector<ProblemReport::Problem>;

// The problems already recorded, kept as positions in the list: a run may
// report tens of thousands (a scene naming that many missing meshes), and a
// second copy of every text would double what the report holds.
struct SamePosition {
    const Problems* problems;
    size_t operator()(size_t at) const {
        const ProblemReport::Problem& problem = (*problems)[at];
        const std::hash<std::string> hash;
        return hash(problem.file) * 31 + hash(problem.text);
    }
    bool operator()(size_t a, size_t b) const {
        return (*problems)[a].file == (*problems)[b].file && (*problems)[a].text == (*problems)[b].text;
    }
};

struct ReportState {
    std::mutex lock;
    Problems problems;
    std::unordered_set<size_t, SamePosition, SamePosition> seen{16, SamePosition{&problems}, SamePosition{&problems}};
    std::string program = "demoplay";
    bool echo = true;
};

ReportState& state() {
    static ReportState s;
    return s;
}

} // namespace

void ProblemReport::add(const std::string& file, const std::string& text) {
    ReportState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.problems.push_back(Problem{file, text});
    if (!s.seen.insert(s.problems.size() - 1).second) {
        s.problems.pop_back();
        return;
    }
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
