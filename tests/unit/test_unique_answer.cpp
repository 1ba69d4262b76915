// A solve that needed guesses proves its answer the only completion before
// it reports success: a 16 x 16 question with two completions, which the
// trial search alone (its candidate cap and depth limit) would call solved,
// ends vague in every mode; a unique question stays solved.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/solve.h"
#include "test_support.h"

using namespace testsupport;

namespace {

class UniqueAnswerTest : public EngineTest {};

// Two completions; they differ in cell 13 (row 1, column 14) among others.
const char kTwoWays[] =
    "..b...52.d.........g.7.c....f.....f.....8249b3c.......9.6..f8..72.6.a..7.....gf..f.b...8.cg.25.4.1..b.g.e.a.9.7"
    "..97...f3..2.16.e5.g9..8....1..b2.3..g..f4..d...8.e.4...b....7.5...a....9.3e.c...7.2...b.1.34.c.93....a21c.f.e"
    "bg...1...c..a.........8.....6.g4...";

std::vector<int> question16(const char* text) {
    std::vector<int> q(kMaxCells, 0);
    for (int i = 0; i < 256; ++i)
        q[i] = text[i] == '.' ? 0 : text[i] == 'g' ? 16 : std::stoi(std::string(1, text[i]), nullptr, 16);
    return q;
}

int solveCaptured(int flags, std::vector<int>& q, std::string& out) {
    useBoxEdge(4);
    std::unique_ptr<Board> b = std::make_unique<Board>();
    int rc = -1;
    out = capture([&] { rc = solveQuestion(flags, q.data(), *b, 0, 999); });
    return rc;
}

TEST_F(UniqueAnswerTest, TwoCompletionsEndVagueWithTheCountAndWithTheSearch) {
    // Outside trace mode the depth-0 count answers; in trace mode, where no
    // count is taken, the search for another completion at each guess does.
    for (int flags : {sfFullLadder | sfQuietSteps, sfTrace | sfFullLadder | sfQuietSteps}) {
        SCOPED_TRACE(flags);
        std::vector<int> q = question16(kTwoWays);
        std::string out;
        EXPECT_EQ(srVague, solveCaptured(flags, q, out));
        EXPECT_EQ(auOther, defaultSolver().answerCheck);
        const std::vector<std::string> verdicts = linesStarting(out, "# ?????? Question data is vague");
        EXPECT_EQ(1u, verdicts.size());
        EXPECT_EQ(1u, linesStarting(out, "#  OR").size());
        EXPECT_TRUE(linesStarting(out, "# ====== Success").empty() || (flags & sfTrace));
        // The last lines: the second completion's board, then the verdict.
        const std::string tail = out.substr(out.rfind("# ------ Answer"));
        EXPECT_EQ(std::string::npos, tail.find('_'));
        const std::string verdict = "# ?????? Question data is vague ??????\n";
        EXPECT_EQ(out.size() - verdict.size(), out.rfind(verdict));
        if (flags & sfTrace) {
            EXPECT_NE(std::string::npos, out.find("Vague data\n# ------ Answer ------\n"));
        }
    }
}

TEST_F(UniqueAnswerTest, OneMoreGivenMakesItUniqueAndItsReductionIsNotListed) {
    // Cell 13 of the solve's answer holds 14: with it the question is unique,
    // and leaving it out again gives back two completions, not a redundancy.
    std::vector<int> q = question16(kTwoWays);
    q[13] = 14;
    std::string out;
    EXPECT_EQ(srSolved, solveCaptured(sfFullLadder | sfQuietSteps | sfRedundancy, q, out));
    EXPECT_EQ(1u, linesStarting(out, "# ====== Success ======  Hard").size());
    EXPECT_TRUE(linesStarting(out, "#depth= 1    (1,14)").empty());
    EXPECT_EQ(1u, linesStarting(out, "# Redundancy Level=1(parm=0),Listed 1 case.").size());
}

}  // namespace
