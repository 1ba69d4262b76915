// The generator's removal test: whether a grid has a completion with
// another number in one cell, by the counter (countOtherCompletions) and by
// the clause-learning search (otherCompletion), on hand-built grids of all
// three sizes, and the two against each other on drawn grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/board.h"
#include "count/count.h"
#include "engine/generate.h"
#include "test_support.h"

namespace {

using testsupport::Grid;
using testsupport::fromDigits;
using testsupport::patternGrid;

struct OtherCase {
    std::string name;
    int n;
    Grid grid;  // cell is empty in it
    int cell;
    int number;  // left out of cell
    bool other;  // a completion has another number there
};

std::vector<OtherCase> otherCases() {
    std::vector<OtherCase> cases;
    const char* hard = "85...24..72......9..4.........1.7..23.5...9...4...........8..7..17..........36.4.";
    // Its one completion has 9 in cell 2.
    cases.push_back({"hard 9x9, the answer's number left out", 3, fromDigits(hard), 2, 9, false});
    cases.push_back({"hard 9x9, another number left out", 3, fromDigits(hard), 2, 1, true});
    for (int n = 3; n <= 5; ++n) {
        const int side = n * n;
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const Grid full = patternGrid(n);

        Grid lone = full;
        lone[0] = 0;
        cases.push_back({"lone gap " + size, n, lone, 0, full[0], false});

        Grid onePerRow = full;
        for (int r = 0; r < side; ++r) onePerRow[r * side + (r * 7) % side] = 0;
        cases.push_back({"one gap a row " + size, n, onePerRow, side + 7 % side, full[side + 7 % side], false});

        // With every 1 and 2 open, swapping them gives a second completion.
        Grid swap = full;
        int first = -1;
        for (int i = 0; i < side * side; ++i)
            if (swap[i] == 1 || swap[i] == 2) {
                if (first < 0) first = i;
                swap[i] = 0;
            }
        cases.push_back({"two numbers open " + size, n, swap, first, full[first], true});

        cases.push_back({"empty " + size, n, Grid(side * side, 0), side * side - 1, 1, true});
    }
    return cases;
}

// Whether full is a completion of grid: every given kept, every row,
// column and box holding each number once.
bool completes(const Grid& grid, const Grid& full, int n) {
    const int side = n * n;
    for (int i = 0; i < side * side; ++i)
        if (full[i] < 1 || full[i] > side || (grid[i] != 0 && grid[i] != full[i])) return false;
    for (int u = 0; u < side; ++u) {
        std::vector<int> row, col, box;
        for (int p = 0; p < side; ++p) {
            row.push_back(full[u * side + p]);
            col.push_back(full[p * side + u]);
            box.push_back(full[((u / n) * n + p / n) * side + (u % n) * n + p % n]);
        }
        for (std::vector<int>* unit : {&row, &col, &box}) {
            std::sort(unit->begin(), unit->end());
            for (int p = 0; p < side; ++p)
                if ((*unit)[p] != p + 1) return false;
        }
    }
    return true;
}

TEST(OtherCompletion, FindsAnotherNumberOrProvesThereIsNone) {
    for (const OtherCase& c : otherCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.grid[c.cell], 0);
        const Grid full = patternGrid(c.n);
        const int want = c.other ? 1 : 0;
        EXPECT_EQ(countOtherCompletions(c.grid.data(), c.n, c.cell, c.number, 0, nullptr), want);
        EXPECT_EQ(countOtherCompletions(c.grid.data(), c.n, c.cell, c.number, 0, full.data()), want);
        EXPECT_EQ(otherCompletion(c.grid.data(), c.n, c.cell, c.number, nullptr, 0), want);
        EXPECT_EQ(otherCompletion(c.grid.data(), c.n, c.cell, c.number, full.data(), 0), want);
        if (!c.other) continue;
        // The completion found comes back, with another number at the cell.
        Grid counted(c.grid.size(), 0), learnt(c.grid.size(), 0);
        countOtherCompletions(c.grid.data(), c.n, c.cell, c.number, 0, full.data(), counted.data());
        otherCompletion(c.grid.data(), c.n, c.cell, c.number, full.data(), 0, learnt.data());
        for (const Grid* found : {&counted, &learnt}) {
            EXPECT_TRUE(completes(c.grid, *found, c.n));
            EXPECT_NE((*found)[c.cell], c.number);
        }
    }
}

// A count of a Board that finds two completions hands both back, on every
// size (the bit-board counter on 9 x 9, the general one on the others).
TEST(CountCompletions, HandsBackTwoDifferentCompletions) {
    for (int n = 3; n <= 5; ++n) {
        SCOPED_TRACE(n * n);
        Grid swap = patternGrid(n);
        for (int& v : swap)
            if (v == 1 || v == 2) v = 0;
        testsupport::useBoxEdge(n);
        Board b;
        ASSERT_EQ(initBoard(0, swap.data(), b), 0);
        Grid first(swap.size(), 0), second(swap.size(), 0);
        EXPECT_EQ(countBoardCompletions(b, 2, 0, first.data(), second.data()), ccMany);
        EXPECT_TRUE(completes(swap, first, n));
        EXPECT_TRUE(completes(swap, second, n));
        EXPECT_NE(first, second);
    }
}

