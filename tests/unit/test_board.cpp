// Board set-up and placement: fix, fixByMask, initBoard, normaliseQuestion,
// checkCount, on small hand-built boards.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/board.h"
#include "engine/candidates.h"
#include "engine/linemask.h"
#include "engine/solve.h"
#include "report/report.h"
#include "support/messages.h"
#include "test_support.h"

using namespace testsupport;

namespace {

class BoardTest : public EmptyBoardTest {
protected:
    // Question data from a row-major digit text ('.' or '0' for empty).
    void load(const char* text) {
        // Zeroing first leaves every cell past the end of the text empty. Any character other than
        // '1'..'9' becomes 0, not only '.' and '0'.
        std::memset(q, 0, sizeof q);
        for (int i = 0; text[i] && i < kMaxCells; ++i)
            q[i] = (text[i] >= '1' && text[i] <= '9') ? text[i] - '0' : 0;
    }

    // Must be large enough for the 16 x 16 and 25 x 25 cases below, which write up to index 600
    // after useBoxEdge(4) or (5).
    int q[kMaxCells] = {};
};

// For 9 x 9 only: row 0, column 0 or box 0. This is also true for (0,0) itself, which the caller
// skips. That gives 8 row cells, 8 column cells and the 4 box cells outside both, 20 in all.
bool isPeerOfOrigin(int r, int c) { return r == 0 || c == 0 || (r < 3 && c < 3); }

TEST_F(BoardTest, FixOfFiveAtOriginUpdatesTheCellItsTwentyPeersAndTheCounts) {
    // Level 0 with mdNone is how a given is placed. A clean placement returns 0.
    ASSERT_EQ(0, fix(0, 0, 5, b, 0, mdNone));

    const Cell& placed = cellAt(b, 0, 0);
    EXPECT_EQ(5, placed.num);
    // The placed cell keeps no candidates, and its count matches the empty mask.
    EXPECT_EQ(0u, placed.cmask);
    EXPECT_EQ(0, placed.ccntr);
    EXPECT_EQ(0, placed.level);
    int peers = 0;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            if (r == 0 && c == 0) continue;
            const Cell& cell = cellAt(b, r, c);
            EXPECT_EQ(0, cell.num);
            if (isPeerOfOrigin(r, c)) {
                ++peers;
                // 0x1EF is 0x1FF without bit 0x10, the bit of 5, so each peer keeps 8 of 9
                // candidates.
                EXPECT_EQ(0x1EFu, cell.cmask) << "(" << r << "," << c << ")";
                EXPECT_EQ(8, cell.ccntr) << "(" << r << "," << c << ")";
            } else {
                EXPECT_EQ(0x1FFu, cell.cmask) << "(" << r << "," << c << ")";
                EXPECT_EQ(9, cell.ccntr) << "(" << r << "," << c << ")";
            }
        }
    EXPECT_EQ(20, peers);
    // seq counts every placement. givenCount rises here because level 0 marks a given.
    EXPECT_EQ(1, b.seq);
    EXPECT_EQ(1, b.givenCount);
    // (0,0) lies in row 0, column 0 and box 0, so each of the three line masks gets 5's bit and a
    // count of 1.
    EXPECT_EQ(0x10, b.lineMask[lkRow][0]);
    EXPECT_EQ(0x10, b.lineMask[lkCol][0]);
    EXPECT_EQ(0x10, b.lineMask[lkBox][0]);
    EXPECT_EQ(1, b.lineCount[lkRow][0]);
    EXPECT_EQ(1, b.lineCount[lkCol][0]);
    EXPECT_EQ(1, b.lineCount[lkBox][0]);
    // Lines that do not hold (0,0) stay at zero.
    EXPECT_EQ(0, b.lineMask[lkRow][1]);
    EXPECT_EQ(0, b.lineCount[lkBox][1]);
    EXPECT_EQ(0u, b.flags & bfConflict);
}

TEST_F(BoardTest, FixByAMethodCountsNoGivenAndKeepsOnlyTheSolveLevel) {
    // A placement at a method level still advances seq but is not counted as a given.
    ASSERT_EQ(0, fix(4, 7, 3, b, mcMedium, mdRowPlace));
    EXPECT_EQ(1, b.seq);
    EXPECT_EQ(0, b.givenCount);
    EXPECT_EQ(mcMedium, cellAt(b, 4, 7).level);
    EXPECT_EQ(0x200, b.levelBits);  // the step's low byte is cleared afterwards
    // (4,7) is in box 5 (rows 3-5, columns 6-8), and 3's bit is 0x04.
    EXPECT_EQ(0x04, b.lineMask[lkBox][5]);
}

