// ProblemReport: problems kept once per file, printed as they come or gathered for a report.
#include "core/ProblemReport.h"

#include <cstdio>
#include <functional>
#include <utility>

namespace {

size_t hashOf(const std::string& file, const std::string& text) {
    const std::hash<std::string> hash;
    // Equal file and text pairs always give equal hashes, but different pairs may share one, so a
    // hash match alone does not mean a duplicate.
    return hash(file) * 31 + hash(text);
}

} // namespace

ProblemReport::ProblemReport(std::string programName, bool print) : program(std::move(programName)), echo(print) {}

bool ProblemReport::recorded(size_t hash, const std::string& file, const std::string& text) const {
    // Called only from add while the lock is held; every entry filed under the hash is checked
    // against the stored file and text, since seen keeps positions into list rather than copies.
    const auto same = seen.equal_range(hash);
    for (auto at = same.first; at != same.second; ++at)
        if (list[at->second].file == file && list[at->second].text == text)
            return true;
    return false;
}

void ProblemReport::add(const std::string& file, const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    const size_t hash = hashOf(file, text);
    if (recorded(hash, file, text))
        return;
    list.push_back(Problem{file, text});
    // The position is the index of the problem just pushed; clear empties seen together with list,
    // so no position outlives its entry.
    seen.emplace(hash, list.size() - 1);
    if (echo)
        std::fprintf(stderr, "%s: %s: %s\n", program.c_str(), file.c_str(), text.c_str());
}

void ProblemReport::setEcho(bool print) {
    std::lock_guard<std::mutex> guard(lock);
    echo = print;
}

const std::vector<ProblemReport::Problem>& ProblemReport::problems() const {
    return list;
}

void ProblemReport::clear() {
    std::lock_guard<std::mutex> guard(lock);
    seen.clear();
    list.clear();
}
