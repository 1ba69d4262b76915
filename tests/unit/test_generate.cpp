// The question generator's pieces: random complete grids, removal down to a
// minimal question, and the silent grading solve.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "count/count.h"
#include "engine/generate.h"
#include "engine/solve.h"
#include "test_support.h"

namespace {

using testsupport::capture;

// Puts each row, column and box into a bit mask, number v setting bit v-1, and compares it with
// the mask of all side bits; a repeated number leaves some other bit unset, so the unit falls
// short. For example, a 9 x 9 row holding 3 twice and no 7 gives 511 with bit 6 clear.
bool isCompleteGrid(const std::vector<int>& g, int n) {
    const int side = n * n;
    for (int u = 0; u < side; ++u) {
        uint32_t row = 0, col = 0, box = 0;
        for (int i = 0; i < side; ++i) {
            row |= 1u << (g[u * side + i] - 1);
            col |= 1u << (g[i * side + u] - 1);
            // Box u starts at row (u / n) * n and column (u % n) * n; i walks its cells row by
            // row, n to a row. For example, with n = 3, box 4 and i = 5, the cell is row 4, column
            // 5.
            box |= 1u << (g[((u / n) * n + i / n) * side + (u % n) * n + i % n] - 1);
        }
        // On 25 x 25 this is 2^25 - 1, which still fits in the 32-bit masks.
        const uint32_t full = (1u << side) - 1;
        if (row != full || col != full || box != full) return false;
    }
    return true;
}

class GenerateTest : public testsupport::EngineTest {};

// Seeds 7 and 7 must give the same grid and leave equal seed values behind. Seed 8 must give
// another grid. Every size from 9 x 9 to 25 x 25 is checked.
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

// Checks minimality in three steps: the count returned matches the nonzero cells, a count up to 2
// finds exactly one completion (the grid it started from), and removing any single given brings a
// second completion.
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
        // Each given is put back before the next is tried, so every removal is tested against the
        // minimal question itself.
        EXPECT_EQ(countCompletions(q.data(), 3, 2, 0, nullptr), ccMany) << "given " << i << " can go";
        q[i] = kept;
    }
}

// With 80 as the least number of givens allowed, the call gives up and returns -1 rather than a
// count of givens.
TEST_F(GenerateTest, RemovalBelowTheLeastNumberOfGivensGivesUp) {
    std::vector<int> q(81);
    for (int i = 0; i < 81; ++i) q[i] = testsupport::kSolution[i] - '0';
    uint64_t rng = 99;
    EXPECT_EQ(reduceToMinimal(3, rng, q.data(), 80, 0), -1);
}

// Sets the default box edge to 4 and three odd solver settings, then grades a 9 x 9 question. The
// grade must print nothing and leave the edge and all three settings exactly as they were.
TEST_F(GenerateTest, GradingPrintsNothingAndLeavesTheSolverAsItWas) {
    // Trials three levels deep: "Hard+" in an ordinary run.
    const char* text = "12..4......5.69.1...9...5.........7.7...52.9..3......2.9.6...5.4..9..8.1..3...9.4";
    std::vector<int> q(81);
    // Digits 1 to 9 are kept; dots and any other character become 0, an empty cell.
    for (int i = 0; i < 81; ++i) q[i] = text[i] >= '1' && text[i] <= '9' ? text[i] - '0' : 0;
    testsupport::useBoxEdge(4);
    defaultSolver().trialCount = 123;
    defaultSolver().timeLimit = 45;
    defaultSolver().progressInterval = 6;
    int level = -1;
    EXPECT_EQ(capture([&] { level = gradeQuestion(3, q.data(), 15); }), "");
    EXPECT_EQ(level, 4);
    EXPECT_STREQ(levelWord(level), "Hard+");
    EXPECT_EQ(testsupport::defaultGeometry().edge, 4);
    EXPECT_EQ(defaultSolver().trialCount, 123);
    EXPECT_EQ(defaultSolver().timeLimit, 45);
    EXPECT_EQ(defaultSolver().progressInterval, 6);
}

