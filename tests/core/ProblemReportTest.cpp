// Tests of ProblemReport: each problem kept once per file, in the order first seen.
#include <gtest/gtest.h>

#include <string>

#include "core/ProblemReport.h"

namespace {

struct QuietReport : ::testing::Test {
    void SetUp() override {
        ProblemReport::clear();
        ProblemReport::setEcho(false);
    }
    void TearDown() override {
        ProblemReport::clear();
        ProblemReport::setEcho(true);
    }
};

} // namespace

TEST_F(QuietReport, keepsEachProblemOncePerFileInTheOrderFirstSeen) {
    ProblemReport::add("a.lws", "mesh missing");
    ProblemReport::add("b.lws", "mesh missing");  // same text, other file: kept
    ProblemReport::add("a.lws", "mesh missing");  // repeated: dropped
    ProblemReport::add("a.lws", "texture small"); // other text, same file: kept
    ProblemReport::add("b.lws", "mesh missing");
    const auto& problems = ProblemReport::problems();
    ASSERT_EQ(3u, problems.size());
    EXPECT_EQ("a.lws", problems[0].file);
    EXPECT_EQ("mesh missing", problems[0].text);
    EXPECT_EQ("b.lws", problems[1].file);
    EXPECT_EQ("texture small", problems[2].text);
}

// Many distinct problems (a scene naming thousands of missing meshes) are all
// kept, and the repeats among them still found once the list has grown.
TEST_F(QuietReport, manyProblemsStayDistinctAndRepeatsAreFound) {
    for (int i = 0; i < 5000; i++)
        ProblemReport::add("m" + std::to_string(i) + ".vertexe", "mesh missing");
    for (int i = 0; i < 5000; i += 7)
        ProblemReport::add("m" + std::to_string(i) + ".vertexe", "mesh missing");
    EXPECT_EQ(5000u, ProblemReport::problems().size());
    EXPECT_EQ("m4999.vertexe", ProblemReport::problems().back().file);
}

TEST_F(QuietReport, clearForgetsWhatWasSeen) {
    ProblemReport::add("a.lws", "mesh missing");
    ProblemReport::clear();
    EXPECT_TRUE(ProblemReport::problems().empty());
    ProblemReport::add("a.lws", "mesh missing");
    EXPECT_EQ(1u, ProblemReport::problems().size());
}
