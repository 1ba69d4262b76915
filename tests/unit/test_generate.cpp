// The question generator's pieces: random complete grids, removal down to a
// minimal question, and the silent grading solve.
#include <gtest/gtest.h>

#include <vector>

#include "engine/count.h"
#include "engine/generate.h"
#include "engine/solve.h"
#include "test_support.h"

namespace {

using testsupport::capture;

bool isCompleteGrid(const std::vector<int>& g, int n) {
    const int side = n * n;
    for (int u = 0; u < side; ++u) {
        uint32_t row = 0, col = 0, box = 0;
        for (int i = 0; i < side; ++i) {
            row |= 1u << (g[u * side + i] - 1);
            col |= 1u << (g[i * side + u] - 1);
            box |= 1u << (g[((u / n) * n + i / n) * side + (u % n) * n + i % n] - 1);
        }
        const uint32_t full = (1u << side) - 1;
        if (row != full || col != full || box != full) return false;
    }
    return true;
}

class GenerateTest : public testsupport::EngineTest {};

TEST_F(GenerateTest, RandomGridsAreCompleteAndFollowTheSeed) {
    for (int n = 3; n <= 5; ++n) {
        const int cells = n * n * n * n;
        std::vector<int> a(cells), b(cells), c(cells);
        uint64_t s1 = 7, s2 = 7, s3 = 8;
        fillRandomGrid(n, s1, a.data());
        fillRandomGrid(n, s2, b.data());
        fillRandomGrid(n, s3, c.data());
        EXPECT_TRUE(isCompleteGrid(a, n)) << n;
        EXPECT_TRUE(isCompleteGrid(c, n)) << n;
        EXPECT_EQ(a, b) << n;
        EXPECT_EQ(s1, s2) << n;
        EXPECT_NE(a, c) << n;
    }
}

TEST_F(GenerateTest, RemovalLeavesAMinimalQuestionWithOneCompletion) {
    std::vector<int> grid(81);
    for (int i = 0; i < 81; ++i) grid[i] = testsupport::kSolution[i] - '0';
    std::vector<int> q = grid;
    uint64_t rng = 99;
    const int givens = reduceToMinimal(3, rng, q.data(), 18, 0);
    int placed = 0;
    for (int v : q) placed += v != 0;
    EXPECT_EQ(givens, placed);
    EXPECT_GE(givens, 18);
    std::vector<int> solution(81);
    EXPECT_EQ(countCompletions(q.data(), 3, 2, 0, solution.data()), ccOne);
    EXPECT_EQ(solution, grid);
    for (int i = 0; i < 81; ++i) {
        if (q[i] == 0) continue;
        const int kept = q[i];
        q[i] = 0;
        EXPECT_EQ(countCompletions(q.data(), 3, 2, 0, nullptr), ccMany) << "given " << i << " can go";
        q[i] = kept;
    }
}

TEST_F(GenerateTest, RemovalBelowTheLeastNumberOfGivensGivesUp) {
    std::vector<int> q(81);
    for (int i = 0; i < 81; ++i) q[i] = testsupport::kSolution[i] - '0';
    uint64_t rng = 99;
    EXPECT_EQ(reduceToMinimal(3, rng, q.data(), 80, 0), -1);
}

TEST_F(GenerateTest, GradingPrintsNothingAndLeavesTheSolverAsItWas) {
    // Trials three levels deep: "Hard+" in an ordinary run.
    const char* text = "12..4......5.69.1...9...5.........7.7...52.9..3......2.9.6...5.4..9..8.1..3...9.4";
    std::vector<int> q(81);
    for (int i = 0; i < 81; ++i) q[i] = text[i] >= '1' && text[i] <= '9' ? text[i] - '0' : 0;
    setSize(4);
    defaultSolver().trialCount = 123;
    defaultSolver().timeLimit = 45;
    defaultSolver().progressInterval = 6;
    int level = -1;
    EXPECT_EQ(capture([&] { level = gradeQuestion(3, q.data(), 15); }), "");
    EXPECT_EQ(level, 4);
    EXPECT_STREQ(levelWord(level), "Hard+");
    EXPECT_EQ(boxSize, 4);
    EXPECT_EQ(defaultSolver().trialCount, 123);
    EXPECT_EQ(defaultSolver().timeLimit, 45);
    EXPECT_EQ(defaultSolver().progressInterval, 6);
}

TEST_F(GenerateTest, AnAttemptSeedChainIsFixed) {
    GeneratedQuestion a, b;
    const int la = makeAttempt(5, 3, 18, 15, a);
    const int lb = makeAttempt(5, 3, 18, 15, b);
    EXPECT_EQ(la, lb);
    EXPECT_EQ(a.givens, b.givens);
    EXPECT_EQ(a.seed, 5u);
    EXPECT_NE(nextAttemptSeed(5), 5u);
    EXPECT_EQ(nextAttemptSeed(5), nextAttemptSeed(5));
}

}  // namespace