// Each case lists a 9 x 9 cell and its orbit under one symmetry, with the cell itself first. For
// example, a quarter turn of cell 1 (row 0, column 1) gives 17 (row 1, column 8), then 79 (row 8,
// column 7), then 63 (row 7, column 0). The centre cell 40 is alone in its orbit.
TEST_F(GenerateTest, SymmetryOrbitsAreClosedAndNamed) {
    // (symmetry, cell of 9 x 9, its orbit as a set)
    struct Case {
        int symmetry, cell;
        std::set<int> orbit;
    };
    const Case cases[] = {
        {symNone, 10, {10}},
        {symRotate180, 1, {1, 79}},
        {symRotate90, 0, {0, 8, 80, 72}},
        {symRotate90, 1, {1, 17, 79, 63}},
        {symMirrorLeftRight, 9, {9, 17}},
        {symMirrorUpDown, 9, {9, 63}},
        {symDiagonals, 1, {1, 9, 71, 79}},
        {symDiagonals, 0, {0, 80}},
        {symDiagonals, 40, {40}},
        {symRotate90, 40, {40}},
    };
    for (const Case& c : cases) {
        int orbit[4];
        const int size = symmetryOrbit(3, c.symmetry, c.cell, orbit);
        EXPECT_EQ(orbit[0], c.cell);
        EXPECT_EQ(std::set<int>(orbit, orbit + size), c.orbit) << c.symmetry << " " << c.cell;
    }
    // Every cell of every size lies in the orbit of each member of its own.
    for (int n = 3; n <= 5; ++n)
        for (int s = 0; s < kSymmetries; ++s)
            for (int cell = 0; cell < n * n * n * n; ++cell) {
                int orbit[4], other[4];
                const int size = symmetryOrbit(n, s, cell, orbit);
                for (int i = 0; i < size; ++i) {
                    const int otherSize = symmetryOrbit(n, s, orbit[i], other);
                    ASSERT_EQ(std::set<int>(orbit, orbit + size), std::set<int>(other, other + otherSize))
                        << n << " " << s << " " << cell;
                }
            }
    EXPECT_STREQ(symmetryName(symNone), "none");
    EXPECT_STREQ(symmetryName(symRotate180), "rotation 180");
    EXPECT_STREQ(symmetryName(symDiagonals), "both diagonals");
}

// Givens are removed by whole orbits, so each check clears every member of a given's orbit
// together. It also confirms that the question left is symmetric.
TEST_F(GenerateTest, BoundedRemovalKeepsTheLevelAndNoGivenCanGo) {
    // Each bound 1..4, without and with a symmetry: the question left is
    // unique, solved at its level (at most the bound), symmetric, and no
    // orbit of givens can go without a second completion or a level above.
    for (int symmetry : {symNone, symRotate180}) {
        for (int bound = 1; bound <= 4; ++bound) {
            std::vector<int> q(81);
            for (int i = 0; i < 81; ++i) q[i] = testsupport::kSolution[i] - '0';
            uint64_t rng = 1000 + bound;
            int level = 0;
            long trials = -1;
            const int givens = reduceBounded(3, rng, q.data(), 18, 0, symmetry, bound, &level, &trials);
            int placed = 0;
            for (int v : q) placed += v != 0;
            EXPECT_EQ(givens, placed);
            EXPECT_GE(givens, 18);
            EXPECT_GE(level, 1);
            EXPECT_LE(level, bound);
            EXPECT_EQ(gradeQuestion(3, q.data(), 0), level);
            EXPECT_EQ(countCompletions(q.data(), 3, 2, 0, nullptr), ccOne);
            for (int i = 0; i < 81; ++i) {
                if (q[i] == 0) continue;
                int orbit[4];
                const int size = symmetryOrbit(3, symmetry, i, orbit);
                std::vector<int> r = q;
                for (int j = 0; j < size; ++j) {
                    EXPECT_NE(q[orbit[j]], 0) << "not symmetric at " << orbit[j];
                    r[orbit[j]] = 0;
                }
                const bool unique = countCompletions(r.data(), 3, 2, 0, nullptr) == ccOne;
                // A grade is only asked for when the question stays unique. A grade of 0 also
                // counts as the orbit having to stay.
                const int rLevel = unique ? gradeQuestion(3, r.data(), 0) : 0;
                EXPECT_TRUE(!unique || rLevel == 0 || rLevel > bound) << "bound " << bound << ": given " << i
                                                                        << " can go";
            }
        }
    }
}