TEST_F(BoardTest, FixReturnsFourWhenAPeerLosesItsLastCandidate) {
    // Row 0 gets 1..8 in columns 0..7, leaving (0,8) with 9 alone.
    for (int c = 0; c < 8; ++c) ASSERT_EQ(0, fix(0, c, c + 1, b, 0, mdNone));
    // After 1..8 in row 0, only 0x100, the bit of 9, is left at (0,8).
    EXPECT_EQ(0x100u, cellAt(b, 0, 8).cmask);
    EXPECT_EQ(1, cellAt(b, 0, 8).ccntr);
    EXPECT_EQ(0u, b.flags & bfConflict);

    // 9 at (4,8) shares column 8 with (0,8) and strips its last candidate. fix returns 4 but keeps
    // its own placement, as the check of (4,8) below shows.
    EXPECT_EQ(4, fix(4, 8, 9, b, 0, mdNone));
    EXPECT_EQ(0u, cellAt(b, 0, 8).cmask);
    EXPECT_EQ(0, cellAt(b, 0, 8).ccntr);
    EXPECT_EQ(0, cellAt(b, 0, 8).num);
    EXPECT_NE(0u, b.flags & bfConflict);
    EXPECT_EQ(9, cellAt(b, 4, 8).num);
}

// A repeated given returns -1, yet it is placed and counted like any other given.
TEST_F(BoardTest, DuplicatedGivenReturnsMinusOneAndThePlacementGoesOn) {
    ASSERT_EQ(0, fix(0, 0, 5, b, 0, mdNone));
    EXPECT_EQ(-1, fix(0, 3, 5, b, 0, mdNone));

    const Cell& dup = cellAt(b, 0, 3);
    EXPECT_EQ(5, dup.num);
    EXPECT_EQ(0u, dup.cmask);
    EXPECT_EQ(0, dup.ccntr);
    EXPECT_EQ(2, b.seq);
    EXPECT_EQ(2, b.givenCount);
    // The row holds 5 twice. Column 3 and box 1 see it once.
    EXPECT_EQ(2, b.lineCount[lkRow][0]);
    EXPECT_EQ(1, b.lineCount[lkCol][3]);
    EXPECT_EQ(1, b.lineCount[lkBox][1]);
    // 0x10 is 5's bit. It is gone from cells that share only column 3 or box 1 with the duplicate.
    EXPECT_EQ(0u, cellAt(b, 1, 3).cmask & 0x10);  // its column and box lost 5
    EXPECT_EQ(0u, cellAt(b, 8, 3).cmask & 0x10);
    // 9 candidates less 5 gives 8.
    EXPECT_EQ(8, cellAt(b, 8, 3).ccntr);
    // The duplicate also sets the conflict flag.
    EXPECT_NE(0u, b.flags & bfConflict);
}

// The placement is both a duplicate in row 5 and one that empties (0,8). The emptied cell decides
// the result: 4, not -1.
TEST_F(BoardTest, GivenThatIsADuplicateAndEmptiesACellReturnsFour) {
    for (int c = 0; c < 8; ++c) ASSERT_EQ(0, fix(0, c, c + 1, b, 0, mdNone));
    ASSERT_EQ(0, fix(5, 3, 9, b, 0, mdNone));
    // 9 again in row 5, and in the column of (0,8), whose last candidate is 9.
    EXPECT_EQ(4, fix(5, 8, 9, b, 0, mdNone));
    EXPECT_EQ(0, cellAt(b, 0, 8).ccntr);
    EXPECT_NE(0u, b.flags & bfConflict);
}

