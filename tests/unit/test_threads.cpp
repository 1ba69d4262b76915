// Solvers are separate instances: three of them, of three sizes, solving at
// the same time in three threads give the results, trial counts, answers and
// output that they give one after the other.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/board.h"
#include "engine/solve.h"
#include "engine/solver.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// A 9 x 9 question that needs the trial search.
const char kHardNine[] = ".6.5.1.9.1...9..539....7....4.8...7.......5.8.817.5.3.....5.2............76..8...";

// A 16 x 16 question with two completions (it ends vague).
const char kTwoWays[] =
    "..b...52.d.........g.7.c....f.....f.....8249b3c.......9.6..f8..72.6.a..7.....gf..f.b...8.cg.25.4.1..b.g.e.a.9.7"
    "..97...f3..2.16.e5.g9..8....1..b2.3..g..f4..d...8.e.4...b....7.5...a....9.3e.c...7.2...b.1.34.c.93....a21c.f.e"
    "bg...1...c..a.........8.....6.g4...";

// One solve: the box edge, the question as plain numbers in row-major order with 0 for an empty
// cell, and the flags passed to solveQuestion.
struct Case {
    int edge;
    std::vector<int> question;
    int flags;
};

// What one solve gives; the -1 defaults remain only if solveAlone never fills them.
struct Outcome {
    int result = -1;
    int trials = -1;
    std::vector<int> answer;
    std::string output;
};

// Each call builds its own Solver and Board on the heap, so no two solves share engine state;
// output goes to a memory stream whose buffer is read only after fclose and then freed.
Outcome solveAlone(const Case& c) {
    auto s = std::make_unique<Solver>();
    auto b = std::make_unique<Board>();
    initSolver(*s, c.edge);
    // Every call sets the same values here, so a case's outcome depends only on the case itself.
    s->minimumGivens = 17;
    s->timeLimit = 0;
    s->progressInterval = 0;
    char* text = nullptr;
    size_t length = 0;
    s->out = open_memstream(&text, &length);
    // The copy means the Case, which all threads read at once, is never handed out for writing.
    std::vector<int> question = c.question;
    Outcome o;
    o.result = solveQuestion(*s, c.flags, question.data(), *b);
    o.trials = s->trialCount;
    for (int i = 0; i < b->geo->cells; ++i) o.answer.push_back(b->cells[i].num);
    std::fclose(s->out);
    o.output.assign(text, length);
    std::free(text);
    return o;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    all.push_back({3, fromDigits(kHardNine), sfFullLadder});
    std::vector<int> sixteen(256);
    // Hex digits map to their values and 'g' to 16, for example 'b' to 11 and '.' to 0.
    for (int i = 0; i < 256; ++i)
        sixteen[i] = kTwoWays[i] == '.' ? 0 : kTwoWays[i] == 'g' ? 16 : std::stoi(std::string(1, kTwoWays[i]), nullptr, 16);
    all.push_back({4, sixteen, sfFullLadder | sfQuietSteps});
    // A 25 x 25 grid with every third cell of each row emptied, steps printed.
    Grid twentyFive = patternGrid(5);
    // Row r empties the columns c where (2r + c) % 3 == 0: columns 0, 3, 6 and so on in row 0, and
    // columns 1, 4, 7 and so on in row 1.
    for (int i = 0; i < 625; ++i)
        if ((i + i / 25) % 3 == 0) twentyFive[static_cast<size_t>(i)] = 0;
    all.push_back({5, twentyFive, sfFullLadder});
    return all;
}

class ThreadsTest : public EngineTest {};

TEST_F(ThreadsTest, SolversOfThreeSizesInThreeThreadsMatchTheirSolvesOneAfterTheOther) {
    const std::vector<Case> all = cases();
    std::vector<Outcome> alone;
    // The one-after-the-other results are the reference, and the checks below confirm each case
    // takes its intended path.
    for (const Case& c : all) alone.push_back(solveAlone(c));
    EXPECT_EQ(alone[0].result, srSolved);
    EXPECT_GT(alone[0].trials, 0);
    EXPECT_EQ(alone[1].result, srVague);
    EXPECT_EQ(alone[2].result, srSolved);
    EXPECT_NE(alone[2].output.find("Seq=+"), std::string::npos);

    // Each thread writes only its own slot of together, and all threads are joined before any
    // comparison.
    for (int round = 0; round < 3; ++round) {
        std::vector<Outcome> together(all.size());
        std::vector<std::thread> threads;
        for (size_t k = 0; k < all.size(); ++k)
            threads.emplace_back([&, k] { together[k] = solveAlone(all[k]); });
        for (std::thread& t : threads) t.join();
        for (size_t k = 0; k < all.size(); ++k) {
            SCOPED_TRACE("case " + std::to_string(k) + ", round " + std::to_string(round));
            EXPECT_EQ(together[k].result, alone[k].result);
            EXPECT_EQ(together[k].trials, alone[k].trials);
            EXPECT_EQ(together[k].answer, alone[k].answer);
            EXPECT_EQ(together[k].output, alone[k].output);
        }
    }
}

}  // namespace