TEST(OtherCompletion, GridsWithoutCompletionHaveNoOther) {
    for (int n = 3; n <= 5; ++n) {
        const int side = n * n;
        SCOPED_TRACE(side);
        // The last cell of row 0 sees every number.
        Grid blocked(side * side, 0);
        for (int c = 0; c < side - 1; ++c) blocked[c] = c + 1;
        blocked[side * side - 1] = side;
        EXPECT_EQ(countOtherCompletions(blocked.data(), n, side, 1, 0, nullptr), ccNone);
        EXPECT_EQ(otherCompletion(blocked.data(), n, side, 1, nullptr, 0), ccNone);
    }
}

TEST(OtherCompletion, ReportsUnknownWhenTheBudgetRunsOut) {
    Grid hard = fromDigits("85...24..72......9..4.........1.7..23.5...9...4...........8..7..17..........36.4.");
    // Another number at cell 2 needs a search to rule out; either search
    // may settle it at once, but never goes on beyond its budget.
    const int counted = countOtherCompletions(hard.data(), 3, 2, 9, 1, nullptr);
    EXPECT_TRUE(counted == ccNone || counted == ccUnknown) << counted;
    const int learnt = otherCompletion(hard.data(), 3, 2, 9, nullptr, 1);
    EXPECT_TRUE(learnt == ccNone || learnt == ccUnknown) << learnt;
    EXPECT_LE(clauseConflicts(), 2);
    // A finding needs no budget beyond the search that reaches it.
    EXPECT_EQ(countOtherCompletions(hard.data(), 3, 2, 1, 1000, nullptr), 1);
    // Settled before any search: no budget needed.
    Grid full = patternGrid(3);
    const int kept = full[0];
    full[0] = 0;
    EXPECT_EQ(otherCompletion(full.data(), 3, 0, kept, nullptr, 1), ccNone);
}

// Drawn grids with some givens left out: the two searches agree on the
// cells tried, and on 9 x 9, where they find none, no other single number
// at the cell has a completion by the plain count either.
TEST(OtherCompletion, BothSearchesAgreeOnDrawnGrids) {
    for (int n = 3; n <= 5; ++n) {
        const int side = n * n, cells = side * side;
        SCOPED_TRACE(side);
        uint64_t rng = 2024 + n;
        Grid full(cells);
        fillRandomGrid(n, rng, full.data());
        Grid grid = full;
        // Leave out about half the cells (55 % on 16 x 16).
        const unsigned percent = n == 3 ? 50 : n == 4 ? 55 : 50;
        for (int i = 0; i < cells; ++i)
            if (nextRandom(rng) % 100 < percent) grid[i] = 0;
        int none = 0, other = 0;
        for (int cell = 0; cell < cells; cell += n == 3 ? 1 : 7) {
            if (grid[cell] != 0) continue;
            const int counted = countOtherCompletions(grid.data(), n, cell, full[cell], 0, full.data());
            const int learnt = otherCompletion(grid.data(), n, cell, full[cell], full.data(), 0);
            ASSERT_NE(counted, ccUnknown);
            EXPECT_EQ(counted, learnt) << "cell " << cell;
            if (counted == ccNone) {
                ++none;
                if (n != 3) continue;
                Grid tried = grid;
                for (int k = 1; k <= side; ++k) {
                    if (k == full[cell]) continue;
                    tried[cell] = k;
                    EXPECT_EQ(countCompletions(tried.data(), n, 1, 0, nullptr), ccNone) << "cell " << cell << " number " << k;
                }
            } else {
                ++other;
            }
        }
        EXPECT_GT(none, 0);
        EXPECT_GT(other, 0);
    }
}

}  // namespace

namespace {

// Minimal 16 x 16 questions made by the generator (whose removal test is
// the clause-learning search): the general counter, with its box/line
// locking, finds exactly their one completion, and with a given left out two
// or more. A locking step that removes a candidate it should keep loses
// completions here. (25 x 25 grids run the same code and take minutes.)
TEST(CountCompletions, LockingKeepsTheCompletionsOfMinimalQuestions) {
    for (int n = 4; n <= 4; ++n) {
        const int side = n * n, cells = side * side;
        SCOPED_TRACE(side);
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            uint64_t rng = seed * 7919;
            Grid full(cells), question(cells);
            fillRandomGrid(n, rng, full.data());
            question = full;
            if (reduceToMinimal(n, rng, question.data(), 0, 0) < 0) continue;
            Grid found(cells, 0);
            ASSERT_EQ(countCompletions(question.data(), n, 2, 0, found.data()), ccOne) << "seed " << seed;
            EXPECT_EQ(found, full);
            int tried = 0;
            for (int i = 0; i < cells && tried < 12; i += 7) {
                if (question[i] == 0) continue;
                ++tried;
                Grid less = question;
                less[i] = 0;
                EXPECT_EQ(countCompletions(less.data(), n, 2, 0, nullptr), ccMany) << "seed " << seed << " cell " << i;
            }
        }
    }
}

}  // namespace