// With a floor of 60 givens, removal stops at exactly 60, and so full a question grades at level
// 1.
TEST_F(GenerateTest, BoundedRemovalStopsAtTheLeastNumberOfGivens) {
    std::vector<int> q(81);
    for (int i = 0; i < 81; ++i) q[i] = testsupport::kSolution[i] - '0';
    uint64_t rng = 7;
    int level = 0;
    long trials = 0;
    EXPECT_EQ(reduceBounded(3, rng, q.data(), 60, 0, symNone, 5, &level, &trials), 60);
    EXPECT_EQ(level, 1);
}

// The five questions are three 9 x 9 texts and two 16 x 16 questions made by attempts with seeds 3
// and 5. Grading each with its proved answer must give the same level and trial count as grading
// without it.
TEST_F(GenerateTest, GradingWithTheKnownAnswerGivesTheSameLevelAndTrials) {
    // The generator hands the grading solve the completion it has just
    // proved unique; the solve must grade exactly as when it counts itself.
    std::vector<std::pair<int, std::vector<int>>> questions;
    for (const char* text : {"........8..3...4...9..2..6.....79.......612...6.5.2.7...8...5...1.....2.4.5.....3",
                             "..2...7...1.....6.5......18....37.......49.....41.23....3.2.9...8.....5.6.......2",
                             "..5...987.4..5...1..7......2...48....9.1.....6..2.....3..6..2.......9.7.......5.."})
        questions.push_back({3, testsupport::fromDigits(text)});
    for (uint64_t seed : {3u, 5u}) {
        GeneratedQuestion made;
        const GenerateRequest request = {4, 5, symNone, rmMinimal, 0};
        ASSERT_GE(makeAttempt(seed, request, made), 1);
        // 256 is the cell count of 16 x 16.
        questions.push_back({4, std::vector<int>(made.question, made.question + 256)});
    }
    long trialsSeen = 0;
    for (auto& [edge, q] : questions) {
        std::vector<int> answer(q.size());
        // Counting up to 2 both proves one completion and hands back the answer that is passed to
        // the second grading.
        ASSERT_EQ(countCompletions(q.data(), edge, 2, 0, answer.data()), ccOne);
        long counting = -1, known = -2;
        const int level = gradeQuestion(edge, q.data(), 0, &counting);
        EXPECT_EQ(gradeQuestion(edge, q.data(), 0, &known, answer.data()), level);
        EXPECT_EQ(known, counting);
        trialsSeen += counting;
    }
    // Without trials in at least one question, equal counts would only compare zeros.
    EXPECT_GT(trialsSeen, 0);  // the table reaches the trial search
}

