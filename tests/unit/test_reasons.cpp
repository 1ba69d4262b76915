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
#include "report/reasons.h"
#include "support/msgjp.h"
#include "test_support.h"

using namespace testsupport;

namespace {

using Lines = std::vector<std::string>;

// Every tag that the engine gives a placement or a removal.
const char* const kEngineTags[] = {"m1R", "m1C", "m1B", "m2B", "m1x", "m2R", "m2C", "m3R", "m3B", "m4 ",
                                   "m9",  "m9: 1", "m9:12", "m3sr", "m3sc", "m3sbr", "m3sbc", "m6r", ",m6c", "m6b"};

TEST(Reasons, EveryMethodTagHasANameAndASentenceInBothLanguages) {
    for (const char* tag : kEngineTags) {
        const MethodText* m = methodText(tag);
        ASSERT_NE(nullptr, m) << tag;
        EXPECT_GT(std::strlen(m->name), 0u) << tag;
        EXPECT_GT(std::strlen(m->sentence), 0u) << tag;
        EXPECT_GT(std::strlen(m->nameJp), 0u) << tag;
        EXPECT_GT(std::strlen(m->sentenceJp), 0u) << tag;
        // The Japanese texts are among the message texts, with UTF-8 twins.
        EXPECT_NE(m->nameJp, jpUtf8(m->nameJp)) << tag;
        EXPECT_NE(m->sentenceJp, jpUtf8(m->sentenceJp)) << tag;
        // A removal's tag is named by the step after it; a placement's by its own.
        const bool removal = tag[0] == ',' || std::strncmp(tag, "m3s", 3) == 0 || std::strncmp(tag, "m6", 2) == 0;
        EXPECT_EQ(removal, m->removal) << tag;
    }
    // One entry per id, the table indexed by id; "m3R" serves rows and
    // columns alike.
    const Method* table = methodTable();
    for (int id = 0; id < mdCount; ++id) EXPECT_EQ(id, table[id].id);
    EXPECT_EQ(mdHiddenRow, methodText("m3R")->id);
    EXPECT_STREQ("m3R", methodOf(mdHiddenCol).tag);
    EXPECT_EQ(nullptr, methodText("m5"));
    EXPECT_EQ(nullptr, methodText(""));
}

TEST(Reasons, JapaneseAndUtf8LinesAndAnUnknownTag) {
    OutcomeStep step{3, 6, 5, Level::Easy, "m1B", suBox, 5, mdLastCellBox, mdNone, 0, false, {}, 0, 0, 0};
    char line[512];
    stepLine(step, false, false, line, sizeof line);
    EXPECT_STREQ("r4c7 = 5 (Easy) Last empty cell: the only empty cell of box 6", line);
    stepLine(step, true, true, line, sizeof line);
    EXPECT_STREQ("r4c7 = 5 (Easy) 最後の空きマス: ブロック 6 に残った空きマスはここだけ", line);

    OutcomeStep trial{0, 0, 9, Level::HardPlus, "m9: 2", suNone, 0, mdTrialSearch, mdPairBox, 2, false, {}, 0, 0, 0};
    stepLine(trial, false, false, line, sizeof line);
    EXPECT_STREQ("r1c1 = 9 (Hard+) Trial search: trials to depth 2 show that only 9 leads to a solution here, "
                 "after removals by naked pair in a box",
                 line);
    stepLine(trial, true, true, line, sizeof line);
    EXPECT_STREQ("r1c1 = 9 (Hard+) 試行による探索: 深さ 2 までの試行で、ここで解にいたるのは 9 だけ"
                 "（ブロックのネイキッドペアによる候補削除の後）",
                 line);

    OutcomeStep odd{0, 0, 1, Level::Easy, "zz", suNone, 0, mdNone, mdNone, 0, false, {}, 0, 0, 0};
    stepLine(odd, false, false, line, sizeof line);
    EXPECT_STREQ("r1c1 = 1 (Easy) zz", line);
    // Cut to the room given, always ended.
    char small[12];
    stepLine(step, false, false, small, sizeof small);
    EXPECT_STREQ("r4c7 = 5 (E", small);
}

class ReasonTest : public EmptyBoardTest {
public:
    using EmptyBoardTest::setCands;
    void given(int r, int c, int num) { ASSERT_EQ(0, fix(r, c, num, b, 0, mdNone)) << r << "," << c; }
    void givenFromSolution(int r, int c) { given(r, c, solutionAt(r, c)); }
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
        b.flags |= bfPilot;
        defaultSolver().explain = true;
        std::string out = capture(body);
        defaultSolver().explain = false;
        return splitLines(out);
    }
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
         [](ReasonTest& t, Board& b) {
             for (int c = 0; c < 8; ++c) t.givenFromSolution(3, c);
             m1(b);
         },
         {"r4c9 = 3 (Easy) Last empty cell: the only empty cell of row 4"}},
        {"m1R then m1C",
         [](ReasonTest& t, Board& b) {
             for (int c = 0; c < 8; ++c) t.givenFromSolution(0, c);
             for (int r = 1; r < 8; ++r) t.givenFromSolution(r, 8);
             m1(b);
         },
         {"r1c9 = 2 (Easy) Last empty cell: the only empty cell of row 1",
          "r9c9 = 9 (Easy) Last empty cell: the only empty cell of column 9"}},
        {"m1B",
         [](ReasonTest& t, Board& b) {
             for (int r = 3; r < 6; ++r)
                 for (int c = 3; c < 6; ++c)
                     if (r != 4 || c != 4) t.givenFromSolution(r, c);
             m1(b);
         },
         {"r5c5 = 5 (Easy) Last empty cell: the only empty cell of box 5"}},
        {"m2B",
         [](ReasonTest& t, Board& b) {
             t.given(1, 4, 1);
             t.given(2, 7, 1);
             t.given(3, 1, 1);
             t.given(6, 2, 1);
             m2b(b, 1);
         },
         {"r1c1 = 1 (Easy) Only place in the box: 1 can go nowhere else in box 1"}},
        {"m1x",
         [](ReasonTest& t, Board& b) {
             for (int c : {0, 1, 2, 5, 6, 7, 8}) t.givenFromSolution(4, c);
             t.givenFromSolution(8, 4);
             m1x(b);
         },
         {"r5c5 = 5 (Medium) Only number for the cell: its row, column and box leave only 5 open"}},
        {"m2R",
         [](ReasonTest& t, Board& b) {
             t.given(1, 4, 1);
             t.given(2, 7, 1);
             t.given(3, 1, 1);
             t.given(6, 2, 1);
             m2rc(b, 1);
         },
         {"r1c1 = 1 (Medium) Only place in the row: 1 can go nowhere else in row 1"}},
        {"m2C",
         [](ReasonTest& t, Board& b) {
             // Column 1 filled below row 1 with 2 to 9: 1 has one place there, many in every row.
             for (int r = 1; r < 9; ++r) t.given(r, 0, r + 1);
             m2rc(b, 1);
         },
         {"r1c1 = 1 (Medium) Only place in the column: 1 can go nowhere else in column 1"}},
        {"m3R in a row",
         [](ReasonTest& t, Board& b) {
             for (int c = 0; c < 9; ++c)
                 if (c != 7) t.takeOut(5, c, 2);
             m3(b, 2);
         },
         {"r6c8 = 2 (Hard) Hidden single in a line: no other cell of row 6 still has 2 as a candidate"}},
        {"m3R in a column",
         [](ReasonTest& t, Board& b) {
             for (int r = 0; r < 9; ++r)
                 if (r != 6) t.takeOut(r, 4, 7);
             m3(b, 7);
         },
         {"r7c5 = 7 (Hard) Hidden single in a line: no other cell of column 5 still has 7 as a candidate"}},
        {"m3B",
         [](ReasonTest& t, Board& b) {
             for (int r = 3; r < 6; ++r)
                 for (int c = 3; c < 6; ++c)
                     if (r != 4 || c != 5) t.takeOut(r, c, 7);
             m3(b, 7);
         },
         {"r5c6 = 7 (Hard) Hidden single in the box: no other cell of box 5 still has 7 as a candidate"}},
        {"m4",
         [](ReasonTest& t, Board& b) {
             t.setCands(2, 3, {6});
             m4(b);
         },
         {"r3c4 = 6 (Hard) Single candidate: 6 is the only candidate left in this cell"}},
        {"m4 after m3sr",
         [](ReasonTest& t, Board& b) {
             for (int c = 0; c < 9; ++c)
                 if (c != 0 && c != 2) t.takeOut(0, c, 1);
             t.setCands(1, 1, {1, 5});
             m3(b, 1);
         },
         {"r2c2 = 5 (Hard) Single candidate: 5 is the only candidate left in this cell, "
          "after removals by box/line reduction from a row"}},
        {"m4 after m3sbr",
         [](ReasonTest& t, Board& b) {
             // 1 in box 1 only in its first row; (1,6) holds 1 and 5.
             for (int r = 1; r < 3; ++r)
                 for (int c = 0; c < 3; ++c) t.takeOut(r, c, 1);
             t.setCands(0, 5, {1, 5});
             m3(b, 1);
         },
         {"r1c6 = 5 (Hard) Single candidate: 5 is the only candidate left in this cell, "
          "after removals by pointing along a row"}},
        {"m4 after ,m6c",
         [](ReasonTest& t, Board& b) {
             t.setCands(1, 4, {2, 9});
             t.setCands(7, 4, {2, 9});
             t.setCands(4, 4, {2, 5, 9});
             m6(b);
             m4(b);
         },
         {"r5c5 = 5 (Hard+) Single candidate: 5 is the only candidate left in this cell, "
          "after removals by naked pair in a column"}},
    };
    for (const Case& c : cases) {
        clear();
        Lines got = explained([&] { c.act(*this, b); });
        EXPECT_EQ(c.expected, got) << c.name;
    }
}

TEST_F(ReasonTest, TheStepLogCarriesTheUnitAndTheRemoval) {
    Outcome o{};
    o.wantSteps = true;
    defaultSolver().outcome = &o;
    for (int r = 0; r < 9; ++r)
        if (r != 6) takeOut(r, 4, 7);
    b.flags |= bfPilot;
    capture([&] { m3(b, 7); });
    defaultSolver().outcome = nullptr;
    ASSERT_EQ(1u, o.steps.count);
    const OutcomeStep& s = o.steps.items[0];
    EXPECT_EQ(suCol, s.unit);
    EXPECT_EQ(4, s.unitIndex);
    EXPECT_STREQ("m3R", s.tag);
    EXPECT_EQ(mdHiddenCol, s.method);
    EXPECT_EQ(mdNone, s.dropMethod);
}

}  // namespace
