// Tests of ProblemReport: each problem kept once per file, in the order first seen.
#include <gtest/gtest.h>

#include <string>

#include "core/ProblemReport.h"

TEST(ProblemReport, keepsEachProblemOncePerFileInTheOrderFirstSeen) {
    ProblemReport report("demoplay", false);
    report.add("a.lws", "mesh missing");
    report.add("b.lws", "mesh missing");  // same text, other file: kept
    report.add("a.lws", "mesh missing");  // repeated: dropped
    report.add("a.lws", "texture small"); // other text, same file: kept
    report.add("b.lws", "mesh missing");
    const auto& problems = report.problems();
    ASSERT_EQ(3u, problems.size());
    EXPECT_EQ("a.lws", problems[0].file);
    EXPECT_EQ("mesh missing", problems[0].text);
    EXPECT_EQ("b.lws", problems[1].file);
    EXPECT_EQ("texture small", problems[2].text);
}

// Many distinct problems (a scene naming thousands of missing meshes) are all
// kept, and the repeats among them still found once the list has grown.
TEST(ProblemReport, manyProblemsStayDistinctAndRepeatsAreFound) {
    ProblemReport report("demoplay", false);
    for (int i = 0; i < 5000; i++)
        report.add("m" + std::to_string(i) + ".vertexe", "mesh missing");
    for (int i = 0; i < 5000; i += 7)
        report.add("m" + std::to_string(i) + ".vertexe", "mesh missing");
    EXPECT_EQ(5000u, report.problems().size());
    EXPECT_EQ("m4999.vertexe", report.problems().back().file);
}

TEST(ProblemReport, clearForgetsWhatWasSeen) {
    ProblemReport report("demoplay", false);
    report.add("a.lws", "mesh missing");
    report.clear();
    EXPECT_TRUE(report.problems().empty());
    report.add("a.lws", "mesh missing");
    EXPECT_EQ(1u, report.problems().size());
}

// Two reports (two engines, the player and an inspector pass) keep apart, and
// each prints under its own program name only while echo is on.
TEST(ProblemReport, reportsKeepApartAndPrintUnderTheirProgramName) {
    ProblemReport player("demoplay", true), inspector("demoplay-inspect", false);
    testing::internal::CaptureStderr();
    player.add("a.lws", "mesh missing");
    inspector.add("b.lws", "texture missing");
    player.setEcho(false);
    player.add("c.lws", "mesh missing");
    EXPECT_EQ("demoplay: a.lws: mesh missing\n", testing::internal::GetCapturedStderr());
    ASSERT_EQ(2u, player.problems().size());
    ASSERT_EQ(1u, inspector.problems().size());
    EXPECT_EQ("b.lws", inspector.problems()[0].file);
}
