// The Board's invariants after every placement and removal: the ladder and
// the trial search run over the shared collections (samples; every question
// with VOK_INVARIANTS_ALL=1 in the environment), and after each deduction,
// on every Board of the solve, each derived field is recomputed from the
// cells. Trace mode (the other placement path), the redundancy check's
// Boards and the steps gathered with their proofs take part.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/solve.h"
#include "engine/solver.h"
#include "question/reader.h"
#include "test_support.h"

using namespace testsupport;

namespace {

struct Tally {
    long deductions = 0;
    long mismatches = 0;
    std::string first;
};

void checkAfterDeduction(const Board& b, void* context) {
    Tally& t = *static_cast<Tally*>(context);
    ++t.deductions;
    char why[160];
    const int n = boardMismatches(b, why, sizeof why);
    if (n > 0 && t.mismatches == 0) t.first = why;
    t.mismatches += n;
}

struct Collection {
    const char* name;
    int sample;   // questions checked in the ordinary run (0: all, -1: none)
    int flags;    // solve flags beyond the full ladder
};

// Solves the first `limit` questions of a file (0: all) with the check on
// every deduction; returns the questions solved.
int runCollection(const std::string& path, int limit, int flags, Tally& t) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    auto reading = std::make_unique<ReaderState>();
    startReading(*reading, path.c_str(), false, false);
    auto question = std::make_unique<int[]>(kMaxCells);
    auto board = std::make_unique<Board>();
    auto solver = std::make_unique<Solver>();
    Outcome outcome{};
    int done = 0;
    while ((limit == 0 || done < limit) && readQuestion(*reading, f, question.get()) == 0) {
        initSolver(*solver, reading->questionBoxSize);
        solver->out = nullptr;
        solver->timeLimit = 0;
        solver->minimumGivens = 17;
        solver->outcome = &outcome;
        outcome.wantSteps = (flags & sfQuietSteps) == 0;
        solver->onDeduction = checkAfterDeduction;
        solver->deductionContext = &t;
        solveQuestion(*solver, sfFullLadder | flags, question.get(), *board);
        ++done;
    }
    std::fclose(f);
    return done;
}

TEST(BoardInvariants, HoldAfterEveryDeductionOnTheCollections) {
    const std::string corpus = std::string(VOK_SOURCE_DIR) + "/../shared/corpus/";
    const bool all = std::getenv("VOK_INVARIANTS_ALL") != nullptr;
    const int depth2 = sfRedundancy | (2 << sfDepthShift);
    const Collection collections[] = {
        {"norvig_hardest", 0, sfQuietSteps},
        {"magictour_top95", 300, sfQuietSteps},
        {"magictour_top1465", 300, sfQuietSteps},
        {"forum_hardest_1106", 300, sfQuietSteps},
        {"forum_hardest_1905_11plus", 300, sfQuietSteps},
        {"magictour_top100", 300, sfQuietSteps},
        {"magictour_topn87", 300, sfQuietSteps},
        {"magictour_topn234", 300, sfQuietSteps},
        {"serg_benchmark", 300, sfQuietSteps},
        {"royle17_sample", 300, sfQuietSteps},
        {"false_success", -1, sfQuietSteps},  // long trial searches: only with every question
        {"generated_16x16", 0, sfQuietSteps},
        {"generated_25x25", 0, sfQuietSteps},
        // Steps shown (proofs gathered), trace mode's placement path, the
        // redundancy check's Boards.
        {"forum_hardest_1106", 30, 0},
        {"norvig_hardest", 0, sfTrace},
        {"generated_16x16", 1, sfTrace},
        {"magictour_top95", 2, depth2 | sfQuietSteps},
    };
    long questions = 0;
    for (const Collection& c : collections) {
        if (c.sample < 0 && !all) continue;
        Tally t;
        const int done = runCollection(corpus + c.name + ".txt", all ? 0 : c.sample, c.flags, t);
        if (done < 0) GTEST_SKIP() << "no shared corpus beside the repository";
        questions += done;
        EXPECT_EQ(0, t.mismatches) << c.name << " (flags " << c.flags << "): " << t.first;
        EXPECT_GT(t.deductions, 0) << c.name;
        std::printf("%s (flags %#x): %d questions, %ld deductions, %ld mismatches\n", c.name, c.flags, done,
                    t.deductions, t.mismatches);
    }
    EXPECT_GT(questions, 0);
}

}  // namespace