// With a trial depth above 0 (1 or 15) or the redundancy flag, a duplicate returns -1 with no
// output and no updates.
TEST_F(BoardTest, DuplicateOnATrialOrRedundancyBoardFailsSilentlyWithoutUpdates) {
    struct Case {
        int trialDepth;
        uint32_t flags;
    };
    for (const Case& k : {Case{1, 0u}, Case{15, 0u}, Case{0, bfRedundancy}}) {
        clear();
        b.trialDepth = k.trialDepth;
        b.flags = k.flags;
        ASSERT_EQ(0, fix(0, 0, 5, b, 0, mdNone));
        // (2,2) shares only box 0 with the 5 at (0,0), so 5 there repeats in the box alone.
        const Cell before = cellAt(b, 2, 2);
        std::string out = capture([&] { EXPECT_EQ(-1, fix(2, 2, 5, b, mcHard, mdSingle)); });
        EXPECT_EQ("", out);
        EXPECT_EQ(1, b.lineCount[lkRow][0]);
        EXPECT_EQ(0, b.lineCount[lkRow][2]);
        EXPECT_EQ(0, b.lineCount[lkCol][2]);
        EXPECT_EQ(1, b.lineCount[lkBox][0]);
        EXPECT_EQ(0x10, b.lineMask[lkBox][0]);
        EXPECT_EQ(0, b.lineMask[lkRow][2]);
        EXPECT_EQ(before.cmask, cellAt(b, 2, 2).cmask);
        EXPECT_EQ(before.ccntr, cellAt(b, 2, 2).ccntr);
        // (2,8) shares only row 2 with (2,2); its full mask shows the row was not updated.
        EXPECT_EQ(0x1FFu, cellAt(b, 2, 8).cmask);  // row 2 untouched
        EXPECT_EQ(k.flags, b.flags);               // no contradiction bit
        // seq still goes from 1 to 2, so the refused attempt is counted though nothing else
        // changes.
        EXPECT_EQ(2, b.seq);
    }
}

// The text puts 5 at indexes 0 and 3 and 7 at index 9, which is (1,0). initBoard returns 4 at the
// duplicate.
TEST_F(BoardTest, DuplicatedGivenPrintsTheTraceLineOnlyInTraceMode) {
    // 5 at (0,0) and again at (0,3); a later given at (1,0).
    load("5..5.....7");
    // sfTrace both sets the solver's trace switch and makes the duplicate print its line.
    std::string out = capture([&] { EXPECT_EQ(4, initBoard(sfTrace, q, b)); });
    EXPECT_EQ("fix failed dup data row=0,col=3,num=5\n", out);
    EXPECT_TRUE(defaultSolver().trace);

    // Without sfTrace the switch is cleared again and nothing is printed.
    out = capture([&] { EXPECT_EQ(4, initBoard(0, q, b)); });
    EXPECT_EQ("", out);
    EXPECT_FALSE(defaultSolver().trace);
}

// In the text, indexes 0, 1, 3, 5, 8 and 16 hold 5, 3, 7, 3, 1 and 8. The second 3 at index 5
// repeats in row 0, so the 1 at (0,8) and the 8 at (1,7) are never reached.
TEST_F(BoardTest, InitBoardStopsAtTheDuplicatedGivenWithTheEarlierGivensPlaced) {
    // Givens 5 3 . 7 . 3: the second 3 (fifth cell) repeats one of row 0.
    load("53.7.3..1.......8");
    EXPECT_EQ(4, initBoard(0, q, b));
    EXPECT_EQ(5, cellAt(b, 0, 0).num);
    EXPECT_EQ(3, cellAt(b, 0, 1).num);
    EXPECT_EQ(7, cellAt(b, 0, 3).num);
    EXPECT_EQ(3, cellAt(b, 0, 5).num);  // the repeated one is shown too
    EXPECT_EQ(0, cellAt(b, 0, 8).num);  // later givens were never placed
    EXPECT_EQ(0, cellAt(b, 1, 7).num);
    // Four givens: the three before the repeat and the repeat itself.
    EXPECT_EQ(4, b.givenCount);
}

TEST_F(BoardTest, InitBoardReturnsFourWhenAGivenEmptiesACell) {
    // 1..8 in row 0, then 9 in column 8 further down.
    std::string text = "12345678." + std::string(81 - 9, '.');
    // Index 4 * 9 + 8 = 44 is (4,8). Its 9 empties (0,8), as in the fix test above.
    text[4 * 9 + 8] = '9';
    load(text.c_str());
    EXPECT_EQ(4, initBoard(0, q, b));
    EXPECT_NE(0u, b.flags & bfConflict);
}