namespace {

// A 25 x 25 grid on which the clause-learning search, led into the wrong
// branch, meets tens of thousands of contradictions: enough learnt clauses
// to fill half the clause store, so that restarts compact it again and again.
//   Row 0 leaves m cells free (columns 0 .. m-1); the rest of its first two
//   boxes holds 25, 24, ... . Numbers 1 .. m+1 stand in rows 1-4 of boxes
//   2, 3 and 4, so in row 0 they fit only into the m free cells, unless m+1
//   goes into box 4's part of row 0: box 4 lacks m+1 at X = (1, 20), whose
//   candidates are cut down to m+1 and one other number (givens in row 1's
//   free boxes, then below the band in X's column). With X = m+1, m+1
//   numbers would share m cells. The last three rows are given from a
//   completion with X holding its other number.
// The query: a completion with another number than 1 in cell 0, with m+1
// preferred at X. There is one (the general counter finds it); the clause
// search first fails in the branch X = m+1 for long.
struct Trap {
    Grid grid;
    Grid completion;  // one completion of grid (X holds its other number)
    Grid phase;       // m+1 at X, nothing preferred elsewhere
    int x;
};

Trap trapGrid(int m) {
    const int n = 5, side = 25, cells = 625, free = 2, shut = n - free, top = m + 1;
    Trap t;
    t.grid.assign(cells, 0);
    const int shift = ((-(top + shut - 1)) % (n - 1) + (n - 1)) % (n - 1);
    for (int b = 0; b < shut; ++b) {
        int used[n] = {};
        for (int s = top; s >= 1; --s) {
            const int r = 1 + (s + b + shift) % (n - 1);
            t.grid[r * side + (free + b) * n + used[r]++] = s;
        }
    }
    t.x = side + (n - 1) * n;
    EXPECT_EQ(t.grid[t.x], top);
    t.grid[t.x] = 0;
    for (int c = m, k = side; c < free * n; ++c, --k) t.grid[c] = k;
    // X's candidates other than top and the largest one go into row 1's free
    // boxes, as many as leave room there for the numbers up to top that row
    // 1 lacks, and then below the band in X's column.
    std::vector<bool> seen(side + 1, false);
    for (int i = 0; i < side; ++i) {
        seen[t.grid[side + i]] = true;
        seen[t.grid[i * side + t.x % side]] = true;
        seen[t.grid[(i / n) * side + (n - 1) * n + i % n]] = true;
    }
    int other = side;
    while (seen[other] || other == top) --other;
    int room = free * n;
    for (int k = 1; k <= top; ++k)
        if (std::find(t.grid.begin() + side, t.grid.begin() + 2 * side, k) == t.grid.begin() + 2 * side) --room;
    int c = 0, below = n;
    for (int k = 1; k <= side; ++k) {
        if (seen[k] || k == top || k == other) continue;
        while (c < free * n && t.grid[side + c] != 0) ++c;
        if (room-- > 0) t.grid[side + c] = k;
        else t.grid[(below++) * side + t.x % side] = k;
    }
    Grid withOther = t.grid;
    withOther[t.x] = other;
    t.completion.assign(cells, 0);
    EXPECT_EQ(countCompletions(withOther.data(), n, 1, 0, t.completion.data()), ccOne);
    for (int i = 22 * side; i < cells; ++i) t.grid[i] = t.completion[i];
    t.phase.assign(cells, 0);
    t.phase[t.x] = top;
    return t;
}

// The clause store compacted under a long search keeps every learnt clause
// whole (its size, then its literals): the search never denies the
// completion that the general counter finds. It runs out of its budget of
// contradictions, or finds a completion. Each search runs in a child
// process, so that a store that is no longer sound shows as a failure.
TEST(OtherCompletion, CompactedLearntClausesKeepTheAnswer) {
    for (int m : {6, 8}) {
        SCOPED_TRACE("m = " + std::to_string(m));
        const Trap t = trapGrid(m);
        ASSERT_EQ(t.grid[0], 0);
        EXPECT_EQ(countOtherCompletions(t.grid.data(), 5, 0, 1, 0, t.completion.data()), ccOne);
        testsupport::ChildResult child = testsupport::runInChild([&] {
            Grid found(625, 0);
            const int r = otherCompletion(t.grid.data(), 5, 0, 1, t.phase.data(), 60000, found.data());
            std::printf("%d %ld %d\n", r, clauseConflicts(), r == ccOne && found[0] != 1 && completes(t.grid, found, 5));
        });
        ASSERT_EQ(child.status, 0) << "the search did not end normally";
        int result = -2, valid = 0;
        long conflicts = 0;
        ASSERT_EQ(std::sscanf(child.out.c_str(), "%d %ld %d", &result, &conflicts, &valid), 3) << child.out;
        EXPECT_NE(result, ccNone);
        if (result == ccOne) {
            EXPECT_EQ(valid, 1);
        }
        // The store is half full (learnt clauses of about 70 literals) after
        // some 32,000 contradictions.
        if (result == ccUnknown) {
            EXPECT_GT(conflicts, 60000);
        }
    }
}

}  // namespace