// Searches for a rectangle whose diagonal corners hold equal numbers, so swapping the two numbers
// gives a second grid. Emptying its four cells leaves a question with more than one completion,
// which grades 0 silently.
TEST_F(GenerateTest, GradingAQuestionWithTwoCompletionsPrintsNothing) {
    // The grid without the four cells of a rectangle over two boxes whose
    // two numbers can swap: exactly two completions, a vague solve.
    std::vector<int> q(81);
    for (int i = 0; i < 81; ++i) q[i] = testsupport::kSolution[i] - '0';
    bool found = false;
    for (int r1 = 0; r1 < 9 && !found; ++r1)
        for (int r2 = r1 + 1; r2 < 9 && !found; ++r2)
            for (int c1 = 0; c1 < 9 && !found; ++c1)
                for (int c2 = c1 + 1; c2 < 9 && !found; ++c2) {
                    // Rows in one band XOR columns in one stack puts the corners in exactly two
                    // boxes. Both would put all four corners in one box, and neither would spread
                    // them over four boxes.
                    const bool twoBoxes = (r1 / 3 == r2 / 3) != (c1 / 3 == c2 / 3);
                    // Diagonal pairs must match. For example, a 5 at the top left and bottom right
                    // with 8 at the other corners can swap to give 8 and 5.
                    if (!twoBoxes || q[r1 * 9 + c1] != q[r2 * 9 + c2] || q[r1 * 9 + c2] != q[r2 * 9 + c1]) continue;
                    q[r1 * 9 + c1] = q[r1 * 9 + c2] = q[r2 * 9 + c1] = q[r2 * 9 + c2] = 0;
                    found = true;
                }
    ASSERT_TRUE(found);
    ASSERT_EQ(countCompletions(q.data(), 3, 2, 0, nullptr), ccMany);
    int level = -1;
    EXPECT_EQ(capture([&] { level = gradeQuestion(3, q.data(), 0); }), "");
    EXPECT_EQ(level, 0);
}

TEST_F(GenerateTest, RemovalAndGiveUpFollowSizeAndLevel) {
    // (box edge, level, removal)
    const int table[][3] = {{3, 0, rmMinimal}, {3, 1, rmBounded}, {3, 4, rmBounded}, {3, 5, rmMinimal},
                            {4, 0, rmMinimal}, {4, 2, rmBounded}, {4, 5, rmMinimal}, {5, 0, rmBounded},
                            {5, 1, rmBounded}, {5, 5, rmBounded}};
    // Each table row holds box edge, level and the removal method expected.
    for (const auto& row : table) EXPECT_EQ(defaultRemoval(row[0], row[1]), row[2]) << row[0] << "/" << row[1];
    EXPECT_EQ(attemptsWithoutFind(3, 0), 100);
    EXPECT_EQ(attemptsWithoutFind(3, 1), 500);
    EXPECT_EQ(attemptsWithoutFind(3, 5), 2000);
    EXPECT_EQ(attemptsWithoutFind(4, 0), 20);
    EXPECT_EQ(attemptsWithoutFind(5, 3), 20);
}

// Bounded removal must always yield a graded question. Minimal removal may fail here, and such
// attempts are skipped. In every question kept, a cell and each member of its orbit are either all
// given or all empty.
TEST_F(GenerateTest, SymmetricAttemptsGiveSymmetricQuestions) {
    for (int s = 1; s < kSymmetries; ++s) {
        for (int removal : {rmMinimal, rmBounded}) {
            const GenerateRequest request = {3, 0, s, removal, 18};
            GeneratedQuestion g;
            // s * 10 + removal gives each pair of symmetry and removal method its own seed.
            const int level = makeAttempt(static_cast<uint64_t>(s * 10 + removal), request, g);
            if (removal == rmBounded) {
                EXPECT_GE(level, 1);
            }
            if (level < 1) continue;
            EXPECT_EQ(g.symmetry, s);
            for (int i = 0; i < 81; ++i) {
                int orbit[4];
                const int size = symmetryOrbit(3, s, i, orbit);
                for (int j = 1; j < size; ++j)
                    EXPECT_EQ(g.question[i] != 0, g.question[orbit[j]] != 0) << s << " cell " << i;
            }
        }
    }
}

// Two attempts from seed 5 must agree on level and givens and record 5 as their seed. The next
// seed must be fixed and differ from 5.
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
