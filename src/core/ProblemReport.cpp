#include "core/ProblemReport.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

namespace {

struct ReportState {
    std::mutex lock;
    std::vector<ProblemReport::Problem> problems;
    std::set<std::pair<std::string, std::string>> seen;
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
    if (!s.seen.insert(std::make_pair(file, text)).second)
        return;
    s.problems.push_back(Problem{file, text});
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
    state().problems.clear();
    state().seen.clear();
}
