// TestData: where the tests find the outside test data, the conformance streams, decoding tables
// and scene files of other authors that are too big (or not ours) to keep in the repository.
// DEMOPLAY_TESTDATA=DIR names its folder; without it the folder is ../shared beside the source tree.
// A test that needs a part of it skips when that part is missing, naming the folder; with
// DEMOPLAY_REQUIRE_TESTDATA=1 (as CI runs) it fails instead, so a broken path cannot silently skip
// the conformance streams. tools/test.sh counts the skips by their words "missing test data".
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace testdata {

inline std::string root() {
    const char* env = std::getenv("DEMOPLAY_TESTDATA");
    if (env != nullptr && *env != 0)
        return env;
    return DEMOPLAY_SHARED_DIR;
}

// A path below the test data folder.
inline std::string path(const std::string& relative) {
    return root() + "/" + relative;
}

inline bool isFolder(const std::string& folder) {
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline bool required() {
    const char* env = std::getenv("DEMOPLAY_REQUIRE_TESTDATA");
    return env != nullptr && std::strcmp(env, "1") == 0;
}

} // namespace testdata

// In a test body: skips the test (or fails it under DEMOPLAY_REQUIRE_TESTDATA=1) when the folder
// FOLDER (a path string) does not exist.
#define SKIP_WITHOUT_TESTDATA_FOLDER(FOLDER)                                                                           \
    do {                                                                                                               \
        const std::string testdataFolder_ = (FOLDER);                                                                  \
        if (!testdata::isFolder(testdataFolder_)) {                                                                    \
            if (testdata::required())                                                                                  \
                FAIL() << "required test data is absent: " << testdataFolder_ << " (DEMOPLAY_REQUIRE_TESTDATA=1)";     \
            GTEST_SKIP() << "missing test data: " << testdataFolder_                                                   \
                         << " (point DEMOPLAY_TESTDATA at the folder holding it)";                                     \
        }                                                                                                              \
    } while (0)

// The same for a folder below the test data folder, e.g. SKIP_WITHOUT_TESTDATA("mpeg/vectors").
#define SKIP_WITHOUT_TESTDATA(RELATIVE) SKIP_WITHOUT_TESTDATA_FOLDER(testdata::path(RELATIVE))
