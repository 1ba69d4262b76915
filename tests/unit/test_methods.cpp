// The deduction methods, the driver and the trial search on small
// hand-built boards: visiting order, the placement made, tags and results.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/board.h"
#include "count/count.h"
#include "engine/methods.h"
#include "engine/solve.h"
#include "engine/solver.h"
#include "support/memory.h"
#include "support/messages.h"
#include "test_support.h"

using namespace testsupport;

namespace {

using Lines = std::vector<std::string>;

class MethodTest : public EmptyBoardTest {
protected:
    void given(int r, int c, int num) { ASSERT_EQ(0, fix(r, c, num, b, 0, mdNone)) << r << "," << c; }
    void givenFromSolution(int r, int c) { given(r, c, solutionAt(r, c)); }

    // Takes candidate k out of an empty cell by hand (no removal bookkeeping).
    void takeOut(int r, int c, int k) {
        Cell& cell = cellAt(b, r, c);
        if (cell.cmask & numBit[k]) {
            cell.cmask &= ~numBit[k];
            --cell.ccntr;
            b.planesValid = 0;  // rebuilt from the cells when next needed
            b.twoValid = 0;
        }
    }
    bool holds(int r, int c, int k) { return (cellAt(b, r, c).cmask & numBit[k]) != 0; }

