// ProblemReport: what an author should hear about their demo's files (a mesh
// missing, a texture in another image format, a record dropped...). Loaders
// deep inside the load report here; each problem is kept once per file and,
// unless echo is off, printed at once on standard error as
//   PROGRAM: FILE: WHAT TO DO
// The list is process-wide on purpose: it is a log of the whole run, read by
// the inspector's demo check after loading everything the player would.
#pragma once

#include <string>
#include <vector>

class ProblemReport {
public:
    struct Problem {
        std::string file; // the file the problem is about
        std::string text; // what is wrong and what to do
    };

    // Records a problem unless the same text was recorded for the same file.
    static void add(const std::string& file, const std::string& text);
    static void setProgram(const char* name);      // prefix of printed lines ("demoplay")
    static void setEcho(bool print);               // false: only collect
    static const std::vector<Problem>& problems(); // in the order first seen
    static void clear();                           // forget everything recorded
};