TEST_F(BoardTest, InitBoardLeavesTheBoardThatFixLeavesGivenByGiven) {
    // Row 0 and box 4 with one number left each, and scattered givens.
    load("12345678."
         "...1....."
         "........4"
         "...789..."
         "..92.38.."
         "...645..."
         "5........"
         "........."
         ".6......2");
    // The board built by initBoard must match one built by hand with fix calls, field by field.
    ASSERT_EQ(0, initBoard(0, q, b));

    // Zeroed byte by byte, so any field fix does not write stays 0 for the comparison.
    auto byFix = std::make_unique<Board>();
    std::memset(static_cast<void*>(byFix.get()), 0, sizeof(Board));
    Board& f = *byFix;
    // The same geometry and solver as initBoard used, so fix behaves the same.
    f.geo = b.geo;
    f.solver = b.solver;
    // The empty-board start: all nine candidates in every cell.
    for (int i = 0; i < 81; ++i) {
        f.cells[i].cmask = 0x1FF;
        f.cells[i].ccntr = 9;
    }
    // Row-major order, as the givens appear in q.
    for (int i = 0; i < 81; ++i) {
        if (q[i] != 0) {
            ASSERT_EQ(0, fix(i / 9, i % 9, q[i], f, 0, mdNone));
        }
    }

    for (int i = 0; i < 81; ++i) {
        EXPECT_EQ(f.cells[i].num, b.cells[i].num) << i;
        EXPECT_EQ(f.cells[i].level, b.cells[i].level) << i;
        EXPECT_EQ(f.cells[i].cmask, b.cells[i].cmask) << i;
        EXPECT_EQ(f.cells[i].ccntr, b.cells[i].ccntr) << i;
    }
    EXPECT_EQ(0, std::memcmp(f.lineMask, b.lineMask, sizeof b.lineMask));
    EXPECT_EQ(0, std::memcmp(f.lineCount, b.lineCount, sizeof b.lineCount));
    EXPECT_EQ(0, std::memcmp(f.nearFull, b.nearFull, sizeof b.nearFull));
    EXPECT_EQ(f.nearFullUnits, b.nearFullUnits);
    EXPECT_EQ(f.seq, b.seq);
    EXPECT_EQ(f.givenCount, b.givenCount);
    EXPECT_EQ(f.levelBits, b.levelBits);
    EXPECT_EQ(f.m3Touched, b.m3Touched);
    EXPECT_EQ(f.boxStale, b.boxStale);
    EXPECT_EQ(f.noSingleCell, b.noSingleCell);
    EXPECT_EQ(f.flags, b.flags);

    // Written out: the two near-full units and their last cells, and a
    // cell of the empty row 7 that sees 8 in column 7 and 2 in box 8.
    EXPECT_EQ(1u, b.nearFull[lkRow]);
    EXPECT_EQ(0u, b.nearFull[lkCol]);
    EXPECT_EQ(1u << 4, b.nearFull[lkBox]);
    EXPECT_EQ(2, b.nearFullUnits);
    // (0,8) can take only 9.
    EXPECT_EQ(numBit[9], cellAt(b, 0, 8).cmask);
    // (4,4) is the one empty cell of box 4 and can take only 1.
    EXPECT_EQ(numBit[1], cellAt(b, 4, 4).cmask);
    // Column 7 has 8 at (0,7) and box 8 has 2 at (8,8). Row 7 is empty, so 9 - 2 = 7 candidates
    // are left.
    EXPECT_EQ(0x1FFu & ~(numBit[8] | numBit[2]), cellAt(b, 7, 7).cmask);
    EXPECT_EQ(7, cellAt(b, 7, 7).ccntr);
    // Counting the givens by row: 8+1+1+3+4+3+1+0+2 = 23. Each one is also one placement in seq.
    EXPECT_EQ(23, b.givenCount);
    EXPECT_EQ(23, b.seq);
}

// The first 17 cells of the solution: initBoard places all 17 and then returns 16.
TEST_F(BoardTest, InitBoardNeedsEighteenGivens) {
    std::string text(kSolution);
    text = text.substr(0, 17) + std::string(64, '.');
    load(text.c_str());
    EXPECT_EQ(16, initBoard(0, q, b));
    EXPECT_EQ(17, b.givenCount);

    text = std::string(kSolution).substr(0, 18) + std::string(63, '.');
    load(text.c_str());
    // With 18 givens the set-up succeeds and no board flag is set.
    EXPECT_EQ(0, initBoard(0, q, b));
    EXPECT_EQ(18, b.givenCount);
    EXPECT_EQ(18, b.seq);
    EXPECT_EQ(0u, b.flags);
}

