// The exact completion counter on hand-built grids of all three sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "count/count.h"
#include "test_support.h"

namespace {

using testsupport::Grid;
using testsupport::fromDigits;
using testsupport::patternGrid;

// Empties every cell that holds 1 or 2: swapping the two numbers everywhere
// gives a second completion.
void openTwoNumbers(Grid& g) {
    for (int& v : g)
        if (v == 1 || v == 2) v = 0;
}

struct CountCase {
    std::string name;
    int n;
    Grid grid;
    int want;
};

std::vector<CountCase> countCases() {
    std::vector<CountCase> cases;
    const char* hard = "85...24..72......9..4.........1.7..23.5...9...4...........8..7..17..........36.4.";
    cases.push_back({"hard 9x9", 3, fromDigits(hard), ccOne});
    cases.push_back({"full 9x9", 3, fromDigits(testsupport::kSolution), ccOne});
    cases.push_back({"empty 9x9", 3, Grid(81, 0), ccMany});
    for (int n = 3; n <= 5; ++n) {
        const int side = n * n;
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        Grid full = patternGrid(n);
        cases.push_back({"full " + size, n, full, ccOne});

        Grid onePerRow = full;
        for (int r = 0; r < side; ++r) onePerRow[r * side + (r * 7) % side] = 0;
        cases.push_back({"one gap a row " + size, n, onePerRow, ccOne});

        Grid swap = full;
        openTwoNumbers(swap);
        cases.push_back({"two numbers open " + size, n, swap, ccMany});

        // The two placed numbers of a row clash.
        Grid clash(side * side, 0);
        clash[0] = 1;
        clash[side - 1] = 1;
        cases.push_back({"duplicate in a row " + size, n, clash, ccNone});

        // No clash, but the last cell of row 0 sees every number.
        Grid blocked(side * side, 0);
        for (int c = 0; c < side - 1; ++c) blocked[c] = c + 1;
        blocked[side * side - 1] = side;
        cases.push_back({"cell without candidates " + size, n, blocked, ccNone});

        Grid outOfRange = full;
        outOfRange[5] = side + 1;
        cases.push_back({"number out of range " + size, n, outOfRange, ccNone});
    }
    cases.push_back({"empty 16x16", 4, Grid(256, 0), ccMany});
    cases.push_back({"empty 25x25", 5, Grid(625, 0), ccMany});
    return cases;
}

TEST(Counter, CountsZeroOneOrMany) {
    for (const CountCase& c : countCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(countCompletions(c.grid.data(), c.n, 2, 0, nullptr), c.want);
    }
}

TEST(Counter, WritesTheCompletionThatItFound) {
    const int n = 4;
    Grid full = patternGrid(n);
    Grid question = full;
    for (int i = 0; i < 256; i += 3) question[i] = 0;
    Grid solution(256, -1);
    ASSERT_EQ(countCompletions(question.data(), n, 2, 0, solution.data()), ccOne);
    EXPECT_EQ(solution, full);

    Grid hard = fromDigits("85...24..72......9..4.........1.7..23.5...9...4...........8..7..17..........36.4.");
    Grid answer(81);
    ASSERT_EQ(countCompletions(hard.data(), 3, 2, 0, answer.data()), ccOne);
    EXPECT_EQ(answer, fromDigits("859612437723854169164379528986147352375268914241593786432981675617425893598736241"));
}

TEST(Counter, LimitOneStopsAtTheFirstCompletion) {
    Grid empty(81, 0);
    EXPECT_EQ(countCompletions(empty.data(), 3, 1, 0, nullptr), ccOne);
}

TEST(Counter, ReportsUnknownWhenTheBudgetRunsOut) {
    // Two completions of the empty grid take more than one search node.
    Grid empty(81, 0);
    EXPECT_EQ(countCompletions(empty.data(), 3, 2, 1, nullptr), ccUnknown);
    // A grid that propagation alone settles needs no search node.
    Grid full = patternGrid(3);
    full[0] = 0;
    EXPECT_EQ(countCompletions(full.data(), 3, 2, 1, nullptr), ccOne);
}

TEST(Counter, RandomOrderGivesValidGridsThatFollowTheSeed) {
    for (int n = 3; n <= 5; ++n) {
        const int cells = n * n * n * n;
        Grid empty(cells, 0);
        Grid a(cells), b(cells), c(cells);
        uint64_t s1 = 42, s2 = 42, s3 = 43;
        ASSERT_EQ(countCompletions(empty.data(), n, 1, 0, a.data(), &s1), ccOne);
        ASSERT_EQ(countCompletions(empty.data(), n, 1, 0, b.data(), &s2), ccOne);
        ASSERT_EQ(countCompletions(empty.data(), n, 1, 0, c.data(), &s3), ccOne);
        EXPECT_EQ(a, b);
        EXPECT_NE(a, c);
        // A complete grid counts as its own one completion.
        EXPECT_EQ(countCompletions(a.data(), n, 2, 0, nullptr), ccOne);
    }
}

TEST(Counter, CountsTheNumbersPlacedOnABoard) {
    testsupport::useBoxEdge(3);
    Grid q = fromDigits("85...24..72......9..4.........1.7..23.5...9...4...........8..7..17..........36.4.");
    Board b;
    ASSERT_EQ(initBoard(0, q.data(), b), 0);
    Grid solution(81);
    EXPECT_EQ(countBoardCompletions(b, 2, 0, solution.data()), ccOne);
    EXPECT_EQ(solution[2], 9);

    // The Board's candidate masks narrow the search: without its answer's
    // number in one open cell, the Board has no completion left.
    Board narrowed = b;
    narrowed.cells[2].cmask &= ~numBit[9];
    EXPECT_EQ(countBoardCompletions(narrowed, 2, 0, nullptr), ccNone);
    // Down to the answer's number alone, it still has its one.
    narrowed = b;
    narrowed.cells[2].cmask = numBit[9];
    EXPECT_EQ(countBoardCompletions(narrowed, 2, 0, nullptr), ccOne);
}

TEST(Counter, NineByNineBitBoardsAgreeWithTheGeneralSearch) {
    // 9 x 9 counts go to the bit-board counter; with a random branch order
    // they take the general search. Both must give the same answer on grids
    // with none, one and many completions, and the same single completion.
    uint64_t rng = 7;
    int seen[3] = {0, 0, 0};
    for (int round = 0; round < 300; ++round) {
        Grid full(81);
        Grid empty(81, 0);
        ASSERT_EQ(countCompletions(empty.data(), 3, 1, 0, full.data(), &rng), ccOne);
        const int keep = 20 + round % 25;
        Grid q(81, 0);
        for (int i = 0; i < keep; ++i) {
            const int cell = static_cast<int>(nextRandom(rng) % 81);
            q[cell] = full[cell];
        }
        if (round % 3 == 0) q[nextRandom(rng) % 81] = static_cast<int>(nextRandom(rng) % 9) + 1;
        Grid a(81, 0), b(81, 0);
        uint64_t order = round;
        const int fast = countCompletions(q.data(), 3, 2, 0, a.data());
        const int general = countCompletions(q.data(), 3, 2, 0, b.data(), &order);
        ASSERT_EQ(fast, general) << "round " << round;
        if (fast == ccOne) {
            EXPECT_EQ(a, b) << "round " << round;
        }
        ++seen[fast];
    }
    EXPECT_GT(seen[ccNone], 0);
    EXPECT_GT(seen[ccOne], 0);
    EXPECT_GT(seen[ccMany], 0);
}

TEST(Counter, AVagueGridWritesTheCompletionsInTheSearchOrder) {
    // Two rectangles of the solution whose numbers can swap: rows 3 and 4 at
    // columns 5 and 8 (1 3 / 3 1), rows 6 and 7 at columns 3 and 8 (5 4 /
    // 4 5). Emptied, every one of the eight cells has two candidates and no
    // single follows, so the grid has four completions. The search takes the
    // first empty cell with two candidates, lower number first: row 3
    // column 5 gets 1 (the first rectangle as in the solution), then row 6
    // column 3 gets 4 (the second one swapped); the second completion found
    // goes back to the last choice only: both as in the solution.
    const Grid solution = fromDigits(testsupport::kSolution);
    Grid vague = solution;
    for (int cell : {3 * 9 + 5, 3 * 9 + 8, 4 * 9 + 5, 4 * 9 + 8, 6 * 9 + 3, 6 * 9 + 8, 7 * 9 + 3, 7 * 9 + 8})
        vague[cell] = 0;
    Grid swapped = solution;
    swapped[6 * 9 + 3] = 4, swapped[6 * 9 + 8] = 5, swapped[7 * 9 + 3] = 5, swapped[7 * 9 + 8] = 4;

    CountQuery q;
    q.grid = vague.data();
    q.boxEdge = 3;
    Grid first(81, 0), second(81, 0);
    q.solution = first.data();
    q.second = second.data();
    EXPECT_EQ(countCompletions(q), ccMany);
    EXPECT_EQ(first, swapped);
    EXPECT_EQ(second, solution);

    // Limit 1 writes the first one; a budget too small for the search
    // leaves the answer unknown.
    Grid only(81, 0);
    EXPECT_EQ(countCompletions(vague.data(), 3, 1, 0, only.data()), ccOne);
    EXPECT_EQ(only, swapped);
    EXPECT_EQ(countCompletions(vague.data(), 3, 2, 1, nullptr), ccUnknown);
}

}  // namespace
