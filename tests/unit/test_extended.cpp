// The techniques of the extended ladder (/X), one small board each: the
// open cells and their candidates as written (every other cell counts as
// filled), the method found first, what it takes and the cells it rests on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "engine/board.h"
#include "engine/extended.h"
#include "engine/solver.h"

namespace {

// A board of box edge `edge` whose open cells are given as "r1c2=1,5"
// (rows, columns and numbers from 1), separated by blanks.
std::unique_ptr<Board> boardOf(Solver& s, int edge, const char* open) {
    initSolver(s, edge);
    std::unique_ptr<Board> b(new Board());
    std::memset(static_cast<void*>(b.get()), 0, sizeof(Board));
    b->geo = s.geo;
    b->solver = &s;
    const Geometry& g = *s.geo;
    for (int i = 0; i < g.cells; ++i) b->cells[i].num = 1;
    std::istringstream in(open);
    std::string item;
    while (in >> item) {
        int r = 0, c = 0, at = 0;
        EXPECT_EQ(2, std::sscanf(item.c_str(), "r%dc%d=%n", &r, &c, &at)) << item;
        Cell& cell = b->cells[(r - 1) * g.side + c - 1];
        cell.num = 0;
        for (const char* p = item.c_str() + at; *p;) {
            char* end = nullptr;
            const long k = std::strtol(p, &end, 10);
            cell.cmask |= numBit[k];
            ++cell.ccntr;
            p = *end == ',' ? end + 1 : end;
        }
    }
    return b;
}

std::string cellName(const Geometry& g, int cell) {
    return "r" + std::to_string(g.cellRow[cell] + 1) + "c" + std::to_string(g.cellCol[cell] + 1);
}

// "r3c2:1 r8c7:1": the candidates taken, in order.
std::string takenOf(const Geometry& g, const Removal& r) {
    std::string out;
    for (int i = 0; i < r.count; ++i)
        out += (i ? " " : "") + cellName(g, r.cells[i]) + ":" + std::to_string(lowestNumber(r.bits[i]));
    return out;
}

// "r1c2 r1c7": the proof cells, with ":k" for a chain's node.
std::string proofOf(const Geometry& g, const Removal& r) {
    std::string out;
    for (int i = 0; i < r.proof.cellCount; ++i) {
        out += (i ? " " : "") + cellName(g, r.proof.cells[i]);
        if (r.proof.cellNumbers[i]) out += ":" + std::to_string(r.proof.cellNumbers[i]);
    }
    return out;
}

struct Case {
    const char* name;
    int edge;
    const char* open;
    MethodId method;
    const char* taken;
    const char* proof;
};

// Each fixture was checked by hand: no technique earlier in the ladder
// takes anything from it, and the named one takes exactly these.
const Case kCases[] = {
    // Rows 1 and 5 hold 1 only in columns 2 and 7.
    {"X-Wing in rows", 3, "r1c2=1,5 r1c7=1,6 r5c2=1,7 r5c7=1,8 r3c2=1,2 r8c7=1,3", mdXWingRow, "r3c2:1 r8c7:1",
     "r1c2 r1c7 r5c2 r5c7"},
    // Columns 1 and 5 hold 1 only in rows 2 and 7 (rows 2 and 7 hold it thrice).
    {"X-Wing in columns", 3, "r2c1=1,5 r7c1=1,6 r2c5=1,7 r7c5=1,8 r2c3=1,2 r7c8=1,3", mdXWingCol,
     "r2c3:1 r7c8:1", "r2c1 r7c1 r2c5 r7c5"},
    // Rows 1, 4, 7 hold 1 only in columns 1, 4, 7, no two of them alike.
    {"Swordfish", 3, "r1c1=1,2 r1c4=1,3 r4c4=1,4 r4c7=1,5 r7c1=1,6 r7c7=1,8 r2c4=1,9", mdSwordfishRow, "r2c4:1",
     "r1c1 r1c4 r4c4 r4c7 r7c1 r7c7"},
    // Rows 1, 3, 5, 7 hold 1 in columns 1, 3, 5, 7 in a ring.
    {"Jellyfish", 3, "r1c1=1,2 r1c3=1,3 r3c3=1,4 r3c5=1,5 r5c5=1,6 r5c7=1,7 r7c7=1,8 r7c1=1,9 r9c5=1,2",
     mdJellyfishRow, "r9c5:1", "r1c1 r1c3 r3c3 r3c5 r5c5 r5c7 r7c1 r7c7"},
    // Rows 1 and 5 hold 1 twice, both in column 1: r1c5 or r5c6 is 1.
    {"Skyscraper", 3, "r1c1=1,3 r1c5=1,4 r5c1=1,5 r5c6=1,6 r2c6=1,2", mdSkyscraper, "r2c6:1",
     "r1c5 r1c1 r5c1 r5c6"},
    // Row 3 (r3c1, r3c7) and column 2 (r1c2, r8c2) meet in box 1: r3c7 or
    // r8c2 is 1. Row 8 and column 7 hold a third 1, so neither is a link.
    {"2-String Kite", 3, "r3c1=1,3 r3c7=1,4 r1c2=1,5 r8c2=1,6 r8c5=1,7 r5c7=1,8 r8c7=1,2", mdKite, "r8c7:1",
     "r3c7 r3c1 r1c2 r8c2"},
    // Box 1 holds 1 in row 2 and column 2 only; row 7 holds it in r7c2 and
    // r7c6: if r7c2 is not 1, r7c6 is; if it is, box 1's 1 is in row 2 off
    // column 2, and r2c6 sees it either way.
    {"Empty Rectangle", 3, "r1c2=1,3 r2c1=1,4 r2c3=1,5 r2c6=1,6 r7c6=1,7 r7c2=1,2 r5c2=1,8", mdEmptyRectangle,
     "r2c6:1", "r1c2 r2c1 r2c3 r7c2 r7c6"},
    // Pivot r5c5 {1,2}, pincers r5c1 {1,3} and r2c5 {2,3}: r2c1 sees both.
    {"XY-Wing", 3, "r5c5=1,2 r5c1=1,3 r2c5=2,3 r2c1=3,4", mdXYWing, "r2c1:3", "r5c5 r5c1 r2c5"},
    // Pivot r5c5 {1,2,3}, pincers r5c4 {1,3} and r2c5 {2,3}: r4c5 sees all three.
    {"XYZ-Wing", 3, "r5c5=1,2,3 r5c4=1,3 r2c5=2,3 r4c5=3,4", mdXYZWing, "r4c5:3", "r5c5 r5c4 r2c5"},
    // r1c1 and r5c9 {1,2}; row 3 holds 1 only in r3c2 (sees r1c1) and r3c9
    // (sees r5c9): one of the pair is 2, and r1c9 sees both.
    {"W-Wing", 3, "r1c1=1,2 r5c9=1,2 r3c2=1,5 r3c9=1,6 r1c9=2,3", mdWWing, "r1c9:2", "r1c1 r3c2 r3c9 r5c9"},
    // Three corners {1,2} over boxes 1 and 2: the fourth is 3.
    {"Unique Rectangle type 1", 3, "r1c1=1,2 r1c4=1,2 r2c1=1,2 r2c4=1,2,3", mdRectangle1, "r2c4:1 r2c4:2",
     "r1c1 r1c4 r2c1 r2c4"},
    // Roofs r1c4 and r2c4 {1,2,3}: one is 3, and r3c5 (box 2) sees both.
    {"Unique Rectangle type 2", 3, "r1c1=1,2 r2c1=1,2 r1c4=1,2,3 r2c4=1,2,3 r3c5=3,4", mdRectangle2, "r3c5:3",
     "r1c1 r1c4 r2c1 r2c4"},
    // Roofs r1c4 {1,2,5} and r2c4 {1,2,6}; column 4 holds 1 only there.
    {"Unique Rectangle type 4", 3, "r1c1=1,2 r2c1=1,2 r1c4=1,2,5 r2c4=1,2,6 r5c4=2,7 r1c8=2,8", mdRectangle4,
     "r1c4:2 r2c4:2", "r1c1 r1c4 r2c1 r2c4"},
    // On 1: r1c1 = r1c5 - r4c5 = r4c8 - r8c8 = r8c2 (strong in rows 1, 4, 8,
    // weak in columns 5 and 8): r1c1 or r8c2 is 1, and r3c2 sees both.
    {"X-Chain", 3, "r1c1=1,2 r1c5=1,3 r4c5=1,4 r4c8=1,5 r8c8=1,6 r8c2=1,7 r3c2=1,8", mdXChain, "r3c2:1",
     "r1c1:1 r1c5:1 r4c5:1 r4c8:1 r8c8:1 r8c2:1"},
    // r1c1 {1,2}, r1c5 {2,3}, r6c5 {3,4}, r6c9 {4,1}: if r1c1 is not 1,
    // r6c9 is; r1c9 sees both.
    {"XY-Chain", 3, "r1c1=1,2 r1c5=2,3 r6c5=3,4 r6c9=1,4 r1c9=1,5", mdXYChain, "r1c9:1",
     "r1c1:1 r1c1:2 r1c5:2 r1c5:3 r6c5:3 r6c5:4 r6c9:4 r6c9:1"},
    // 16 x 16: rows 1 and 9 hold 16 only in columns 3 and 14.
    {"X-Wing on 16 x 16", 4, "r1c3=16,2 r1c14=16,3 r9c3=16,4 r9c14=16,5 r12c3=16,6 r5c14=16,7", mdXWingRow,
     "r12c3:16 r5c14:16", "r1c3 r1c14 r9c3 r9c14"},
    // 16 x 16: pivot r6c6 {10,11}, pincers r6c13 {10,12} and r14c6 {11,12}.
    {"XY-Wing on 16 x 16", 4, "r6c6=10,11 r6c13=10,12 r14c6=11,12 r14c13=12,1", mdXYWing, "r14c13:12",
     "r6c6 r6c13 r14c6"},
    // 25 x 25: columns 2 and 20 hold 25 only in rows 4 and 23.
    {"X-Wing on 25 x 25", 5, "r4c2=25,1 r23c2=25,3 r4c20=25,2 r23c20=25,4 r4c11=25,5 r23c7=25,6", mdXWingCol,
     "r4c11:25 r23c7:25", "r4c2 r23c2 r4c20 r23c20"},
};

TEST(Extended, EachTechniqueOnItsFixture) {
    for (const Case& c : kCases) {
        Solver s;
        std::unique_ptr<Board> b = boardOf(s, c.edge, c.open);
        Removal r{};
        ASSERT_TRUE(findExtended(*b, true, r)) << c.name;
        EXPECT_STREQ(methodOf(c.method).tag, methodOf(r.method).tag) << c.name;
        EXPECT_EQ(c.taken, takenOf(*s.geo, r)) << c.name;
        EXPECT_EQ(c.proof, proofOf(*s.geo, r)) << c.name;
    }
}

TEST(Extended, BugPlusOneKeepsTheNumberWithoutWhichEveryUnitHoldsTwo) {
    // Every open cell has two candidates but r2c4 {1,2,3}; without 3 each
    // unit holds 1 and 2 twice: r2c4 is 3.
    Solver s;
    std::unique_ptr<Board> b = boardOf(s, 3, "r1c1=1,2 r1c4=1,2 r2c1=1,2 r2c4=1,2,3");
    Removal r{};
    ASSERT_TRUE(findBugPlusOne(*b, r));
    EXPECT_EQ("r2c4:1 r2c4:2", takenOf(*s.geo, r));
    EXPECT_EQ(numBit[3], r.proof.numbers);
    // A second cell with three candidates is no BUG+1.
    b = boardOf(s, 3, "r1c1=1,2 r1c4=1,2 r2c1=1,2,3 r2c4=1,2,3");
    EXPECT_FALSE(findBugPlusOne(*b, r));
}

TEST(Extended, TheUniquenessPatternsWaitForOneCompletion) {
    // The type 1 rectangle again, its board not known to have one
    // completion: no rectangle. (Row 2 still needs 1 and 2 from its two open
    // cells: a chain r2c4(1) = r2c1(1) - r2c1(2) = r2c4(2) takes the 3.)
    Solver s;
    std::unique_ptr<Board> b = boardOf(s, 3, "r1c1=1,2 r1c4=1,2 r2c1=1,2 r2c4=1,2,3");
    Removal r{};
    ASSERT_TRUE(findExtended(*b, false, r));
    EXPECT_EQ(mdAic, r.method);
    EXPECT_EQ("r2c4:3", takenOf(*s.geo, r));
    EXPECT_EQ("r2c4:1 r2c1:1 r2c1:2 r2c4:2", proofOf(*s.geo, r));
}

}  // namespace