TEST_F(BoardTest, InitBoardSetsTheBoardFlagsAndTraceModeFromTheSolveFlags) {
    struct Case {
        int solveFlags;
        uint32_t boardFlags;
        bool trace;
    };
    // sfFullLadder brings bfPilot as well unless sfQuietSteps is also given. sfQuietSteps alone
    // sets nothing.
    const Case cases[] = {
        {0, 0u, false},
        {sfFullLadder, bfFullLadder | bfPilot, false},
        {sfFullLadder | sfQuietSteps, bfFullLadder, false},
        {sfQuietSteps, 0u, false},
        {sfRedundancy, bfRedundancy, false},
        {sfTrace | sfFullLadder | sfRedundancy, bfFullLadder | bfPilot | bfRedundancy, true},
    };
    load(kSolution);
    for (const Case& k : cases) {
        // The switch starts at the opposite value, so each case shows initBoard writing it.
        defaultSolver().trace = !k.trace;
        // Leftover high flag bits, trial depth and dropped method must all be reset by initBoard.
        b.flags = 0xFFFF0000u;  // anything left over is cleared
        b.trialDepth = 3;
        b.dropMethod = mdPairRow;
        EXPECT_EQ(0, initBoard(k.solveFlags, q, b)) << k.solveFlags;
        EXPECT_EQ(k.boardFlags, b.flags) << k.solveFlags;
        EXPECT_EQ(k.trace, defaultSolver().trace) << k.solveFlags;
        EXPECT_EQ(0, b.trialDepth);
        EXPECT_EQ(mdNone, b.dropMethod);
        // A full solution places 81 givens and raises no level bits.
        EXPECT_EQ(81, b.seq);
        EXPECT_EQ(81, b.givenCount);
        EXPECT_EQ(0, b.levelBits);
    }
}

TEST_F(BoardTest, FixByMaskPlacesTheNumberOfTheHighestBit) {
    struct Case {
        int box;
        uint32_t mask;
        int num;
    };
    // Mask 0x11 gives 5, the higher bit. Mask 0 still places 1. The box 4 and 5 cases reach 16 and
    // 25.
    const Case cases[] = {
        {3, 0x100, 9}, {3, 0x1, 1}, {3, 0x0, 1}, {3, 0x10, 5}, {3, 0x11, 5}, {4, 0x8000, 16}, {5, 0x1000000, 25},
    };
    for (const Case& k : cases) {
        useBoxEdge(k.box);
        clear();
        EXPECT_EQ(0, fixByMask(1, 2, k.mask, b, 0, mdNone)) << std::hex << k.mask;
        EXPECT_EQ(k.num, cellAt(b, 1, 2).num) << std::hex << k.mask;
        // Row 1's line mask gets exactly the placed number's bit.
        EXPECT_EQ(static_cast<int32_t>(numBit[k.num]), b.lineMask[lkRow][1]);
    }
}

TEST_F(BoardTest, NumBitMapsEachNumberToItsBit) {
    EXPECT_EQ(0u, numBit[0]);
    // numBit[k] is 1 << (k - 1) for k from 1 to 25. numBit[0] is 0.
    for (int k = 1; k <= 25; ++k) EXPECT_EQ(1u << (k - 1), numBit[k]) << k;
}

// Givens at indexes 0, 1, 7, 8, 9, 17 and 19 are 7, 8, 5, 2, 2, 7 and 3. Taking them in order,
// 7→1, 8→2, 5→3, 2→4 and 3→5.
TEST_F(BoardTest, NormaliseRenumbersInOrderOfFirstAppearance) {
    // First row 7 8 _ _ _ _ _ 5 2, second row starting with 2.
    load("78.....522.......7.3");
    EXPECT_EQ(0, normaliseQuestion(defaultGeometry(), q));
    const int row0[9] = {1, 2, 0, 0, 0, 0, 0, 3, 4};
    for (int c = 0; c < 9; ++c) EXPECT_EQ(row0[c], q[c]) << c;
    EXPECT_EQ(4, q[9]);   // the 2 that starts row 1
    EXPECT_EQ(1, q[17]);  // 7 again
    EXPECT_EQ(0, q[18]);
    EXPECT_EQ(5, q[19]);  // 3 is the fifth number seen
}

// On 16 x 16, 16 is seen first, then 10, then 3 at index 16, which starts row 1. So 16→1, 10→2 and
// 3→3.
TEST_F(BoardTest, NormaliseRenumbersA16x16QuestionTheSameWay) {
    useBoxEdge(4);
    std::memset(q, 0, sizeof q);
    q[0] = 16;
    q[1] = 10;
    q[16] = 3;
    q[17] = 16;
    q[255] = 10;
    EXPECT_EQ(0, normaliseQuestion(defaultGeometry(), q));
    EXPECT_EQ(1, q[0]);
    EXPECT_EQ(2, q[1]);
    EXPECT_EQ(3, q[16]);
    EXPECT_EQ(1, q[17]);
    EXPECT_EQ(2, q[255]);
}

