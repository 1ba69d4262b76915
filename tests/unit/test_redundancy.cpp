// The redundancy check at the least number of givens: a reduced question
// below 18 givens is passed over, one of 18 is solved. The check lists what
// solving every reduced question lists, and only removals that keep one
// completion.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "count/count.h"
#include "engine/board.h"
#include "engine/outcome.h"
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

// The check as it is defined, plainly: remove each given in turn, solve
// what is left, go deeper from a solved one, list a chain at the depth
// asked, and the deepest shorter chain of a call that found one. Gives the
// listed chains as cell lists, in the order in which they are listed.
struct PlainCheck {
    Solver* s;
    int flags;
    int depthAsked;
    int deepest = -1;
    std::vector<int> chain;
    std::vector<std::vector<int>> listed;

    void run(std::vector<int> question, int depth, int start) {
        const int cells = static_cast<int>(question.size());
        int reached = 0;
        std::vector<int> atReached;
        auto board = std::make_unique<Board>();
        for (int i = start; i < cells; ++i) {
            if (question[i] == 0) continue;
            const int given = question[i];
            question[i] = 0;
            int left = 0;
            for (int v : question) left += v != 0;
            std::vector<int> copy = question;
            if (left >= s->minimumGivens &&
                solveOne(*s, (flags | sfQuietQuestion | sfQuietResult) & ~(sfFullLadder | sfNormalise), copy.data(),
                         *board) == srSolved) {
                chain.resize(static_cast<size_t>(depth));
                chain.push_back(i);
                reached = depth + 1;
                atReached = chain;
                if (deepest < reached) deepest = reached;
                if (reached < depthAsked) run(question, depth + 1, i + 1);
                else listed.push_back(chain);
            }
            question[i] = given;
        }
        if (reached != 0 && reached == deepest && reached < depthAsked) listed.push_back(atReached);
    }
};

// Questions of a file: rows of numbers and "_", "#" lines between them.
std::vector<std::vector<int>> readGrids(const std::string& path, int side, size_t count) {
    std::vector<std::vector<int>> grids;
    std::ifstream in(path);
    std::string line;
    std::vector<int> grid;
    while (grids.size() < count && std::getline(in, line)) {
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream items(line);
        std::string item;
        while (items >> item) grid.push_back(item == "_" ? 0 : std::stoi(item));
        if (static_cast<int>(grid.size()) == side * side) {
            grids.push_back(grid);
            grid.clear();
        }
    }
    return grids;
}

std::vector<int> cellsOf(const OutcomeChain& chain) {
    return std::vector<int>(chain.cells, chain.cells + chain.length);
}

TEST_F(RedundancyTest, ListsWhatSolvingEveryReductionListsAndOnlyRemovalsThatKeepOneCompletion) {
    struct Case {
        std::string what;
        int edge;
        std::vector<int> question;
        int depth;
    };
    std::vector<Case> cases;
    // Nine by nine: many givens can go alone and in pairs (61 pairs), a few
    // in threes; and a question none of whose givens can go.
    const char kPairs[] = "080003060030000010097500380000090200008070400003060000016002890049000020052109640";
    const char kNone[] = "380600000009000000020030510000005000030010060000400000017050080000000900000007032";
    for (int depth : {1, 2, 3}) cases.push_back({"9x9 pairs", 3, fromDigits(kPairs), depth});
    cases.push_back({"9x9 none", 3, fromDigits(kNone), 2});
    const std::string data = std::string(VOK_SOURCE_DIR) + "/tests/data/";
    for (const std::vector<int>& q : readGrids(data + "redundant16.txt", 16, 1)) {
        cases.push_back({"16x16", 4, q, 1});
        cases.push_back({"16x16", 4, q, 2});
    }
    // The shared collection's larger grids, where it is present: its first
    // 25 x 25 question (420 givens).
    for (const std::vector<int>& q : readGrids(std::string(VOK_SOURCE_DIR) + "/../shared/corpus/generated_25x25.txt", 25, 1))
        cases.push_back({"25x25", 5, q, 1});

    for (const Case& k : cases) {
        const std::string what = k.what + " /R" + std::to_string(k.depth);
        auto solver = std::make_unique<Solver>();
        auto outcome = std::make_unique<Outcome>();
        auto board = std::make_unique<Board>();
        Solver& s = *solver;
        initSolver(s, k.edge);
        s.out = nullptr;
        s.timeLimit = 0;
        s.progressInterval = 0;
        s.outcome = outcome.get();
        outcome->wantChains = true;
        const int flags = sfFullLadder | sfQuietSteps | sfRedundancy | (k.depth << sfDepthShift);
        std::vector<int> question = k.question;
        ASSERT_EQ(srSolved, solveQuestion(s, flags, question.data(), *board)) << what;
        std::vector<std::vector<int>> listed;
        for (uint32_t at = 0, n = 0; n < outcome->chains.count; ++n) {
            OutcomeChain chain;
            at = readChain(outcome->chains, at, chain);
            listed.push_back(cellsOf(chain));
        }

        // The plain check on the question as the ordinary solve left it.
        s.outcome = nullptr;
        PlainCheck plain;
        plain.s = &s;
        plain.flags = flags;
        plain.depthAsked = k.depth;
        plain.run(question, 0, 0);
        EXPECT_EQ(plain.listed, listed) << what;
        EXPECT_EQ(plain.deepest, s.deepestLevel) << what;

        // Independently, by the counter: a chain of the depth asked leaves
        // one completion; at depth 1, every given that is not listed leaves
        // two or more.
        const int cells = static_cast<int>(question.size());
        std::vector<bool> single(static_cast<size_t>(cells), false);
        for (const std::vector<int>& chain : listed) {
            if (static_cast<int>(chain.size()) != k.depth) continue;
            std::vector<int> reduced = question;
            for (int c : chain) reduced[c] = 0;
            EXPECT_EQ(ccOne, countCompletions(reduced.data(), k.edge, 2, 0, nullptr)) << what << " " << chain[0];
            if (k.depth == 1) single[static_cast<size_t>(chain[0])] = true;
        }
        if (k.depth == 1)
            for (int i = 0; i < cells; ++i) {
                if (question[i] == 0 || single[static_cast<size_t>(i)]) continue;
                std::vector<int> reduced = question;
                reduced[i] = 0;
                EXPECT_EQ(ccMany, countCompletions(reduced.data(), k.edge, 2, 0, nullptr)) << what << " cell " << i;
            }
    }
}

}  // namespace
