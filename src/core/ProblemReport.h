// ProblemReport: what an author should hear about their demo's files (a mesh
// missing, a texture in another image format, a record dropped...). Loaders
// deep inside the load report to the one their FileLookup lends them; each
// problem is kept once per file and, unless echo is off, printed at once on
// standard error as
//   PROGRAM: FILE: WHAT TO DO
// The player keeps one for its run; the inspector keeps one for a demo check
// and lists it at the end.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class ProblemReport {
public:
    struct Problem {
        std::string file; // the file the problem is about
        std::string text; // what is wrong and what to do
    };

    // program: prefix of printed lines ("demoplay"); echo false: only collect.
    explicit ProblemReport(std::string program = "demoplay", bool echo = true);

    // Records a problem unless the same text was recorded for the same file.
    // Safe from several threads (scenes may load beside each other).
    void add(const std::string& file, const std::string& text);
    void setEcho(bool print);
    const std::vector<Problem>& problems() const; // in the order first seen
    void clear();                                 // forget everything recorded

private:
    ProblemReport(const ProblemReport&) = delete;
    ProblemReport& operator=(const ProblemReport&) = delete;

    bool recorded(size_t hash, const std::string& file, const std::string& text) const;

    std::mutex lock;
    std::vector<Problem> list;
    // The problems already recorded, found by the hash of their file and text
    // and kept as positions in the list: a run may report tens of thousands (a
    // scene naming that many missing meshes), and a second copy of every text
    // would double what the report holds.
    std::unordered_multimap<size_t, size_t> seen;
    std::string program;
    bool echo;
};