// Each value lies just outside 0..side, including -1. The call returns 4 before any renumbering.
TEST_F(BoardTest, NormaliseRejectsAValueOutsideZeroToSideSize) {
    struct Case {
        int box;
        int index;
        int value;
    };
    for (const Case& k : {Case{3, 40, 10}, Case{3, 80, -1}, Case{4, 200, 17}, Case{5, 600, 26}}) {
        useBoxEdge(k.box);
        std::memset(q, 0, sizeof q);
        q[0] = 2;
        q[k.index] = k.value;
        EXPECT_EQ(4, normaliseQuestion(defaultGeometry(), q)) << k.value;
        EXPECT_EQ(2, q[0]) << "nothing is renumbered";
        EXPECT_EQ(k.value, q[k.index]);
    }
}

// Twenty in-range givens at every third index, then side+1 in the last cell. The leftover 1 at
// (0,0) must also be gone afterwards.
TEST_F(BoardTest, FailedNormalisationLeavesAnEmptyBoardOfTheQuestionsSize) {
    for (int box : {3, 4}) {
        useBoxEdge(box);
        clear();
        ASSERT_EQ(0, fix(0, 0, 1, b, 0, mdNone));  // left over from an earlier question
        std::memset(q, 0, sizeof q);
        for (int i = 0; i < 20; ++i) q[i * 3] = i % defaultGeometry().side + 1;
        q[defaultGeometry().cells - 1] = defaultGeometry().side + 1;
        // With sfNormalise the bad value is caught before anything is placed. No givens and no
        // placements are left.
        EXPECT_EQ(4, initBoard(sfNormalise, q, b));
        EXPECT_EQ(0, b.givenCount);
        EXPECT_EQ(0, b.seq);
        for (int i = 0; i < defaultGeometry().cells; ++i) ASSERT_EQ(0, b.cells[i].num) << i;
    }
}

// Without sfNormalise the bad value at (0,2) stops initBoard after (0,0) and (0,1) are placed. The
// given at index side+5, which is (1,5), is never reached.
TEST_F(BoardTest, OutOfRangeGivenWithoutNormalisationFailsWhereItIsReached) {
    struct Case {
        int box;
        int value;
    };
    for (const Case& k : {Case{3, 10}, Case{3, -3}, Case{4, 17}, Case{5, 26}}) {
        useBoxEdge(k.box);
        std::memset(q, 0, sizeof q);
        q[0] = 1;
        q[1] = 2;
        q[2] = k.value;
        q[defaultGeometry().side + 5] = 3;
        EXPECT_EQ(4, initBoard(0, q, b)) << k.value;
        EXPECT_EQ(1, cellAt(b, 0, 0).num);
        EXPECT_EQ(2, cellAt(b, 0, 1).num);
        EXPECT_EQ(0, cellAt(b, 1, 5).num) << "a later given is not placed";
    }
}

// checkCount stays silent when the count equals the number of bits in the mask, e.g. 3 for 0x111
// and 0 for 0.
TEST_F(BoardTest, CheckCountIsSilentWhenTheCountMatches) {
    std::string out = capture([&] {
        checkCount(b, 3, 0x111);
        checkCount(b, 0, 0);
        checkCount(b, 9, 0x1FF);
    });
    EXPECT_EQ("", out);
}

using BoardDeathTest = BoardTest;

// A method's duplicate is fatal and exits with 8, kExitFatal. The step line and the board come
// first, and the board marks (0,4) with '*'.
TEST_F(BoardDeathTest, AMethodPlacingADuplicateShowsTheStepAndEndsTheRun) {
    ASSERT_EQ(0, fix(0, 0, 5, b, 0, mdNone));
    const std::string step = "Seq=+ 1 ( 2) (Medium)\n";
    const std::string row0 = "      5   _   _     _ * 5   _     _   _   _  \n";
    const std::string row1 = "      _   _   _     _   _   _     _   _   _  \n";
    EXPECT_EXIT(
        {
            stdoutToStderr();
            fix(0, 4, 5, b, mcMedium, mdRowPlace);
        },
        testing::ExitedWithCode(8),
        "^" + escapeRegex(step + row0 + row1) + ".*\n\n# vok:v1\\.2: Number 5 at \\(0,4\\) is duplicated !!\n\n$");
}