    // Runs body with every step printed with its tags and every removal
    // traced; returns the output.
    std::string traced(const std::function<void()>& body) {
        b.flags |= bfPilot;
        defaultSolver().trace = true;
        std::string out = capture(body);
        defaultSolver().trace = false;
        b.flags &= ~bfPilot;
        return out;
    }
};

// ---- Line-mask singles ----------------------------------------------------

TEST_F(MethodTest, M1FillsTheLastCellOfARow) {
    for (int c = 0; c < 8; ++c) givenFromSolution(3, c);
    int rc = 0;
    std::string out = traced([&] { rc = m1(b); });
    EXPECT_EQ(1, rc);
    EXPECT_EQ(3, cellAt(b, 3, 8).num);
    EXPECT_EQ(mcEasy, cellAt(b, 3, 8).level);
    EXPECT_EQ(Lines{"Seq=+ 1 ( 9) (Easy) m1R ---"}, linesStarting(out, "Seq="));
    EXPECT_EQ(0, m1(b)) << "a full row is skipped";
}

TEST_F(MethodTest, M1ReturnsTwoWhenTheRowPassCompletesAColumn) {
    for (int c = 0; c < 8; ++c) givenFromSolution(0, c);
    for (int r = 1; r < 8; ++r) givenFromSolution(r, 8);
    int rc = 0;
    std::string out = traced([&] { rc = m1(b); });
    EXPECT_EQ(2, rc);
    EXPECT_EQ(2, cellAt(b, 0, 8).num);
    EXPECT_EQ(9, cellAt(b, 8, 8).num);
    EXPECT_EQ((Lines{"Seq=+ 1 (16) (Easy) m1R ---", "Seq=+ 2 (17) (Easy) m1C ---"}), linesStarting(out, "Seq="));
}

TEST_F(MethodTest, M1FillsTheLastCellOfABoxAndLeavesLinesWithTwoGaps) {
    // Box 4 short of (4,4) only; row 4 and column 4 still have other gaps.
    for (int r = 3; r < 6; ++r)
        for (int c = 3; c < 6; ++c)
            if (r != 4 || c != 4) givenFromSolution(r, c);
    int rc = 0;
    std::string out = traced([&] { rc = m1(b); });
    EXPECT_EQ(1, rc);
    EXPECT_EQ(5, cellAt(b, 4, 4).num);
    EXPECT_EQ(Lines{"Seq=+ 1 ( 9) (Easy) m1B ---"}, linesStarting(out, "Seq="));
}

TEST_F(MethodTest, M2bPlacesTheOnlyOpenCellOfTheFirstBoxForK) {
    // In box 0, 1 is shut out of rows 1, 2 and columns 1, 2: only (0,0) is left.
    given(1, 4, 1);
    given(2, 7, 1);
    given(3, 1, 1);
    given(6, 2, 1);
    int rc = 0;
    std::string out = traced([&] { rc = m2b(b, 1); });
    EXPECT_EQ(1, rc);
    EXPECT_EQ(1, cellAt(b, 0, 0).num);
    EXPECT_EQ(mcEasy, cellAt(b, 0, 0).level);
    EXPECT_EQ(Lines{"Seq=+ 1 ( 5) (Easy) m2B ---"}, linesStarting(out, "Seq="));
}

TEST_F(MethodTest, M2bIgnoresCandidateMasks) {
    // Box 0 leaves 1 open at (0,0) and (0,2) by line masks; (0,2)'s mask lost it.
    given(1, 4, 1);
    given(2, 7, 1);
    given(3, 1, 1);
    takeOut(0, 2, 1);
    EXPECT_EQ(0, m2b(b, 1));
    EXPECT_EQ(0, cellAt(b, 0, 0).num);
    EXPECT_EQ(3, b.seq);
}

TEST_F(MethodTest, M2bReturnsZeroWhenKIsInEveryBox) {
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            if (solutionAt(r, c) == 4) given(r, c, 4);
    EXPECT_EQ(0, m2b(b, 4));
    EXPECT_EQ(9, b.seq);
}

TEST_F(MethodTest, M1xPlacesTheFirstCellWithOneOpenNumberNotACellNarrowedByItsMask) {
    // Row 4 short of (4,3) and (4,4), which lack 5 and 8; column 4 holds 8.
    for (int c : {0, 1, 2, 5, 6, 7, 8}) givenFromSolution(4, c);
    givenFromSolution(8, 4);
    // (0,0) has one candidate left in its mask, but its lines leave eight open.
    setCands(0, 0, {5});
    int rc = 0;
    std::string out = traced([&] { rc = m1x(b); });
    EXPECT_EQ(1, rc);
    EXPECT_EQ(5, cellAt(b, 4, 4).num);
    EXPECT_EQ(mcMedium, cellAt(b, 4, 4).level);
    EXPECT_EQ(0, cellAt(b, 0, 0).num);
    EXPECT_EQ(0, cellAt(b, 4, 3).num);
    EXPECT_EQ(Lines{"Seq=+ 1 ( 9) (Medium) m1x ---"}, linesStarting(out, "Seq="));
}

TEST_F(MethodTest, M1xReturnsZeroWhenNoCellHasOneOpenNumber) {
    setCands(0, 0, {5});
    EXPECT_EQ(0, m1x(b));
    EXPECT_EQ(0, b.seq);
}

TEST_F(MethodTest, M1xTakesTheCellsWithOneOpenNumberInCellOrderAcrossPlacements) {
    EXPECT_EQ(0, m1x(b));  // nothing yet
    // Row 4 short of (4,3) and (4,4), which lack 8 and 5; column 4 holds 8
    // and 1. Row 7 short of (7,0) alone, which lacks 2.
    for (int c : {0, 1, 2, 5, 6, 7, 8}) givenFromSolution(4, c);
    givenFromSolution(8, 4);
    for (int c = 1; c < 9; ++c) givenFromSolution(7, c);
    // (4,4) first (5); then (4,3), left with 8 by it; then (7,0), which
    // neither placement touched; then none.
    EXPECT_EQ(1, m1x(b));
    EXPECT_EQ(5, cellAt(b, 4, 4).num);
    EXPECT_EQ(0, cellAt(b, 4, 3).num);
    EXPECT_EQ(1, m1x(b));
    EXPECT_EQ(8, cellAt(b, 4, 3).num);
    EXPECT_EQ(0, cellAt(b, 7, 0).num);
    EXPECT_EQ(1, m1x(b));
    EXPECT_EQ(2, cellAt(b, 7, 0).num);
    EXPECT_EQ(0, m1x(b));
    EXPECT_EQ(19, b.seq);  // 16 givens, 3 placements
}

TEST_F(MethodTest, M2rcPlacesTheRowsCellBeforeTheColumnsCell) {
    // Column 0 is filled below row 0, so 1 has one place in it: (0,0).
    for (int r = 1; r < 9; ++r) given(r, 0, r + 1);
    // Row 8 leaves 1 open at (8,8) only; row 0 has several open cells.
    given(6, 1, 1);
    given(7, 4, 1);
    given(3, 6, 1);
    given(1, 7, 1);
    int first = 0, second = 0;
    std::string out = traced([&] {
        first = m2rc(b, 1);
        second = m2rc(b, 1);
    });
    EXPECT_EQ(1, first);
    EXPECT_EQ(1, second);
    EXPECT_EQ(1, cellAt(b, 8, 8).num);
    EXPECT_EQ(mcMedium, cellAt(b, 8, 8).level);
    EXPECT_EQ(1, cellAt(b, 0, 0).num);
    EXPECT_EQ(mcMedium, cellAt(b, 0, 0).level);
    EXPECT_EQ((Lines{"Seq=+ 1 (13) (Medium) m2R ---", "Seq=+ 2 (14) (Medium) m2C ---"}), linesStarting(out, "Seq="));
}

TEST_F(MethodTest, LineMaskMethodsReturnMinusOneWhenThePlacementEmptiesACell) {
    // (0,8) and (1,8) hold 9 as their last candidate; m1 fills row 0 with 9.
    for (int c = 0; c < 8; ++c) given(0, c, c + 1);
    setCands(1, 8, {9});
    EXPECT_EQ(-1, m1(b));
    EXPECT_EQ(9, cellAt(b, 0, 8).num);
    EXPECT_NE(0u, b.flags & bfConflict);
}

// ---- Candidate removal and single candidates ------------------------------

TEST_F(MethodTest, DropcOfAMissingCandidateChangesNothingAndPrintsNothing) {
    given(0, 0, 5);
    b.levelBits = 0x101;
    b.dropMethod = mdPairBox;
    takeOut(3, 3, 2);
    int onPlaced = 0, onMissing = 0;
    std::string out = traced([&] {
        onPlaced = dropc(b, 0, 0, numBit[5], mdClaimRow, mcHard);
        onMissing = dropc(b, 3, 3, numBit[2], mdClaimRow, mcHard);
    });
    EXPECT_EQ(1, onPlaced);
    EXPECT_EQ(1, onMissing);
    EXPECT_EQ("", out);
    EXPECT_EQ(0x101, b.levelBits);
    EXPECT_STREQ("m6b", methodOf(b.dropMethod).tag);
    EXPECT_EQ(8, cellAt(b, 3, 3).ccntr);
}

TEST_F(MethodTest, DropcRemovesACandidateAndRecordsItsTagAndLevel) {
    setCands(2, 3, {5, 7});
    b.levelBits = 0x100;
    EXPECT_EQ(1, dropc(b, 2, 3, numBit[7], mdPairRow, mcHardPlus));
    EXPECT_EQ(numBit[5], cellAt(b, 2, 3).cmask);
    EXPECT_EQ(1, cellAt(b, 2, 3).ccntr);
    EXPECT_EQ(0, cellAt(b, 2, 3).num);
    EXPECT_EQ(0x908, b.levelBits);
    EXPECT_STREQ("m6r", methodOf(b.dropMethod).tag);

    // Removing the last candidate: -1, and the tag and level stay as they were.
    EXPECT_EQ(-1, dropc(b, 2, 3, numBit[5], mdClaimCol, mcHard));
    EXPECT_EQ(0u, cellAt(b, 2, 3).cmask);
    EXPECT_EQ(0, cellAt(b, 2, 3).ccntr);
    EXPECT_EQ(0, cellAt(b, 2, 3).num);
    EXPECT_EQ(0x908, b.levelBits);
    EXPECT_STREQ("m6r", methodOf(b.dropMethod).tag);
}

TEST_F(MethodTest, DropcInTraceModePrintsTheCandidatesThenTheRemovalLine) {
    setCands(2, 3, {2, 5});
    std::string out = traced([&] { EXPECT_EQ(1, dropc(b, 2, 3, numBit[5], mdPairRow, mcHardPlus)); });
    const std::string header = "# ------ Remaining Candidate List ------\n\n";
    ASSERT_EQ(0u, out.find(header)) << out;
    EXPECT_NE(std::string::npos, out.find("2,5   ")) << "the list shows the board before the removal";
    const std::string last = "dropc row=2,col=3,mask=0010,case=m6r\n";
    ASSERT_GE(out.size(), last.size());
    EXPECT_EQ(last, out.substr(out.size() - last.size()));
    EXPECT_EQ(1u, linesStarting(out, "dropc").size());

    useBoxEdge(5);
    clear();
    out = traced([&] { EXPECT_EQ(1, dropc(b, 24, 0, numBit[17], mdPointCol, mcHard)); });
    EXPECT_EQ(Lines{"dropc row=24,col=0,mask=10000,case=m3sbc"}, linesStarting(out, "dropc"));
}

TEST_F(MethodTest, M4PlacesTheFirstSingleCandidateCellInRowMajorOrder) {
    setCands(2, 5, {4});
    setCands(1, 7, {6});
    int first = 0, second = 0, third = 0;
    std::string out = traced([&] {
        first = m4(b);
        second = m4(b);
        third = m4(b);
    });
    EXPECT_EQ(1, first);
    EXPECT_EQ(1, second);
    EXPECT_EQ(0, third);
    EXPECT_EQ(6, cellAt(b, 1, 7).num);
    EXPECT_EQ(4, cellAt(b, 2, 5).num);
    EXPECT_EQ(mcHard, cellAt(b, 1, 7).level);
    EXPECT_EQ((Lines{"Seq=+ 1 ( 1) (Hard) m4  ---", "Seq=+ 2 ( 2) (Hard) m4  ---"}), linesStarting(out, "Seq="));
}

TEST_F(MethodTest, M4ReturnsMinusOneWhenItsPlacementEmptiesACell) {
    setCands(0, 0, {3});
    setCands(0, 1, {3});
    EXPECT_EQ(-1, m4(b));
    EXPECT_EQ(3, cellAt(b, 0, 0).num);
    EXPECT_EQ(0, cellAt(b, 0, 1).ccntr);
}

// ---- Hidden singles and reductions ----------------------------------------

TEST_F(MethodTest, M3PlacesAHiddenSingleOfARowBeforeOneOfALowerColumn) {
    // 2 fits only (5,7) in row 5, and only (3,1) in column 1.
    for (int c = 0; c < 9; ++c)
        if (c != 7) takeOut(5, c, 2);
    for (int r = 0; r < 9; ++r)
        if (r != 3) takeOut(r, 1, 2);
    int first = 0, second = 0;
    std::string out = traced([&] {
        first = m3(b, 2);
        second = m3(b, 2);
    });
    EXPECT_EQ(1, first);
    EXPECT_EQ(1, second);
    EXPECT_EQ(2, cellAt(b, 5, 7).num);
    EXPECT_EQ(2, cellAt(b, 3, 1).num);
    EXPECT_EQ(mcHard, cellAt(b, 5, 7).level);
    EXPECT_EQ(mcHard, cellAt(b, 3, 1).level);
    // The column pass has no tag of its own.
    EXPECT_EQ((Lines{"Seq=+ 1 ( 1) (Hard) m3R ---", "Seq=+ 2 ( 2) (Hard) m3R ---"}), linesStarting(out, "Seq="));
}

TEST_F(MethodTest, M3PlacesAHiddenSingleOfAColumnAndOfABox) {
    for (int r = 0; r < 9; ++r)
        if (r != 6) takeOut(r, 4, 7);
    std::string out = traced([&] { EXPECT_EQ(1, m3(b, 7)); });
    EXPECT_EQ(7, cellAt(b, 6, 4).num);
    EXPECT_EQ(Lines{"Seq=+ 1 ( 1) (Hard) m3R ---"}, linesStarting(out, "Seq="));

    clear();
    for (int r = 3; r < 6; ++r)
        for (int c = 3; c < 6; ++c)
            if (r != 4 || c != 5) takeOut(r, c, 7);
    out = traced([&] { EXPECT_EQ(1, m3(b, 7)); });
    EXPECT_EQ(7, cellAt(b, 4, 5).num);
    EXPECT_EQ(mcHard, cellAt(b, 4, 5).level);
    EXPECT_EQ(Lines{"Seq=+ 1 ( 1) (Hard) m3B ---"}, linesStarting(out, "Seq="));
}

TEST_F(MethodTest, M3RowReductionClearsTheBoxThenM4PlacesTheNarrowedCell) {
    // 1 in row 0 only at columns 0 and 2; (1,1) holds 1 and 5.
    for (int c = 0; c < 9; ++c)
        if (c != 0 && c != 2) takeOut(0, c, 1);
    setCands(1, 1, {1, 5});
    int rc = 0;
    std::string out = traced([&] { rc = m3(b, 1); });
    EXPECT_EQ(1, rc);
    EXPECT_EQ(5, cellAt(b, 1, 1).num);
    EXPECT_EQ(mcHard, cellAt(b, 1, 1).level);
    EXPECT_EQ((Lines{"dropc row=1,col=0,mask=0001,case=m3sr", "dropc row=1,col=1,mask=0001,case=m3sr",
                     "dropc row=1,col=2,mask=0001,case=m3sr", "dropc row=2,col=0,mask=0001,case=m3sr",
                     "dropc row=2,col=1,mask=0001,case=m3sr", "dropc row=2,col=2,mask=0001,case=m3sr"}),
              linesStarting(out, "dropc"));
    EXPECT_EQ(Lines{"Seq=+ 1 ( 1) (Hard) m4  m3sr---"}, linesStarting(out, "Seq="));
    EXPECT_TRUE(holds(0, 0, 1));
    EXPECT_TRUE(holds(0, 2, 1));
    EXPECT_TRUE(holds(3, 0, 1));
}

TEST_F(MethodTest, M3ReductionWithoutASingleLeavesItsRemovalsForTheNextStep) {
    for (int c = 0; c < 9; ++c)
        if (c != 0 && c != 2) takeOut(0, c, 1);
    EXPECT_EQ(0, m3(b, 1));
    for (int r = 1; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_FALSE(holds(r, c, 1)) << r << "," << c;
    EXPECT_EQ(8, cellAt(b, 1, 1).ccntr);
    EXPECT_EQ(0, b.seq);
    EXPECT_EQ(0x404, b.levelBits);
    EXPECT_STREQ("m3sr", methodOf(b.dropMethod).tag);

    // The next placement reports the level of the removals.
    b.flags |= bfPilot;
    std::string out = capture([&] { fix(8, 8, 9, b, mcEasy, mdLastCellRow); });
    EXPECT_EQ(Lines{"Seq=+ 1 ( 1) (Hard)"}, linesStarting(out, "Seq="));
}

TEST_F(MethodTest, M3ReductionsOfEachKindRemoveTheirCellsAndCallM4) {
    struct Case {
        const char* tag;
        std::function<void()> setUp;
        int singleRow, singleCol, singleNum;
        Lines drops;
    };
    const Case cases[] = {
        {"m3sc",
         [&] {
             for (int r = 3; r < 9; ++r) takeOut(r, 0, 1);
             setCands(0, 1, {1, 4});
         },
         0, 1, 4,
         Lines{"dropc row=0,col=1,mask=0001,case=m3sc", "dropc row=0,col=2,mask=0001,case=m3sc",
               "dropc row=1,col=1,mask=0001,case=m3sc", "dropc row=1,col=2,mask=0001,case=m3sc",
               "dropc row=2,col=1,mask=0001,case=m3sc", "dropc row=2,col=2,mask=0001,case=m3sc"}},
        {"m3sbr",
         [&] {
             for (int c = 0; c < 3; ++c) {
                 takeOut(0, c, 1);
                 takeOut(2, c, 1);
             }
             setCands(1, 6, {1, 8});
         },
         1, 6, 8,
         Lines{"dropc row=1,col=3,mask=0001,case=m3sbr", "dropc row=1,col=4,mask=0001,case=m3sbr",
               "dropc row=1,col=5,mask=0001,case=m3sbr", "dropc row=1,col=6,mask=0001,case=m3sbr",
               "dropc row=1,col=7,mask=0001,case=m3sbr", "dropc row=1,col=8,mask=0001,case=m3sbr"}},
        {"m3sbc",
         [&] {
             for (int r = 0; r < 3; ++r) {
                 takeOut(r, 0, 1);
                 takeOut(r, 2, 1);
             }
             setCands(7, 1, {1, 3});
         },
         7, 1, 3,
         Lines{"dropc row=3,col=1,mask=0001,case=m3sbc", "dropc row=4,col=1,mask=0001,case=m3sbc",
               "dropc row=5,col=1,mask=0001,case=m3sbc", "dropc row=6,col=1,mask=0001,case=m3sbc",
               "dropc row=7,col=1,mask=0001,case=m3sbc", "dropc row=8,col=1,mask=0001,case=m3sbc"}},
        // The same two reductions with the number in only two cells of the box.
        {"m3sbr",
         [&] {
             for (int c = 0; c < 3; ++c) {
                 takeOut(0, c, 1);
                 takeOut(2, c, 1);
             }
             takeOut(1, 1, 1);
             setCands(1, 6, {1, 8});
         },
         1, 6, 8,
         Lines{"dropc row=1,col=3,mask=0001,case=m3sbr", "dropc row=1,col=4,mask=0001,case=m3sbr",
               "dropc row=1,col=5,mask=0001,case=m3sbr", "dropc row=1,col=6,mask=0001,case=m3sbr",
               "dropc row=1,col=7,mask=0001,case=m3sbr", "dropc row=1,col=8,mask=0001,case=m3sbr"}},
        {"m3sbc",
         [&] {
             for (int r = 0; r < 3; ++r) {
                 takeOut(r, 0, 1);
                 takeOut(r, 2, 1);
             }
             takeOut(1, 1, 1);
             setCands(7, 1, {1, 3});
         },
         7, 1, 3,
         Lines{"dropc row=3,col=1,mask=0001,case=m3sbc", "dropc row=4,col=1,mask=0001,case=m3sbc",
               "dropc row=5,col=1,mask=0001,case=m3sbc", "dropc row=6,col=1,mask=0001,case=m3sbc",
               "dropc row=7,col=1,mask=0001,case=m3sbc", "dropc row=8,col=1,mask=0001,case=m3sbc"}},
    };
    for (const Case& k : cases) {
        clear();
        k.setUp();
        int rc = 0;
        std::string out = traced([&] { rc = m3(b, 1); });
        EXPECT_EQ(1, rc) << k.tag;
        EXPECT_EQ(k.drops, linesStarting(out, "dropc")) << k.tag;
        EXPECT_EQ(Lines{std::string("Seq=+ 1 ( 1) (Hard) m4  ") + k.tag + "---"}, linesStarting(out, "Seq="))
            << k.tag;
        EXPECT_EQ(k.singleNum, cellAt(b, k.singleRow, k.singleCol).num) << k.tag;
    }
}

TEST_F(MethodTest, M3GoesOnPastAReductionWithoutLookingBack) {
    // Number 1: column 1 holds it in r1c1 and r3c1 only, both in box 1,
    // whose columns 2 and 3 still hold it: the reduction takes it from
    // r1c2, r1c3, r2c2, r3c2, r3c3. Row 2 held it in r2c2 and r2c8 (two
    // boxes: nothing); the reduction leaves it r2c8 alone, but row 2 was
    // looked at before. The scan goes on with the columns and finds column
    // 9's only place, r7c9; row 2's single is the next call's.
    for (int r = 1; r < 9; ++r)
        if (r != 2) takeOut(r, 0, 1);
    for (int c = 0; c < 9; ++c)
        if (c != 1 && c != 7) takeOut(1, c, 1);
    for (int r = 0; r < 9; ++r)
        if (r != 6) takeOut(r, 8, 1);
    int rc = 0;
    std::string out = traced([&] { rc = m3(b, 1); });
    EXPECT_EQ(1, rc);
    EXPECT_EQ((Lines{"dropc row=0,col=1,mask=0001,case=m3sc", "dropc row=0,col=2,mask=0001,case=m3sc",
                     "dropc row=1,col=1,mask=0001,case=m3sc", "dropc row=2,col=1,mask=0001,case=m3sc",
                     "dropc row=2,col=2,mask=0001,case=m3sc"}),
              linesStarting(out, "dropc"));
    EXPECT_EQ(1, cellAt(b, 6, 8).num);
    EXPECT_EQ(1, static_cast<int>(linesStarting(out, "Seq=").size()));
    EXPECT_EQ(0, cellAt(b, 1, 7).num);
    EXPECT_TRUE(holds(1, 7, 1));
    rc = 0;
    out = traced([&] { rc = m3(b, 1); });
    EXPECT_EQ(1, rc);
    EXPECT_EQ(1, cellAt(b, 1, 7).num) << "row 2's only place, found when the scan starts again";
    EXPECT_EQ(Lines{}, linesStarting(out, "dropc"));
}

TEST_F(MethodTest, M3StepLooksAgainAtNumbersWhoseCandidatesChanged) {
    // On an open board no number gives m3 anything: all are noted as settled.
    EXPECT_EQ(0, m3Step(b));
    EXPECT_EQ(defaultGeometry().full, b.m3Clear);
    // Removals through dropc: 5 is left in row 0 at (0,4) only.
    for (int c = 0; c < 9; ++c) {
        if (c != 4) {
            ASSERT_EQ(1, dropc(b, 0, c, numBit[5], mdClaimRow, mcHard));
        }
    }
    EXPECT_EQ(1, m3Step(b));
    EXPECT_EQ(5, cellAt(b, 0, 4).num);

    // Placements through fix: 1..8 in row 0 leave 9 one place there.
    clear();
    EXPECT_EQ(0, m3Step(b));
    for (int c = 0; c < 8; ++c) given(0, c, c + 1);
    EXPECT_EQ(1, m3Step(b));
    EXPECT_EQ(9, cellAt(b, 0, 8).num);
}

TEST_F(MethodTest, M3ReductionThatRemovesNothingCallsNoM4) {
    // 1 in row 0 only at columns 0 and 2, and nowhere else in box 0.
    for (int c = 0; c < 9; ++c)
        if (c != 0 && c != 2) takeOut(0, c, 1);
    for (int r = 1; r < 3; ++r)
        for (int c = 0; c < 3; ++c) takeOut(r, c, 1);
    setCands(5, 5, {7});  // a single that only m4 would place
    EXPECT_EQ(0, m3Step(b));
    std::string out = traced([&] { EXPECT_EQ(0, m3(b, 1)); });
    EXPECT_EQ("", out);
    EXPECT_EQ(0, cellAt(b, 5, 5).num);
    EXPECT_EQ(0, b.levelBits);
    EXPECT_EQ(mdNone, b.dropMethod);
}

TEST_F(MethodTest, M3ReturnsMinusOneWhenARemovalEmptiesACell) {
    for (int c = 0; c < 9; ++c)
        if (c != 0 && c != 2) takeOut(0, c, 1);
    setCands(2, 1, {1});
    EXPECT_EQ(-1, m3(b, 1));
    EXPECT_EQ(0, cellAt(b, 2, 1).ccntr);
    EXPECT_EQ(0, b.seq);
}

TEST_F(MethodTest, M3PassesOverALineWithoutAnyCandidateCellForK) {
    // The line still lacks 1 in its line mask, but no cell of it holds 1.
    const std::function<void()> setUps[] = {
        [&] {
            for (int c = 0; c < 9; ++c) takeOut(0, c, 1);
        },
        [&] {
            for (int r = 0; r < 9; ++r) takeOut(r, 0, 1);
        },
        [&] {
            for (int r = 3; r < 6; ++r)
                for (int c = 3; c < 6; ++c) takeOut(r, c, 1);
        },
    };
    for (const auto& setUp : setUps) {
        clear();
        setUp();
        std::vector<uint32_t> before;
        for (int i = 0; i < defaultGeometry().cells; ++i) before.push_back(b.cells[i].cmask);
        EXPECT_EQ(0, m3(b, 1));
        for (int i = 0; i < defaultGeometry().cells; ++i) EXPECT_EQ(before[i], b.cells[i].cmask) << "cell " << i;
        EXPECT_EQ(0, b.levelBits);
        EXPECT_EQ(mdNone, b.dropMethod);
    }
}

// ---- Pairs ------------------------------------------------------------------

TEST_F(MethodTest, M6RowPairInDifferentBoxesClearsTheRestOfTheRowOnly) {
    setCands(0, 1, {3, 7});
    setCands(0, 6, {3, 7});
    int rc = 0;
    std::string out = traced([&] { rc = m6(b); });
    EXPECT_EQ(1, rc);
    Lines expected;
    for (int c : {0, 2, 3, 4, 5, 7, 8}) {
        expected.push_back("dropc row=0,col=" + std::to_string(c) + ",mask=0040,case=m6r");
        expected.push_back("dropc row=0,col=" + std::to_string(c) + ",mask=0004,case=m6r");
    }
    EXPECT_EQ(expected, linesStarting(out, "dropc"));
    EXPECT_EQ(1, cellAt(b, 0, 1).pairUsed);
    EXPECT_EQ(1, cellAt(b, 0, 6).pairUsed);
    EXPECT_EQ(0, cellAt(b, 0, 0).pairUsed);
    EXPECT_TRUE(holds(1, 1, 3) && holds(1, 1, 7) && holds(2, 7, 3) && holds(2, 7, 7));
    EXPECT_EQ(0x808, b.levelBits);
    EXPECT_STREQ("m6r", methodOf(b.dropMethod).tag);
    EXPECT_EQ(0, b.seq);
}

TEST_F(MethodTest, M6RowPairInOneBoxAlsoClearsTheBox) {
    setCands(0, 0, {3, 7});
    setCands(0, 2, {3, 7});
    std::string out = traced([&] { EXPECT_EQ(1, m6(b)); });
    Lines drops = linesStarting(out, "dropc");
    // Seven cells of the row, then six of the box ((0,1) has lost both already).
    ASSERT_EQ(26u, drops.size());
    EXPECT_EQ("dropc row=0,col=1,mask=0040,case=m6r", drops[0]);
    EXPECT_EQ("dropc row=0,col=8,mask=0004,case=m6r", drops[13]);
    EXPECT_EQ("dropc row=1,col=0,mask=0040,case=m6b", drops[14]);
    EXPECT_EQ("dropc row=2,col=2,mask=0004,case=m6b", drops[25]);
    EXPECT_FALSE(holds(2, 1, 3) || holds(2, 1, 7));
    EXPECT_TRUE(holds(3, 0, 3) && holds(3, 0, 7));
    EXPECT_STREQ("m6b", methodOf(b.dropMethod).tag);
}

TEST_F(MethodTest, M6ColumnPairIsTaggedWithALeadingComma) {
    setCands(1, 4, {2, 9});
    setCands(7, 4, {2, 9});
    std::string out = traced([&] { EXPECT_EQ(1, m6(b)); });
    Lines drops = linesStarting(out, "dropc");
    ASSERT_EQ(14u, drops.size());
    EXPECT_EQ("dropc row=0,col=4,mask=0100,case=,m6c", drops[0]);
    EXPECT_EQ("dropc row=0,col=4,mask=0002,case=,m6c", drops[1]);
    EXPECT_EQ("dropc row=8,col=4,mask=0002,case=,m6c", drops[13]);
    EXPECT_FALSE(holds(4, 4, 9));
    EXPECT_TRUE(holds(1, 3, 9) && holds(0, 3, 2));
    EXPECT_STREQ(",m6c", methodOf(b.dropMethod).tag);
}

TEST_F(MethodTest, M6BoxPairWithoutASharedLineClearsOnlyTheBox) {
    setCands(0, 0, {4, 6});
    setCands(1, 2, {4, 6});
    std::string out = traced([&] { EXPECT_EQ(1, m6(b)); });
    Lines drops = linesStarting(out, "dropc");
    ASSERT_EQ(14u, drops.size());
    EXPECT_EQ("dropc row=0,col=1,mask=0020,case=m6b", drops[0]);
    EXPECT_EQ("dropc row=2,col=2,mask=0008,case=m6b", drops[13]);
    EXPECT_TRUE(holds(0, 5, 4) && holds(5, 0, 6));
}

TEST_F(MethodTest, M6DoesNotFindABoxPairWhoseSecondCellIsLowerLeft) {
    setCands(0, 2, {4, 6});
    setCands(1, 0, {4, 6});
    EXPECT_EQ(0, m6(b));
    EXPECT_EQ(0, cellAt(b, 0, 2).pairUsed);
    EXPECT_TRUE(holds(0, 1, 4) && holds(2, 2, 6));
    EXPECT_EQ(0, b.levelBits);
}

TEST_F(MethodTest, M6PairThatRemovesNothingCountsOnceAndIsSkippedAfterwards) {
    setCands(0, 0, {3, 7});
    setCands(0, 1, {3, 7});
    for (int c = 2; c < 9; ++c) {
        takeOut(0, c, 3);
        takeOut(0, c, 7);
    }
    for (int r = 1; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            takeOut(r, c, 3);
            takeOut(r, c, 7);
        }
    setCands(5, 3, {1, 2});
    setCands(5, 8, {1, 2});

    std::string out = traced([&] { EXPECT_EQ(1, m6(b)); });
    EXPECT_EQ("", out);
    EXPECT_EQ(0, b.levelBits);
    EXPECT_EQ(mdNone, b.dropMethod);
    EXPECT_EQ(1, cellAt(b, 0, 0).pairUsed);
    EXPECT_EQ(0, cellAt(b, 5, 3).pairUsed);

    EXPECT_EQ(1, m6(b));  // the next unmarked pair
    EXPECT_EQ(1, cellAt(b, 5, 3).pairUsed);
    EXPECT_FALSE(holds(5, 0, 1));
    EXPECT_STREQ("m6r", methodOf(b.dropMethod).tag);

    EXPECT_EQ(0, m6(b));
}

TEST_F(MethodTest, M6ThreeEqualCellsInARowEndInAContradiction) {
    setCands(0, 0, {3, 7});
    setCands(0, 4, {3, 7});
    setCands(0, 8, {3, 7});
    std::string out = traced([&] { EXPECT_EQ(-1, m6(b)); });
    Lines drops = linesStarting(out, "dropc");
    ASSERT_FALSE(drops.empty());
    EXPECT_EQ("dropc row=0,col=8,mask=0004,case=m6r", drops.back());
    EXPECT_EQ(0u, cellAt(b, 0, 8).cmask);
    EXPECT_EQ(0, cellAt(b, 0, 8).ccntr);
    EXPECT_FALSE(holds(0, 7, 3));  // removals made before stay
}

TEST_F(MethodTest, M6SkipsAPairWhoseFirstCellIsMarkedButNotOneWhoseSecondIs) {
    // A=(0,0) pairs with B=(0,5) in its row and with D=(4,0) in its column.
    setCands(0, 0, {3, 7});
    setCands(0, 5, {3, 7});
    setCands(4, 0, {3, 7});
    EXPECT_EQ(1, m6(b));
    EXPECT_EQ(0, m6(b)) << "the column pair A, D starts at a marked cell";
    EXPECT_TRUE(holds(1, 0, 3) && holds(1, 0, 7));

    // Row pair (4,0),(4,5) first; then the column pair (1,5),(4,5) starts at an unmarked cell.
    clear();
    setCands(4, 0, {2, 8});
    setCands(4, 5, {2, 8});
    setCands(1, 5, {2, 8});
    EXPECT_EQ(1, m6(b));
    EXPECT_EQ(1, cellAt(b, 4, 5).pairUsed);
    EXPECT_EQ(0, cellAt(b, 1, 5).pairUsed);
    std::string out = traced([&] { EXPECT_EQ(1, m6(b)); });
    EXPECT_EQ(1, cellAt(b, 1, 5).pairUsed);
    Lines drops = linesStarting(out, "dropc");
    ASSERT_FALSE(drops.empty());
    EXPECT_EQ("dropc row=0,col=5,mask=0080,case=,m6c", drops.front());
    EXPECT_EQ(0, m6(b));
}

// ---- Driver and trial search ----------------------------------------------

TEST_F(MethodTest, VerifyBoardTellsSolvedUnfinishedAndDuplicate) {
    int q[kMaxCells] = {};
    for (int i = 0; i < 81; ++i) q[i] = kSolution[i] - '0';
    ASSERT_EQ(0, initBoard(0, q, b));
    EXPECT_EQ(srSolved, verifyBoard(b));

    b.cells[40].num = 0;
    EXPECT_EQ(srUnfinished, verifyBoard(b));

    b.cells[40].num = 5;
    std::swap(b.cells[0].num, b.cells[1].num);  // two swapped cells: duplicates in columns
    EXPECT_EQ(srConflict, verifyBoard(b));

    b.cells[0].num = 0;  // a duplicate wins over a gap
    b.cells[1].num = 3;
    b.cells[2].num = 3;
    EXPECT_EQ(srConflict, verifyBoard(b));
}

TEST_F(MethodTest, SolveBoardFinishesWithTheLineMaskRungAlone) {
    int q[kMaxCells] = {};
    for (int i = 0; i < 81; ++i) q[i] = kSolution[i] - '0';
    q[0] = q[40] = q[80] = 0;
    ASSERT_EQ(0, initBoard(sfFullLadder | sfQuietSteps, q, b));
    EXPECT_EQ(srSolved, solveBoard(b));
    EXPECT_EQ(81, b.seq);
    EXPECT_EQ(0x100, b.levelBits);
    for (int i = 0; i < 81; ++i) EXPECT_EQ(kSolution[i] - '0', b.cells[i].num) << i;
    EXPECT_EQ(mcEasy, b.cells[40].level);
}

TEST_F(MethodTest, SolveBoardWithoutTheFullLadderStartsAtM3) {
    int q[kMaxCells] = {};
    for (int i = 0; i < 81; ++i) q[i] = kSolution[i] - '0';
    q[0] = q[40] = q[80] = 0;
    ASSERT_EQ(0, initBoard(0, q, b));
    EXPECT_EQ(srSolved, solveBoard(b));
    EXPECT_EQ(0x400, b.levelBits);
    EXPECT_EQ(mcHard, b.cells[0].level);
    EXPECT_EQ(mcHard, b.cells[80].level);
}

TEST_F(MethodTest, SolveBoardReportsAContradictionFoundByAMethod) {
    setCands(0, 0, {3});
    setCands(0, 1, {3});
    EXPECT_EQ(srConflict, solveBoard(b));
    EXPECT_NE(0u, b.flags & bfConflict);
}

TEST_F(MethodTest, M9OnABoardWithTwoSolutionsSetsTheVagueFlag) {
    // Rows 3 and 4, columns 5 and 8 hold 1 3 / 3 1: either way round fits.
    int q[kMaxCells] = {};
    for (int i = 0; i < 81; ++i) q[i] = kSolution[i] - '0';
    q[3 * 9 + 5] = q[3 * 9 + 8] = q[4 * 9 + 5] = q[4 * 9 + 8] = 0;
    ASSERT_EQ(0, initBoard(sfFullLadder | sfQuietSteps, q, b));
    defaultSolver().trialCount = 0;
    defaultSolver().timeLimit = 0;
    defaultSolver().progressInterval = 0;
    countCompletions(q, 3, 2, 0, nullptr);  // the counter's storage, taken once and kept for the run
    const int32_t holding = umemaccount().holding;
    int rc = -5;
    std::string out = capture([&] { rc = solveBoard(b); });
    EXPECT_EQ(srVague, rc);
    EXPECT_NE(0u, b.flags & bfVague);
    EXPECT_EQ(0u, b.flags & bfConflict);
    EXPECT_EQ(1, defaultSolver().trialCount);
    EXPECT_EQ(77, b.seq) << "nothing is placed on the main board";
    EXPECT_NE(std::string::npos, out.find("\n#  OR\n\n# ------ Answer ------\n\n")) << out;
    EXPECT_NE(std::string::npos, out.find("# ?????? Question data is vague ??????\n")) << out;
    EXPECT_EQ(holding, umemaccount().holding);
}

TEST_F(MethodTest, M9OnTwoSolutionsInTraceModeAndOnARedundancyBoard) {
    int q[kMaxCells] = {};
    for (int i = 0; i < 81; ++i) q[i] = kSolution[i] - '0';
    q[3 * 9 + 5] = q[3 * 9 + 8] = q[4 * 9 + 5] = q[4 * 9 + 8] = 0;
    defaultSolver().timeLimit = 0;
    defaultSolver().progressInterval = 0;

    // Trace mode: each solution is shown as it is found, then "Vague data".
    ASSERT_EQ(0, initBoard(sfTrace | sfFullLadder | sfQuietSteps, q, b));
    defaultSolver().trialCount = 0;
    int rc = -5;
    std::string out = capture([&] { rc = solveBoard(b); });
    defaultSolver().trace = false;
    EXPECT_EQ(srVague, rc);
    const std::string success = "# ====== Success ======  Hard !!\n";
    const size_t first = out.find(success);
    ASSERT_NE(std::string::npos, first) << out;
    const size_t second = out.find(success, first + 1);
    ASSERT_NE(std::string::npos, second) << out;
    EXPECT_EQ(second + success.size(), out.find("Vague data\n# ------ Answer ------\n\n")) << out;

    // A redundancy-check board prints neither solution.
    ASSERT_EQ(0, initBoard(sfFullLadder | sfQuietSteps | sfRedundancy, q, b));
    defaultSolver().trialCount = 0;
    out = capture([&] { rc = solveBoard(b); });
    EXPECT_EQ(srVague, rc);
    EXPECT_NE(0u, b.flags & bfVague);
    EXPECT_EQ("", out);
}

TEST_F(MethodTest, M9PlacesTheOnlyNumberThatLeadsToASolutionWithItsDepth) {
    // The two-solution board with 3 taken out of (3,5): only 1 fits there.
    int q[kMaxCells] = {};
    for (int i = 0; i < 81; ++i) q[i] = kSolution[i] - '0';
    q[3 * 9 + 5] = q[3 * 9 + 8] = q[4 * 9 + 5] = q[4 * 9 + 8] = 0;
    ASSERT_EQ(0, initBoard(sfFullLadder, q, b));
    takeOut(3, 5, 3);
    b.dropMethod = mdPairRow;
    defaultSolver().trialCount = 0;
    defaultSolver().timeLimit = 0;
    defaultSolver().progressInterval = 0;
    const int32_t holding = umemaccount().holding;

    defaultSolver().trace = true;
    int rc = -5;
    std::string out = capture([&] { rc = m9(b); });
    defaultSolver().trace = false;
    EXPECT_EQ(1, rc);
    EXPECT_EQ(1, cellAt(b, 3, 5).num);
    EXPECT_EQ(mcHard, cellAt(b, 3, 5).level);
    EXPECT_EQ(78, b.seq) << "one number placed on the main board";
    EXPECT_EQ(0, cellAt(b, 3, 8).num);
    EXPECT_EQ(mdNone, b.dropMethod);
    // The trial copy carries the pending removal tag; the main board's placement does not.
    EXPECT_EQ((Lines{"Seq=+ 1 (78) (Hard) m9 m6r---", "Seq=+ 2 (79) (Easy) m1R ---", "Seq=+ 3 (80) (Easy) m1C ---",
                     "Seq=+ 4 (81) (Easy) m1C ---", "Seq=+ 1 (78) (Hard) m9: 1 ---"}),
              linesStarting(out, "Seq="));
    EXPECT_EQ(holding, umemaccount().holding);

    // On a trial board: nothing placed, the depth of the solution written back.
    ASSERT_EQ(0, initBoard(sfFullLadder | sfQuietSteps, q, b));
    takeOut(3, 5, 3);
    b.trialDepth = 1;
    EXPECT_EQ(4, m9(b));
    EXPECT_EQ(2, b.trialDepth);
    EXPECT_EQ(77, b.seq);
    EXPECT_EQ(0, cellAt(b, 3, 5).num);
}

TEST_F(MethodTest, M9FindsNoCellWhenEveryOpenCellHasTenOrMoreCandidates) {
    useBoxEdge(4);
    clear();
    defaultSolver().trialCount = 0;
    defaultSolver().timeLimit = 0;
    defaultSolver().progressInterval = 0;
    EXPECT_EQ(0, m9(b));
    EXPECT_EQ(1, defaultSolver().trialCount) << "the trial is counted";
    EXPECT_EQ(0, b.seq);

    defaultSolver().trialCount = 0;
    EXPECT_EQ(srUnfinished, solveBoard(b));
    EXPECT_EQ(1, defaultSolver().trialCount);
}

TEST_F(MethodTest, M9AtDepthFifteenDeclinesWithoutCountingATrial) {
    setCands(0, 0, {1, 2});
    b.trialDepth = kMaxTrialDepth;
    defaultSolver().trialCount = 0;
    EXPECT_EQ(0, m9(b));
    EXPECT_EQ(0, defaultSolver().trialCount);
    EXPECT_EQ(0, b.seq);
}

// The trial cell is the first cell, in cell order, with the fewest
// candidates, whether it is read from the kept two-candidate cells (m6 has
// built them and m4 found no single) or found by going over the cells.
TEST_F(MethodTest, TheTrialCellIsTheFirstWithTheFewestCandidates) {
    struct Case {
        const char* what;
        std::vector<int> twos;    // cells given two candidates (each its own two)
        std::vector<int> threes;  // cells given three
        int filled;               // a two-candidate cell then filled (-1: none)
        int emptied;              // a two-candidate cell then brought down to one (-1: none)
        int expected;
    };
    const Case cases[] = {
        {"a three before the two, the two in the second word of bits", {70}, {5}, -1, -1, 70},
        {"two twos: the first", {40, 10}, {}, -1, -1, 10},
        {"the first two filled: the next", {10, 40}, {}, 10, -1, 40},
        {"a two brought down to one: that cell", {10, 40}, {}, -1, 40, 40},
        {"no two: the first three", {}, {60, 12}, -1, -1, 12},
        {"no two, no three: the first cell", {}, {}, -1, -1, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        clear();
        int pair = 1;
        for (int i : t.twos) {
            setCands(i / 9, i % 9, {pair, pair + 1});
            pair += 2;
        }
        for (int i : t.threes) setCands(i / 9, i % 9, {1, 2, 3});
        ASSERT_EQ(0, m6(b));  // builds the two-candidate cells; no pair acts
        ASSERT_EQ(0, m4(b));  // no single
        if (t.filled >= 0) {
            const int k = __builtin_ctz(b.cells[t.filled].cmask) + 1;
            ASSERT_EQ(fxPlaced, fix(t.filled / 9, t.filled % 9, k, b, mcHard, mdTrial));
        }
        if (t.emptied >= 0) {
            const uint32_t low = b.cells[t.emptied].cmask & (0u - b.cells[t.emptied].cmask);
            ASSERT_EQ(1, dropc(b, t.emptied / 9, t.emptied % 9, low, mdPairRow, mcHardPlus));
        }
        int row = -1, col = -1;
        ASSERT_EQ(1, pickTrialCell(b, row, col));
        EXPECT_EQ(t.expected, row * 9 + col);
    }
}

}  // namespace

namespace {

// A question solved on a solver of its own: the result, the trials, the
// answer, the first guessed cell and the count that the first trial search took.
struct OwnSolve {
    int result;
    int trials;
    std::vector<int> answer;
    int firstGuess;
    int counted;
};

// Solves q on s (its kept completion count as the caller left it).
OwnSolve solveOn(Solver& s, const std::vector<int>& q) {
    std::vector<int> question = q;
    question.resize(kMaxCells, 0);
    std::unique_ptr<Board> b = std::make_unique<Board>();
    FILE* sink = std::fopen("/dev/null", "w");
    s.out = sink;
    OwnSolve o;
    capture([&] { o.result = solveOne(s, sfFullLadder | sfQuietSteps, question.data(), *b); });
    std::fclose(sink);
    s.out = stdout;
    o.trials = s.trialCount;
    for (int i = 0; i < b->geo->cells; ++i) o.answer.push_back(b->cells[i].num);
    o.firstGuess = s.guesses.count > 0 ? s.guesses.cells[0] : -1;
    o.counted = s.guesses.result;
    return o;
}

std::unique_ptr<Solver> newSolver(int edge) {
    auto s = std::make_unique<Solver>();
    initSolver(*s, edge);
    s->minimumGivens = 17;
    s->timeLimit = 0;
    s->progressInterval = 0;
    return s;
}

}  // namespace

// The trial search keeps the completion count it took for a Board, and
// reuses it only for a Board that holds every number of the counted one.
// Here the kept count is of a complete grid with one clash (no completion):
// the question's answer with another number in the cell of the first guess.
// The Board of the first stall holds only part of those numbers, so the
// search counts again and the solve is what it is on a fresh solver; taking
// the kept "no completion" would reject every candidate and leave it unfinished.
TEST_F(MethodTest, M9CountsAgainWhenTheBoardDoesNotHoldEveryNumberOfTheKeptCount) {
    struct Case {
        const char* name;
        int edge;
        std::vector<int> question;
    };
    std::vector<int> sixteen(256);
    const char* twoWays =
        "..b...52.d.........g.7.c....f.....f.....8249b3c.......9.6..f8..72.6.a..7.....gf..f.b...8.cg.25.4.1..b.g.e.a.9.7"
        "..97...f3..2.16.e5.g9..8....1..b2.3..g..f4..d...8.e.4...b....7.5...a....9.3e.c...7.2...b.1.34.c.93....a21c.f.e"
        "bg...1...c..a.........8.....6.g4...";
    for (int i = 0; i < 256; ++i)
        sixteen[i] = twoWays[i] == '.' ? 0 : twoWays[i] == 'g' ? 16 : std::stoi(std::string(1, twoWays[i]), nullptr, 16);
    sixteen[13] = 14;  // with this given the question has one completion
    const Case cases[] = {
        {"hard 9x9", 3, fromDigits(".6.5.1.9.1...9..539....7....4.8...7.......5.8.817.5.3.....5.2............76..8...")},
        {"16x16", 4, sixteen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Solver> fresh = newSolver(c.edge);
        const OwnSolve want = solveOn(*fresh, c.question);
        ASSERT_EQ(srSolved, want.result);
        ASSERT_EQ(ccOne, want.counted);
        ASSERT_GE(want.firstGuess, 0);
        ASSERT_EQ(0, c.question[want.firstGuess]);

        std::unique_ptr<Solver> s = newSolver(c.edge);
        const int side = c.edge * c.edge;
        CompletionCount& kept = s->counted;
        kept.valid = true;
        kept.size = side;
        kept.result = ccNone;
        for (int i = 0; i < side * side; ++i) kept.grid[i] = want.answer[i];
        kept.grid[want.firstGuess] = want.answer[want.firstGuess] % side + 1;
        const OwnSolve got = solveOn(*s, c.question);
        EXPECT_EQ(srSolved, got.result);
        EXPECT_EQ(ccOne, got.counted);
        EXPECT_EQ(want.trials, got.trials);
        EXPECT_EQ(want.answer, got.answer);
    }
}

// Without steps shown, the main Board takes a solved chain's last Board
// instead of walking down the chain stall by stall. What it ends with must
// be what the walk (steps shown) ends with: the numbers, each cell's level
// code (the guesses' codes follow their depths), the solve's level bits, the
// guesses and the trials. The question's chain is seven deep (28 trials).
TEST_F(MethodTest, TakingTheChainsLastBoardEndsAsWalkingDownTheChain) {
    const std::vector<int> q =
        fromDigits("........8..3...4...9..2..6.....79.......612...6.5.2.7...8...5...1.....2.4.5.....3");
    struct End {
        int result, trials, levelBits, seq;
        std::vector<int> numbers, levels, guessCells, guessNumbers;
    };
    auto solve = [&](int flags) {
        std::unique_ptr<Solver> s = newSolver(3);
        std::vector<int> question = q;
        question.resize(kMaxCells, 0);
        std::unique_ptr<Board> board = std::make_unique<Board>();
        FILE* sink = std::fopen("/dev/null", "w");
        s->out = sink;
        End e;
        capture([&] { e.result = solveOne(*s, flags, question.data(), *board); });
        std::fclose(sink);
        e.trials = s->trialCount;
        e.levelBits = board->levelBits;
        e.seq = board->seq;
        for (int i = 0; i < 81; ++i) {
            e.numbers.push_back(board->cells[i].num);
            e.levels.push_back(board->cells[i].level);
        }
        for (int i = 0; i < s->guesses.count; ++i) {
            e.guessCells.push_back(s->guesses.cells[i]);
            e.guessNumbers.push_back(s->guesses.numbers[i]);
        }
        return e;
    };
    const End walk = solve(sfFullLadder);
    const End take = solve(sfFullLadder | sfQuietSteps);
    ASSERT_EQ(srSolved, walk.result);
    EXPECT_EQ(28, walk.trials);
    EXPECT_EQ(7u, walk.guessCells.size());
    EXPECT_EQ(walk.result, take.result);
    EXPECT_EQ(walk.trials, take.trials);
    EXPECT_EQ(walk.levelBits, take.levelBits);
    EXPECT_EQ(walk.seq, take.seq);
    EXPECT_EQ(walk.numbers, take.numbers);
    EXPECT_EQ(walk.levels, take.levels);
    EXPECT_EQ(walk.guessCells, take.guessCells);
    EXPECT_EQ(walk.guessNumbers, take.guessNumbers);
}
