// Reasons of the steps: the table of names and sentences, and the /E line
// of each method's placement on a small hand-built board.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/methods.h"
#include "engine/proof.h"
#include "report/reasons.h"
#include "support/msgjp.h"
#include "test_support.h"

using namespace testsupport;

namespace {

using Lines = std::vector<std::string>;

// Ids run from 1 to mdCount - 1, so entry 0 is not checked. Each other entry must sit at its own
// index and be found again by its tag through methodText.
TEST(Reasons, EveryMethodHasANameAndASentenceInBothLanguages) {
    // The table is the one list of methods: each entry at its id, with its
    // tag found again by the printed tag (m9:%2d as "m9:" and its depths).
    const Method* table = methodTable();
    for (int id = 1; id < mdCount; ++id) {
        const Method& m = table[id];
        EXPECT_EQ(id, m.id);
        ASSERT_NE(nullptr, m.tag) << id;
        const char* tag = m.tag;
        EXPECT_GT(std::strlen(m.name), 0u) << tag;
        EXPECT_GT(std::strlen(m.sentence), 0u) << tag;
        EXPECT_GT(std::strlen(m.nameJp), 0u) << tag;
        EXPECT_GT(std::strlen(m.sentenceJp), 0u) << tag;
        // The Japanese texts are among the message texts, with UTF-8 twins.
        EXPECT_NE(m.nameJp, jpUtf8(m.nameJp)) << tag;
        EXPECT_NE(m.sentenceJp, jpUtf8(m.sentenceJp)) << tag;
        // A removal has its own line; a placement is named by its step.
        EXPECT_EQ(m.removal, m.removalText != nullptr) << tag;
        EXPECT_EQ(m.removal, m.removalTextJp != nullptr) << tag;
        ASSERT_NE(nullptr, methodText(tag)) << tag;
        EXPECT_STREQ(tag, methodText(tag)->tag);
    }
    // "m9: 1" and "m9:12" both map to trial search whatever the printed depth. "m3R" resolves to
    // the row method, while methodOf(mdHiddenCol) also prints "m3R". An unknown tag or an empty
    // one gives nullptr.
    EXPECT_EQ(mdTrialSearch, methodText("m9: 1")->id);
    EXPECT_EQ(mdTrialSearch, methodText("m9:12")->id);
    EXPECT_EQ(mdHiddenRow, methodText("m3R")->id);
    EXPECT_STREQ("m3R", methodOf(mdHiddenCol).tag);
    EXPECT_EQ(nullptr, methodText("m5"));
    EXPECT_EQ(nullptr, methodText(""));
}

TEST(Reasons, JapaneseAndUtf8LinesAndAnUnknownTag) {
    // Row 3 and column 6, counted from zero, print as r4c7. Box index 5 prints as box 6.
    OutcomeStep step{3, 6, 5, Level::Easy, "m1B", suBox, 5, mdLastCellBox, mdNone, 0, false, {}, 0, 0, 0, 0, 0};
    char line[512];
    stepLine(step, false, false, line, sizeof line);
    EXPECT_STREQ("r4c7 = 5 (Easy) Last empty cell: the only empty cell of box 6", line);
    // With both flags set, the same step prints in Japanese.
    stepLine(step, true, true, line, sizeof line);
    EXPECT_STREQ("r4c7 = 5 (Easy) 最後の空きマス: ブロック 6 に残った空きマスはここだけ", line);

    // The depth 2 in the tenth field and the drop method mdPairBox become the "trials to depth 2"
    // text and the "after removals by naked pair in a box" tail.
    OutcomeStep trial{0, 0, 9, Level::HardPlus, "m9: 2", suNone, 0, mdTrialSearch, mdPairBox, 2, false, {}, 0, 0, 0, 0, 0};
    stepLine(trial, false, false, line, sizeof line);
    EXPECT_STREQ("r1c1 = 9 (Hard+) Trial search: trials to depth 2 show that only 9 leads to a solution here, "
                 "after removals by naked pair in a box",
                 line);
    stepLine(trial, true, true, line, sizeof line);
    EXPECT_STREQ("r1c1 = 9 (Hard+) 試行による探索: 深さ 2 までの試行で、ここで解にいたるのは 9 だけ"
                 "（ブロックのネイキッドペアによる候補削除の後）",
                 line);

    // An unknown tag with mdNone prints the tag itself as the reason.
    OutcomeStep odd{0, 0, 1, Level::Easy, "zz", suNone, 0, mdNone, mdNone, 0, false, {}, 0, 0, 0, 0, 0};
    stepLine(odd, false, false, line, sizeof line);
    EXPECT_STREQ("r1c1 = 1 (Easy) zz", line);
    // Cut to the room given, always ended.
    char small[12];
    // Twelve bytes hold eleven characters and the terminator; "r4c7 = 5 (E" is exactly eleven.
    stepLine(step, false, false, small, sizeof small);
    EXPECT_STREQ("r4c7 = 5 (E", small);
}

class ReasonTest : public EmptyBoardTest {
public:
    using EmptyBoardTest::setCands;
    // fix must return 0. The ASSERT ends only this helper, not the test that calls it.
    void given(int r, int c, int num) { ASSERT_EQ(0, fix(r, c, num, b, 0, mdNone)) << r << "," << c; }
    void givenFromSolution(int r, int c) { given(r, c, solutionAt(r, c)); }
    // The candidate is removed only if present, which keeps ccntr equal to the mask's bit count.
    // planesValid and twoValid are cleared because the mask changed.
    void takeOut(int r, int c, int k) {
        Cell& cell = cellAt(b, r, c);
        if (cell.cmask & numBit[k]) {
            cell.cmask &= ~numBit[k];
            --cell.ccntr;
            b.planesValid = 0;
            b.twoValid = 0;
        }
    }
protected:
    // The /E lines that body prints.
    Lines explained(const std::function<void()>& body) {
        // bfPilot is set and explain is on only while body runs. capture gathers what it prints,
        // split into lines.
        b.flags |= bfPilot;
        defaultSolver().explain = true;
        std::string out = capture(body);
        defaultSolver().explain = false;
        return splitLines(out);
    }
    // explain is reset here too, so a case that fails inside body does not leave explanations on
    // for later tests.
    void TearDown() override {
        defaultSolver().explain = false;
        EmptyBoardTest::TearDown();
    }
};

struct Case {
    const char* name;
    std::function<void(ReasonTest&, Board&)> act;
    Lines expected;
};

TEST_F(ReasonTest, EachMethodsStepLine) {
    const Case cases[] = {
        {"m1R",
         [](ReasonTest& t, Board& board) {
             // Row 4's first eight cells are filled from the solution, which leaves c9 the only
             // empty cell.
             for (int c = 0; c < 8; ++c) t.givenFromSolution(3, c);
             m1(board);
         },
         {"r4c9 = 3 (Easy) Last empty cell: the only empty cell of row 4"}},
        {"m1R then m1C",
         [](ReasonTest& t, Board& board) {
             // Row 1 is filled except its last cell, and column 9 in rows 2 to 8. m1 first fills
             // r1c9 by its row, which leaves r9c9 the only empty cell of column 9, so the two
             // lines come in that order.
             for (int c = 0; c < 8; ++c) t.givenFromSolution(0, c);
             for (int r = 1; r < 8; ++r) t.givenFromSolution(r, 8);
             m1(board);
         },
         {"r1c9 = 2 (Easy) Last empty cell: the only empty cell of row 1",
          "r9c9 = 9 (Easy) Last empty cell: the only empty cell of column 9"}},
        {"m1B",
         [](ReasonTest& t, Board& board) {
             // Box 5 is filled except its centre, r5c5.
             for (int r = 3; r < 6; ++r)
                 for (int c = 3; c < 6; ++c)
                     if (r != 4 || c != 4) t.givenFromSolution(r, c);
             m1(board);
         },
         {"r5c5 = 5 (Easy) Last empty cell: the only empty cell of box 5"}},
        {"m2B",
         [](ReasonTest& t, Board& board) {
             // The 1s at r2c5 and r3c8 bar rows 2 and 3 from box 1, and those at r4c2 and r7c3 bar
             // columns 2 and 3, so only r1c1 is left.
             t.given(1, 4, 1);
             t.given(2, 7, 1);
             t.given(3, 1, 1);
             t.given(6, 2, 1);
             m2b(board, 1);
         },
         {"r1c1 = 1 (Easy) Only place in the box: 1 can go nowhere else in box 1"}},
        {"m1x",
         [](ReasonTest& t, Board& board) {
             // Seven cells of row 5 and r9c5 are filled from the solution, so r5c5's row, column
             // and box leave 5 alone.
             for (int c : {0, 1, 2, 5, 6, 7, 8}) t.givenFromSolution(4, c);
             t.givenFromSolution(8, 4);
             m1x(board);
         },
         {"r5c5 = 5 (Medium) Only number for the cell: its row, column and box leave only 5 open"}},
        {"m2R",
         [](ReasonTest& t, Board& board) {
             // These are the same givens as the m2B case. In row 1, columns 2 and 3 are barred by
             // their 1s, and boxes 2 and 3 already hold a 1, so r1c1 is found by its row.
             t.given(1, 4, 1);
             t.given(2, 7, 1);
             t.given(3, 1, 1);
             t.given(6, 2, 1);
             m2rc(board, 1);
         },
         {"r1c1 = 1 (Medium) Only place in the row: 1 can go nowhere else in row 1"}},
        {"m2C",
         [](ReasonTest& t, Board& board) {
             // Column 1 filled below row 1 with 2 to 9: 1 has one place there, many in every row.
             for (int r = 1; r < 9; ++r) t.given(r, 0, r + 1);
             m2rc(board, 1);
         },
         {"r1c1 = 1 (Medium) Only place in the column: 1 can go nowhere else in column 1"}},
        {"m3R in a row",
         [](ReasonTest& t, Board& board) {
             // Taking 2 from every cell of row 6 except c8 leaves a hidden single that no placed
             // number explains.
             for (int c = 0; c < 9; ++c)
                 if (c != 7) t.takeOut(5, c, 2);
             m3(board, 2);
         },
         {"r6c8 = 2 (Hard) Hidden single in a line: no other cell of row 6 still has 2 as a candidate"}},
        {"m3R in a column",
         [](ReasonTest& t, Board& board) {
             for (int r = 0; r < 9; ++r)
                 if (r != 6) t.takeOut(r, 4, 7);
             m3(board, 7);
         },
         {"r7c5 = 7 (Hard) Hidden single in a line: no other cell of column 5 still has 7 as a candidate"}},
        {"m3B",
         [](ReasonTest& t, Board& board) {
             for (int r = 3; r < 6; ++r)
                 for (int c = 3; c < 6; ++c)
                     if (r != 4 || c != 5) t.takeOut(r, c, 7);
             m3(board, 7);
         },
         {"r5c6 = 7 (Hard) Hidden single in the box: no other cell of box 5 still has 7 as a candidate"}},
        {"m4",
         [](ReasonTest& t, Board& board) {
             // r3c4 keeps 6 alone.
             t.setCands(2, 3, {6});
             m4(board);
         },
         {"r3c4 = 6 (Hard) Single candidate: 6 is the only candidate left in this cell"}},
        {"m4 after m3sr",
         [](ReasonTest& t, Board& board) {
             // In row 1, the 1 stays only in c1 and c3, both inside box 1. m3 therefore takes 1
             // from box 1's other rows, and r2c2, with {1,5}, keeps 5. That single is reported
             // with the removal named.
             for (int c = 0; c < 9; ++c)
                 if (c != 0 && c != 2) t.takeOut(0, c, 1);
             t.setCands(1, 1, {1, 5});
             m3(board, 1);
         },
         {"r2c2 = 5 (Hard) Single candidate: 5 is the only candidate left in this cell, "
          "after removals by box/line reduction from a row"}},
        {"m4 after m3sbr",
         [](ReasonTest& t, Board& board) {
             // 1 in box 1 only in its first row; (1,6) holds 1 and 5.
             for (int r = 1; r < 3; ++r)
                 for (int c = 0; c < 3; ++c) t.takeOut(r, c, 1);
             t.setCands(0, 5, {1, 5});
             m3(board, 1);
         },
         {"r1c6 = 5 (Hard) Single candidate: 5 is the only candidate left in this cell, "
          "after removals by pointing along a row"}},
        {"m4 after ,m6c",
         [](ReasonTest& t, Board& board) {
             // r2c5 and r8c5 hold the pair {2,9}. m6 strips 2 and 9 from the rest of column 5,
             // which leaves r5c5 with 5 for m4.
             t.setCands(1, 4, {2, 9});
             t.setCands(7, 4, {2, 9});
             t.setCands(4, 4, {2, 5, 9});
             m6(board);
             m4(board);
         },
         {"r5c5 = 5 (Hard+) Single candidate: 5 is the only candidate left in this cell, "
          "after removals by naked pair in a column"}},
    };
    // Each case starts from a cleared board. Only the lines printed while act runs are compared,
    // in order.
    for (const Case& c : cases) {
        clear();
        Lines got = explained([&] { c.act(*this, b); });
        EXPECT_EQ(c.expected, got) << c.name;
    }
}

TEST_F(ReasonTest, TheStepLogCarriesTheUnitAndTheRemoval) {
    // wantSteps with the solver's outcome pointing at o makes steps log into o. The pointer is
    // reset before the asserts, because o lives only in this test.
    Outcome o{};
    o.wantSteps = true;
    defaultSolver().outcome = &o;
    for (int r = 0; r < 9; ++r)
        if (r != 6) takeOut(r, 4, 7);
    b.flags |= bfPilot;
    capture([&] { m3(b, 7); });
    defaultSolver().outcome = nullptr;
    // One step is logged, the hidden 7 of column 5 (unitIndex 4, counted from zero). It carries
    // the tag "m3R" but the column method id.
    ASSERT_EQ(1u, o.steps.count);
    const OutcomeStep& s = o.steps.items[0];
    EXPECT_EQ(suCol, s.unit);
    EXPECT_EQ(4, s.unitIndex);
    EXPECT_STREQ("m3R", s.tag);
    EXPECT_EQ(mdHiddenCol, s.method);
    EXPECT_EQ(mdNone, s.dropMethod);
}


// ---- Proofs: each method's deduction on a small board, with its proof ----

class ProofTest : public ReasonTest {
protected:
    // Each proof test logs its steps into this o, set up in SetUp and detached in TearDown.
    Outcome o{};
    void SetUp() override {
        ReasonTest::SetUp();
        o.wantSteps = true;
        defaultSolver().outcome = &o;
        b.flags |= bfPilot | bfWatched;
    }
    void TearDown() override {
        defaultSolver().outcome = nullptr;
        ReasonTest::TearDown();
    }
    // Re-reads the proof flag after the board was set up by hand.
    void gather() {
        defaultSolver().proofs = true;  // as initBoard sets them for a new question
        // stepRemovals is zeroed so that counting starts afresh with each case.
        defaultSolver().stepRemovals = 0;
        b.flags |= bfPilot | bfWatched;
    }
};

struct ProofCase {
    const char* name;
    std::function<void(ReasonTest&, Board&)> act;
    int cell;                       // the step's cell
    MethodId method;
    std::vector<int> units;         // kind, index pairs of the step's proof
    std::vector<int> proofCells;
    // The one removal before the step, when there is one.
    MethodId removal;
    std::vector<int> removalUnits;
    uint32_t removalNumbers;
    std::vector<int> removalCells;
    // The number of (cell, number) pairs the removal took out.
    int removedCount;
};

// Copies the first cellCount cells of the proof.
std::vector<int> cellsOf(const Proof& p) { return std::vector<int>(p.cells, p.cells + p.cellCount); }
std::vector<int> unitsOf(const Proof& p) {
    std::vector<int> units;
    // A proof has at most two units. The loop stops at the first ukNone and flattens each unit as
    // kind, then index.
    for (int u = 0; u < 2 && p.unitKind[u] != ukNone; ++u) {
        units.push_back(p.unitKind[u]);
        units.push_back(p.unitIndex[u]);
    }
    return units;
}

TEST_F(ProofTest, EachMethodsProof) {
    const ProofCase cases[] = {
        // 1 kept out of box 1's other cells by the 1s of row 2, row 3,
        // column 2 and column 3 (found from each cell: its row, then its
        // column).
        {"m2B",
         [](ReasonTest& t, Board& board) {
             t.given(1, 4, 1);
             t.given(2, 7, 1);
             t.given(3, 1, 1);
             t.given(6, 2, 1);
             m2b(board, 1);
         },
         0, mdBoxPlace, {ukBox, 0}, {28, 56, 13, 25}, mdNone, {}, 0, {}, 0},
        // The cell's row, column and box hold every other number, each once.
        {"m1x",
         [](ReasonTest& t, Board& board) {
             // Counted from zero, the step's cell 40 is r5c5. The proof lists its row's givens 36,
             // 37, 38 and 42, then its column's 4 and 13, then its box's 30 and 50.
             const int givens[][3] = {{4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 6, 4},
                                      {0, 4, 6}, {1, 4, 7}, {3, 3, 8}, {5, 5, 9}};
             for (const auto& g : givens) t.given(g[0], g[1], g[2]);
             m1x(board);
         },
         40, mdOnlyNumber, {}, {36, 37, 38, 42, 4, 13, 30, 50}, mdNone, {}, 0, {}, 0},
        // A hidden single whose other places were removed: no placed cell proves it.
        {"m3R",
         [](ReasonTest& t, Board& board) {
             for (int c = 0; c < 9; ++c)
                 if (c != 7) t.takeOut(5, c, 2);
             m3(board, 2);
         },
         52, mdHiddenRow, {ukRow, 5}, {}, mdNone, {}, 0, {}, 0},
        {"m1R",
         [](ReasonTest& t, Board& board) {
             // Cell 35 is 3*9+8, r4c9. The proof names row 3 and no cells.
             for (int c = 0; c < 8; ++c) t.givenFromSolution(3, c);
             m1(board);
         },
         35, mdLastCellRow, {ukRow, 3}, {}, mdNone, {}, 0, {}, 0},
        // Row 1's 1s lie in box 1 only (r1c1, r1c3): box 1's other rows lose
        // 1 (six cells), then r2c2 has 5 alone.
        {"m3sr then m4",
         [](ReasonTest& t, Board& board) {
             // The step is at cell 10, r2c2. The claim's proof cells 0 and 2 are r1c1 and r1c3.
             // The six removals are box 1's cells in rows 2 and 3.
             for (int c = 0; c < 9; ++c)
                 if (c != 0 && c != 2) t.takeOut(0, c, 1);
             t.setCands(1, 1, {1, 5});
             m3(board, 1);
         },
         10, mdSingle, {}, {}, mdClaimRow, {ukRow, 0, ukBox, 0}, numBit[1], {0, 2}, 6},
        // Box 1's 1s lie in row 1 only: row 1 outside the box loses 1.
        {"m3sbr then m4",
         [](ReasonTest& t, Board& board) {
             // The step is at cell 5, r1c6. The pointing proof holds r1c1 to r1c3. Row 1's cells
             // c4 to c9 give the six removals.
             for (int r = 1; r < 3; ++r)
                 for (int c = 0; c < 3; ++c) t.takeOut(r, c, 1);
             t.setCands(0, 5, {1, 5});
             m3(board, 1);
         },
         5, mdSingle, {}, {}, mdPointRow, {ukBox, 0, ukRow, 0}, numBit[1], {0, 1, 2}, 6},
        // The pair {2,9} in column 5 (r2c5, r8c5): the column's seven other
        // cells lose both.
        {",m6c then m4",
         [](ReasonTest& t, Board& board) {
             // The proof cells 13 and 67 are r2c5 and r8c5. The column's seven other cells each
             // lose 2 and 9, which makes 14 removals; the step is at cell 40, r5c5.
             t.setCands(1, 4, {2, 9});
             t.setCands(7, 4, {2, 9});
             t.setCands(4, 4, {2, 5, 9});
             m6(board);
             m4(board);
         },
         40, mdSingle, {}, {}, mdPairCol, {ukCol, 4}, numBit[2] | numBit[9], {13, 67}, 14},
    };
    // Board and outcome are reset and the proof flags read again before each case, then the last
    // logged step is checked.
    for (const ProofCase& k : cases) {
        clear();
        clearOutcome(o);
        gather();
        capture([&] { k.act(*this, b); });
        ASSERT_GE(o.steps.count, 1u) << k.name;
        const OutcomeStep& s = o.steps.items[o.steps.count - 1];
        EXPECT_EQ(k.cell, s.row * 9 + s.col) << k.name;
        EXPECT_EQ(k.method, s.method) << k.name;
        ASSERT_TRUE(s.hasProof) << k.name;
        EXPECT_EQ(k.units, unitsOf(s.proof)) << k.name;
        EXPECT_EQ(k.proofCells, cellsOf(s.proof)) << k.name;
        // The step's proof names only the step's own number.
        EXPECT_EQ(numBit[s.num], s.proof.numbers) << k.name;
        if (k.removal == mdNone) {
            // With no removal expected, the step's range of removals must be empty.
            EXPECT_EQ(s.removalsFrom, s.removalsTo) << k.name;
            continue;
        }
        ASSERT_EQ(s.removalsFrom + 1, s.removalsTo) << k.name;
        const OutcomeRemoval& r = o.removals.items[s.removalsFrom];
        EXPECT_EQ(k.removal, r.method) << k.name;
        EXPECT_EQ(k.removalUnits, unitsOf(r.proof)) << k.name;
        EXPECT_EQ(k.removalNumbers, r.proof.numbers) << k.name;
        EXPECT_EQ(k.removalCells, cellsOf(r.proof)) << k.name;
        EXPECT_EQ(k.removedCount, r.count) << k.name;
        // The candidates before the step no longer hold what was removed.
        for (int i = 0; i < r.count; ++i)
            EXPECT_EQ(0u, o.candidates.masks[s.candidatesAt + r.cells[i]] & numBit[r.numbers[i]]) << k.name;
    }
}

TEST_F(ProofTest, RemovalLinesInBothLanguages) {
    // A pair removal built by hand. Column index 4 prints as column 5, and proof cells 13 and 67
    // as r2c5 and r8c5.
    OutcomeRemoval r{};
    r.method = mdPairCol;
    r.proof = makeProof(ukCol, 4, ukNone, 0, numBit[3] | numBit[7]);
    addProofCell(r.proof, 13);
    addProofCell(r.proof, 67);
    // Cell 4 is r1c5 and cell 22 is r3c5. The line groups removals by number, 3 before 7, although
    // 7 is listed first here.
    const int removed[][2] = {{4, 7}, {4, 3}, {22, 3}};
    for (const auto& x : removed) {
        r.cells[r.count] = static_cast<int16_t>(x[0]);
        r.numbers[r.count++] = static_cast<int8_t>(x[1]);
    }
    char line[512];
    removalLine(r, 9, false, false, line, sizeof line);
    EXPECT_STREQ("naked pair {3,7} in r2c5 and r8c5 removed 3 from r1c5 r3c5, 7 from r1c5", line);
    removalLine(r, 9, true, true, line, sizeof line);
    EXPECT_STREQ("ネイキッドペア {3,7}（r2c5 と r8c5）により、r1c5 r3c5 から 3、r1c5 から 7 を削除", line);

    OutcomeRemoval claim{};
    claim.method = mdClaimCol;
    // Column index 8 prints as column 9 and box index 5 as box 6. Cells 44 and 53 are r5c9 and
    // r6c9, and the removal at 43 is r5c8.
    claim.proof = makeProof(ukCol, 8, ukBox, 5, numBit[9]);
    addProofCell(claim.proof, 44);
    addProofCell(claim.proof, 53);
    claim.cells[0] = 43;
    claim.numbers[0] = 9;
    claim.count = 1;
    removalLine(claim, 9, false, false, line, sizeof line);
    EXPECT_STREQ("box/line reduction: 9 of column 9 lies only in box 6 (r5c9 and r6c9), removed 9 from r5c8", line);
}

}  // namespace