// (0,5) is in row 0, so fixing (0,0) touches it. Its full mask paired with a zero count is fatal
// whether or not trace is on.
TEST_F(BoardDeathTest, AMaskThatDisagreesWithAZeroCountIsAnInternalError) {
    cellAt(b, 0, 5).ccntr = 0;  // still holds every candidate
    EXPECT_EXIT(
        {
            stdoutToStderr();
            fix(0, 0, 1, b, 0, mdNone);
        },
        testing::ExitedWithCode(8), "^------ seq=1 ----\n.*\n# vok:v1\\.2: Internal Logic Err;cmsk and ccnt conflict\n$");
}

// 5 leaves (0,5) with mask 01ef, eight bits, against a count of 5 - 1 = 4. Under trace that
// mismatch is fatal.
TEST_F(BoardDeathTest, InTraceModeACountThatDisagreesWithItsMaskIsAnInternalError) {
    cellAt(b, 0, 5).ccntr = 5;  // nine candidates in the mask
    defaultSolver().trace = true;
    EXPECT_EXIT(
        {
            stdoutToStderr();
            fix(0, 0, 5, b, 0, mdNone);
        },
        testing::ExitedWithCode(8),
        "^------ seq=1 ----\n.*\n# vok:v1\\.2: Internal Logic Err;count\\(4\\) and mask\\(01ef\\) conflict\n$");
    // Called directly, a count of 2 against 0x7, three bits, ends the run the same way.
    EXPECT_EXIT(
        {
            stdoutToStderr();
            checkCount(b, 2, 0x7);
        },
        testing::ExitedWithCode(8), "# vok:v1\\.2: Internal Logic Err;count\\(2\\) and mask\\(0007\\) conflict\n$");
}

// solveOne prints the question before the fatal message. For 17 givens that is all the givens, and
// the message names the 18 minimum.
TEST_F(BoardDeathTest, SetUpFailuresShowTheQuestionThenEndTheRun) {
    // 17 givens.
    std::string text = std::string(kSolution).substr(0, 17) + std::string(64, '.');
    load(text.c_str());
    EXPECT_EXIT(
        {
            stdoutToStderr();
            solveOne(0, q, b);
        },
        testing::ExitedWithCode(8),
        "^# ------ Question ---- 17 space --\n" + escapeRegex("      5   3   4     6   7   8     9   1   2  \n") +
            ".*\n\n# vok:v1\\.2: Specify minimum 18 init data\n$");

    // A duplicated given: the question shows the givens up to the repeated one.
    load("53.7.3..1.......8");
    EXPECT_EXIT(
        {
            stdoutToStderr();
            solveOne(0, q, b);
        },
        testing::ExitedWithCode(8),
        "^# ------ Question ---- 4 space --\n" + escapeRegex("      5   3   _     7   _   3     _   _   _  \n") +
            ".*\n\n# vok:v1\\.2: Initial data error\\(rc=4\\)\n$");

    // Normalisation fails: an empty board of the question's size.
    useBoxEdge(4);
    // On 16 x 16, 17 is out of range, so normalisation fails and the question is printed as an
    // empty board of four box rows.
    std::memset(q, 0, sizeof q);
    q[0] = 1;
    q[7] = 17;
    const std::string emptyRow = "   " + std::string("   _   _   _   _  ") + "   _   _   _   _  " +
                                 "   _   _   _   _  " + "   _   _   _   _  " + "\n";
    EXPECT_EXIT(
        {
            stdoutToStderr();
            solveOne(sfNormalise, q, b);
        },
        testing::ExitedWithCode(8),
        "^# ------ Question ---- 0 space --\n" + escapeRegex(emptyRow + emptyRow + emptyRow + emptyRow + "\n") +
            ".*\n\n# vok:v1\\.2: Initial data error\\(rc=4\\)\n$");
}

}  // namespace

