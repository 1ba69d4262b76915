// The redundancy check at the least number of givens: a reduced question
// below 18 givens is passed over, one of 18 is solved.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/solve.h"
#include "test_support.h"

using namespace testsupport;

namespace {

using Lines = std::vector<std::string>;

class RedundancyTest : public EngineTest {};

// A 17-given question with one solution, and that solution.
const char kSeventeen[] = "000000021800400000009000000600570040300000800000020000070900400021000000000000000";
const char kAnswer[] = "764385921815492736239167584698571243352649817147823659573918462421756398986234175";

TEST_F(RedundancyTest, ReducedQuestionsOfEighteenAreSolvedAndThoseOfSeventeenPassedOver) {
    struct Case {
        const char* what;
        std::vector<int> added;  // cells taken from the answer as extra givens
        Lines listed;
        Lines closing;
    };
    // With both extra givens (19) each one alone can go: the other 18 still
    // have one solution. With one extra given (18) it could go too, but the
    // 17 left are below the least number of givens.
    const Case cases[] = {
        {"19 givens", {0, 2}, {"#depth= 1    (1,1)(==7)  ", "#depth= 1    (1,3)(==4)  "},
         {"# Redundancy Level=1(parm=0),Listed 2 case."}},
        {"18 givens", {0}, {}, {"# No Redundancy"}},
    };
    for (const Case& k : cases) {
        int q[kMaxCells] = {};
        for (int i = 0; i < 81; ++i) q[i] = kSeventeen[i] - '0';
        for (int i : k.added) q[i] = kAnswer[i] - '0';
        std::unique_ptr<Board> owned = std::make_unique<Board>();
        int rc = -1;
        std::string out = capture([&] {
            rc = solveQuestion(sfFullLadder | sfQuietSteps | sfRedundancy, q, *owned, 0, 999);
        });
        EXPECT_EQ(srSolved, rc) << k.what;
        EXPECT_EQ(k.listed, linesStarting(out, "#depth=")) << k.what;
        Lines closing = linesStarting(out, "# No Redundancy");
        for (const std::string& line : linesStarting(out, "# Redundancy Level")) closing.push_back(line);
        EXPECT_EQ(k.closing, closing) << k.what;
    }
}

}  // namespace
