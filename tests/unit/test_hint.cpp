// The next deduction from a person's position (engine/hint.h): each kind of
// answer from a small position, and the soundness of a step with removals
// against the question's completion.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/hint.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// forum_hardest_1106 #1 and its one completion.
const char kHardest[] = "........8..3...4...9..2..6.....79.......612...6.5.2.7...8...5...1.....2.4.5.....3";
const char kHardestAnswer[] = "621943758783615492594728361142879635357461289869532174238197546916354827475286913";

Grid withCells(Grid g, const std::vector<std::pair<int, int>>& cells) {
    for (auto [i, v] : cells) g[static_cast<size_t>(i)] = v;
    return g;
}

struct HintCase {
    const char* what;
    Grid question;
    Grid own;  // the own numbers (0 elsewhere)
    int kind;
    int cell;    // hkWrong: the wrong cell; hkStep: the placed cell (-1: not checked)
    int number;  // hkWrong: the own number there; hkStep: the number placed
    int wrong;
    const char* tag;  // hkStep with a cell: its tag
};

TEST(Hint, EachKindOfAnswer) {
    const Grid solution = fromDigits(kSolution);
    const Grid none(81, 0);
    // Row 1 open at r1c1 and r1c2 (5 and 3): the last cell of the row is
    // r1c2 once the person has put 5 in r1c1; without it the first open cell.
    const Grid twoOpen = withCells(solution, {{0, 0}, {1, 0}});
    // The four corners of a rectangle of two rows, two columns and two
    // boxes: 1 and 3 can be swapped, the question has two completions.
    const Grid rectangle = withCells(solution, {{3 * 9 + 5, 0}, {3 * 9 + 8, 0}, {4 * 9 + 5, 0}, {4 * 9 + 8, 0}});
    // Two 5s in row 1 among the givens.
    Grid clash = withCells(none, {{0, 5}, {4, 5}});
    for (int i = 9; i < 81; i += 5) clash[static_cast<size_t>(i)] = solution[static_cast<size_t>(i)];
    const Grid hardest = fromDigits(kHardest);
    const Grid answer = fromDigits(kHardestAnswer);
    Grid everyOpenCell(81, 0);
    for (int i = 0; i < 81; ++i) if (!hardest[static_cast<size_t>(i)]) everyOpenCell[static_cast<size_t>(i)] = answer[static_cast<size_t>(i)];

    const std::vector<HintCase> cases = {
        {"a wrong own number comes first, the first in row order", hardest,
         withCells(none, {{1, 2}, {9, 1}, {0, 5}}), hkWrong, 0, 5, 2, nullptr},
        {"an own number counts as placed", twoOpen, withCells(none, {{0, 5}}), hkStep, 1, 3, 0, "m1R"},
        {"without it the one open cell of column 1", twoOpen, none, hkStep, 0, 5, 0, "m1C"},
        // Box 3 of forum_hardest_1106 #1: 2 is kept out of row 3 (r3c5),
        // column 7 (r6c7) and column 8 (r8c8), and r1c9 holds 8.
        {"a hidden single: the only place of 2 in box 3", hardest, none, hkStep, 1 * 9 + 8, 2, 0, "m2B"},
        {"no completion: a clash among the givens", clash, none, hkNoCompletion, -1, 0, 0, nullptr},
        {"two completions: nothing to judge the own numbers by", rectangle, withCells(none, {{3 * 9 + 5, 1}}),
         hkMany, -1, 0, 0, nullptr},
        {"complete: every open cell filled rightly", hardest, everyOpenCell, hkComplete, -1, 0, 0, nullptr},
        {"an own number on a given that differs from it", hardest, withCells(none, {{8, 7}}), hkRefused, -1, 0, 0, nullptr},
        {"an own number on a given that equals it is the given", hardest, withCells(none, {{8, 8}}), hkStep, -1, 0, 0, nullptr},
    };
    auto v = std::make_unique<VokSolve>();
    vokInit(*v);
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.what);
        VokHint hint;
        EXPECT_EQ(vokHint(*v, c.question.data(), c.own.data(), 3, 0, hint), c.kind);
        EXPECT_EQ(hint.kind, c.kind);
        if (c.kind == hkWrong) {
            EXPECT_EQ(hint.cell, c.cell);
            EXPECT_EQ(hint.number, c.number);
            EXPECT_EQ(hint.wrong, c.wrong);
        } else if (c.kind == hkStep && c.cell >= 0) {
            EXPECT_EQ(hint.step.row * 9 + hint.step.col, c.cell);
            EXPECT_EQ(hint.step.num, c.number);
            EXPECT_STREQ(hint.step.tag, c.tag);
        } else if (c.kind != hkStep) {
            EXPECT_EQ(hint.cell, -1);
        }
    }
}

// The position of forum_hardest_1106 #1 after its first six placements:
// from there two pointing removals in box 7 come before the next placement.
// The step places the completion's number, and no removal takes a cell's
// own number of the completion; the proof and the candidates come with it.
TEST(Hint, RemovalsThenAStepAgreeWithTheCompletion) {
    const Grid hardest = fromDigits(kHardest);
    const Grid answer = fromDigits(kHardestAnswer);
    const Grid own = fromDigits("..........8......2....................................23.................7.2.....");
    auto v = std::make_unique<VokSolve>();
    vokInit(*v);
    VokHint hint;
    ASSERT_EQ(vokHint(*v, hardest.data(), own.data(), 3, 0, hint), hkStep);
    const OutcomeStep& step = hint.step;
    EXPECT_EQ(step.row, 4);
    EXPECT_EQ(step.col, 1);
    EXPECT_EQ(step.num, answer[static_cast<size_t>(step.row * 9 + step.col)]);
    EXPECT_TRUE(step.hasProof);
    ASSERT_EQ(step.removalsTo - step.removalsFrom, 2u);
    for (uint32_t k = step.removalsFrom; k < step.removalsTo; ++k) {
        const OutcomeRemoval& r = v->outcome.removals.items[k];
        ASSERT_GT(r.count, 0);
        for (int i = 0; i < r.count; ++i) {
            EXPECT_NE(r.numbers[i], answer[static_cast<size_t>(r.cells[i])]) << "removal " << k << " item " << i;
            EXPECT_EQ(r.cells[i] / 9, 7);  // row 8
        }
    }
    // The candidates before the step hold every cell's completion number.
    const uint32_t* masks = v->outcome.candidates.masks + step.candidatesAt;
    for (int i = 0; i < 81; ++i) {
        if (hardest[static_cast<size_t>(i)] || own[static_cast<size_t>(i)]) continue;
        EXPECT_TRUE(masks[i] & (1u << (answer[static_cast<size_t>(i)] - 1))) << "cell " << i;
    }
}

}  // namespace