namespace {

// The candidate planes and the open numbers of b equal ones built afresh
// from its cells and line masks.
void expectPlanesFollowCells(const Board& b) {
    Board fresh;
    // The copy's planes and open numbers are rebuilt from its cells and line masks, then compared
    // with the ones kept up to date in b.
    copyBoard(fresh, b);
    buildPlanes(fresh);
    buildOpens(fresh);
    for (int i = 0; i < defaultGeometry().side * defaultGeometry().side; ++i) {
        EXPECT_EQ(fresh.rowCand[i], b.rowCand[i]) << "row plane " << i;
        EXPECT_EQ(fresh.colCand[i], b.colCand[i]) << "column plane " << i;
        EXPECT_EQ(fresh.lineOpen[i], b.lineOpen[i]) << "open numbers " << i;
    }
}

TEST(BoardPlanes, PlanesAndOpenNumbersFollowPlacementsRemovalsAndCopies) {
    // Each box edge 3, 4 and 5 in turn. Box edge 3 is restored at the end for later tests.
    for (int n = 3; n <= 5; ++n) {
        SCOPED_TRACE(n);
        useBoxEdge(n);
        std::vector<int> question(static_cast<size_t>(defaultGeometry().cells), 0);
        auto b = std::make_unique<Board>();
        // Its failure result is ignored: only the set-up board is needed.
        initBoard(0, question.data(), *b);  // too few givens: the board is set up all the same
        buildPlanes(*b);
        buildOpens(*b);
        // A few placements of a shifted pattern, and removals by hand.
        for (int r = 0; r < defaultGeometry().side; r += 2) {
            // Every other row, at column 3r mod side. The number comes from a shifted pattern with
            // no repeat in any row, column or box, so each fix succeeds.
            const int c = (r * 3) % defaultGeometry().side;
            ASSERT_EQ(fxPlaced, fix(r, c, (n * (r % n) + r / n + c) % defaultGeometry().side + 1, *b, mcEasy, mdTrial));
        }
        // dropc returns 1 when it removes the candidate.
        ASSERT_EQ(1, dropc(*b, 1, 1, numBit[2], mdClaimRow, mcHard));
        ASSERT_EQ(1, dropc(*b, defaultGeometry().side - 1, 2, numBit[defaultGeometry().side], mdClaimRow, mcHard));
        expectPlanesFollowCells(*b);
        auto copy = std::make_unique<Board>();
        copyBoard(*copy, *b);
        // The pattern gives n*1 + 0 + 0 + 1 = n + 1 at (1,0). Placing it on the copy checks that
        // the copy's planes go on following its cells.
        ASSERT_EQ(fxPlaced, fix(1, 0, n + 1, *copy, mcHard, mdTrial));  // the pattern's number there
        expectPlanesFollowCells(*copy);
    }
    useBoxEdge(3);
}

// m2b keeps each box's findings and looks again only at the boxes whose
// open numbers changed: with placements of its own and others between its
// calls, it places what it places on a copy whose open numbers are built
// afresh.
TEST(BoardPlanes, M2bWithKeptBoxFindingsPlacesAsOnAFreshBoard) {
    for (int n = 3; n <= 5; ++n) {
        SCOPED_TRACE(n);
        useBoxEdge(n);
        auto pattern = [&](int r, int c) { return (n * (r % n) + r / n + c) % defaultGeometry().side + 1; };
        std::vector<int> question(static_cast<size_t>(defaultGeometry().cells), 0);
        // The pattern at every third cell: consistent givens, too few to fill the board.
        for (int i = 0; i < defaultGeometry().cells; i += 3) question[i] = pattern(i / defaultGeometry().side, i % defaultGeometry().side);
        auto b = std::make_unique<Board>();
        initBoard(0, question.data(), *b);
        auto fresh = std::make_unique<Board>();
        int placed = 0;
        for (int step = 0; step < defaultGeometry().cells; ++step) {
            copyBoard(*fresh, *b);
            // Clearing opensValid makes m2b rebuild the open numbers rather than reuse the copied
            // ones.
            fresh->opensValid = 0;
            const int rc = m2bOf(*b, defaultGeometry().full);
            // Both boards must give the same result and the same cells.
            ASSERT_EQ(m2bOf(*fresh, defaultGeometry().full), rc);
            for (int i = 0; i < defaultGeometry().cells; ++i) ASSERT_EQ(fresh->cells[i].num, b->cells[i].num) << "cell " << i;
            if (rc == 1) ++placed;
            // Every third step, a placement of the pattern elsewhere.
            const int i = (step * 7 + 1) % defaultGeometry().cells;
            // A cell is placed when m2b found nothing, or on every third step, and only if it is
            // empty. This changes open numbers between m2b's calls.
            if ((rc == 0 || step % 3 == 0) && b->cells[i].num == 0) {
                const int r = i / defaultGeometry().side, c = i % defaultGeometry().side;
                ASSERT_EQ(fxPlaced, fix(r, c, pattern(r, c), *b, mcEasy, mdTrial));
            }
        }
        // More than 10 m2b placements, so the comparison covered boards that m2b itself had
        // changed.
        EXPECT_GT(placed, 10);
    }
    useBoxEdge(3);
}

}  // namespace
