// Board report, level words, remaining candidate list and diagnostic dump:
// exact text on small hand-built boards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/methods.h"
#include "engine/solve.h"
#include "report/report.h"
#include "support/messages.h"
#include "test_support.h"

using namespace testsupport;

namespace {

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Rows of the 9 x 9 grid used below.
const std::string kEmptyRow = "      _   _   _     _   _   _     _   _   _  \n";

class ReportTest : public EmptyBoardTest {
protected:
    void SetUp() override {
        EmptyBoardTest::SetUp();
        std::memcpy(savedList, defaultSolver().redundancyList, sizeof savedList);
    }
    void TearDown() override {
        EmptyBoardTest::TearDown();
        std::memcpy(defaultSolver().redundancyList, savedList, sizeof savedList);
    }

    void place(int r, int c, int num, int code) { ASSERT_EQ(0, fix(r, c, num, b, code, code ? mdSingle : mdNone)); }

    // Givens 5 at (0,0) and 9 at (8,8); the solver placed 7 at (0,4) (Easy)
    // and 3 at (4,4) (Hard).
    void smallBoard() {
        place(0, 0, 5, 0);
        place(8, 8, 9, 0);
        place(0, 4, 7, mcEasy);
        place(4, 4, 3, mcHard);
    }
    std::string grid(const std::string& row0, const std::string& row4, const std::string& row8) {
        return row0 + kEmptyRow + kEmptyRow + "\n" + kEmptyRow + row4 + kEmptyRow + "\n" + kEmptyRow + kEmptyRow +
               row8 + "\n";
    }
    // Every placed cell shown plainly (conflict, failure, alternative, vague boards).
    std::string plainGrid() {
        return grid("      5   _   _     _   7   _     _   _   _  \n", "      _   _   _     _   3   _     _   _   _  \n",
                    "      _   _   _     _   _   _     _   _   9  \n");
    }

    RedundancyEntry savedList[kRedundancyLevels];
};

// ---- Header and trailer of each kind ------------------------------------------

TEST_F(ReportTest, QuestionShowsOnlyTheGivens) {
    smallBoard();
    std::string out = capture([&] { reportBoard(repQuestion, 0, 0, b, 0, nullptr); });
    EXPECT_EQ("# ------ Question ---- 2 space --\n" +
                  grid("      5   _   _     _   _   _     _   _   _  \n", kEmptyRow,
                       "      _   _   _     _   _   _     _   _   9  \n"),
              out);
}

TEST_F(ReportTest, StepStarsOnlyTheCellJustPlaced) {
    smallBoard();
    b.levelBits = 0x504;
    std::string out = capture([&] { reportBoard(repStep, 4, 4, b, mcHard, "m3R"); });
    EXPECT_EQ("Seq=+ 2 ( 4) (Hard)\n" + grid("      5   _   _     _   7   _     _   _   _  \n",
                                              "      _   _   _     _ * 3   _     _   _   _  \n",
                                              "      _   _   _     _   _   _     _   _   9  \n"),
              out);
}

TEST_F(ReportTest, AnswerStarsTheSolversNumbersAndEndsWithTheLevel) {
    smallBoard();
    b.flags |= bfFullLadder;
    std::string out = capture([&] { reportBoard(repAnswer, 0, 0, b, 0, nullptr); });
    EXPECT_EQ("# ------ Answer ------\n\n" +
                  grid("      5   _   _     _ * 7   _     _   _   _  \n",
                       "      _   _   _     _ * 3   _     _   _   _  \n",
                       "      _   _   _     _   _   _     _   _   9  \n") +
                  "# ====== Success ======  Hard !!\n",
              out);
}

TEST_F(ReportTest, AnswerWithoutTheFullLadderFlagHasNoLevelWord) {
    smallBoard();
    std::string out = capture([&] { reportBoard(repAnswer, 0, 0, b, 0, nullptr); });
    const std::string last = "# ====== Success ======   !!\n";
    ASSERT_GE(out.size(), last.size());
    EXPECT_EQ(last, out.substr(out.size() - last.size()));
}

TEST_F(ReportTest, ConflictAlternativeAndVagueShowEveryNumberPlainly) {
    smallBoard();
    EXPECT_EQ("# ---- Question data conflict! ----\n# ------ Aborted -----\n" + plainGrid(),
              capture([&] { reportBoard(repConflict, 0, 0, b, 0, nullptr); }));
    EXPECT_EQ("# ------ Answer ------\n\n" + plainGrid() + "#  OR\n\n",
              capture([&] { reportBoard(repAlternative, 0, 0, b, 0, nullptr); }));
    EXPECT_EQ("# ------ Answer ------\n\n" + plainGrid() + "# ?????? Question data is vague ??????\n",
              capture([&] { reportBoard(repVague, 0, 0, b, 0, nullptr); }));
}

TEST_F(ReportTest, FailureEndsWithTheCandidatesAndTheCountOfEmptyCells) {
    smallBoard();
    const std::string candidates = capture([&] { printCandidates(b); });
    EXPECT_EQ("# ------ Aborted -----\n" + plainGrid() + candidates + "# ?????? Failure (77 space remained) ??????\n",
              capture([&] { reportBoard(repFailure, 0, 0, b, 0, nullptr); }));

    b.seq = 69;
    defaultSolver().trace = true;
    const std::string dump = capture([&] { dumpBoard(b); });
    EXPECT_EQ("# ------ Aborted -----\n" + plainGrid() + dump + candidates +
                  "# ?????? Failure (12 space remained) ??????\n",
              capture([&] { reportBoard(repFailure, 0, 0, b, 0, nullptr); }));
}

TEST_F(ReportTest, JapaneseAnswerHeaderHasNoBlankLineAfterIt) {
    smallBoard();
    japaneseMode = true;
    std::string out = capture([&] { reportBoard(repAnswer, 0, 0, b, 0, nullptr); });
    const std::string start = "# ------ \x93\x9a ------\n      5   _   _     _ * 7   _     _   _   _  \n";
    EXPECT_EQ(start, out.substr(0, start.size()));
}

// ---- Step line ------------------------------------------------------------------

TEST_F(ReportTest, StepLineWithAndWithoutTraceModeAndPendingRemoval) {
    struct Case {
        bool trace;
        const char* tag;
        MethodId dropMethod;
        int levelBits;
        int code;
        const char* line;
    };
    const Case cases[] = {
        {false, "m2R", mdPairRow, 0x0A0A, mcMedium, "Seq=+ 3 (33) (Hard+)\n"},
        {true, "m2R", mdPairRow, 0x0A0A, mcMedium, "Seq=+ 3 (33) (Hard+) m2R m6r---\n"},
        {true, "m2R", mdNone, 0x0202, mcMedium, "Seq=+ 3 (33) (Medium) m2R ---\n"},
        {true, nullptr, mdClaimRow, 0x0606, mcMedium, "Seq=+ 3 (33) (Hard)\n"},
        {true, "m4 ", mdPointCol, 0x0404, mcHard, "Seq=+ 3 (33) (Hard) m4  m3sbc---\n"},
        {true, "m9: 4", mdNone, 0x1010, mcHardPlusPlus, "Seq=+ 3 (33) (Hard++) m9: 4 ---\n"},
        {true, "m1R", mdNone, 0x0101, mcEasy, "Seq=+ 3 (33) (Easy) m1R ---\n"},
    };
    for (const Case& k : cases) {
        clear();
        b.seq = 33;
        b.givenCount = 30;
        b.levelBits = k.levelBits;
        b.dropMethod = k.dropMethod;
        defaultSolver().trace = k.trace;
        std::string out = capture([&] { reportBoard(repStep, 0, 0, b, k.code, k.tag); });
        EXPECT_EQ(k.line, firstLine(out));
    }
}

TEST_F(ReportTest, StepCountersWidenBeyondTwoDigits) {
    b.seq = 130;
    b.givenCount = 30;
    EXPECT_EQ("Seq=+100 (130) (Easy)\n", firstLine(capture([&] { reportBoard(repStep, 0, 0, b, mcEasy, nullptr); })));
}

TEST_F(ReportTest, APendingRemovalShowsAtTheNextStepOnly) {
    defaultSolver().trace = true;
    b.flags |= bfPilot;
    std::string out = capture([&] {
        dropc(b, 5, 5, numBit[2], mdPairRow, mcHardPlus);
        fix(0, 0, 1, b, mcHard, mdSingle);
        fix(1, 3, 4, b, mcHard, mdSingle);
    });
    std::vector<std::string> steps;
    for (const std::string& line : splitLines(out))
        if (line.compare(0, 4, "Seq=") == 0) steps.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"Seq=+ 1 ( 1) (Hard+) m4  m6r---", "Seq=+ 2 ( 2) (Hard) m4  ---"}), steps);
    EXPECT_EQ(mdNone, b.dropMethod);
    // Other reports leave a pending removal alone: only a step takes it.
    b.dropMethod = mdClaimCol;
    for (int kind : {repQuestion, repAnswer, repConflict, repFailure, repAlternative, repVague}) {
        capture([&] { reportBoard(kind, 0, 0, b, 0, nullptr); });
        EXPECT_EQ(mdClaimCol, b.dropMethod) << kind;
    }
}

TEST_F(ReportTest, StepLevelFollowsTheRemovalsSinceThePreviousPlacement) {
    b.flags |= bfPilot;
    std::string out = capture([&] {
        fix(0, 0, 1, b, mcMedium, mdRowPlace);
        dropc(b, 5, 5, numBit[2], mdPairRow, mcHardPlus);
        fix(1, 3, 4, b, mcMedium, mdRowPlace);
        fix(2, 6, 5, b, mcMedium, mdRowPlace);
    });
    std::vector<std::string> steps;
    for (const std::string& line : splitLines(out))
        if (line.compare(0, 4, "Seq=") == 0) steps.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"Seq=+ 1 ( 1) (Medium)", "Seq=+ 2 ( 2) (Hard+)", "Seq=+ 3 ( 3) (Medium)"}),
              steps);
    EXPECT_STREQ("Hard+", solveLevelWord(b.levelBits));
}

// ---- Level words ------------------------------------------------------------------

TEST_F(ReportTest, StepLevelWordTakesTheHardestLowBitElseTheCode) {
    struct Case {
        int levelBits;
        int code;
        const char* word;
    };
    const Case cases[] = {
        {0x0101, mcEasy, "Easy"},        {0x0202, mcMedium, "Medium"},    {0x0606, mcMedium, "Hard"},
        {0x0A0A, mcMedium, "Hard+"},     {0x1212, mcMedium, "Hard++"},    {0x0404, mcHard, "Hard"},
        {0x0909, mcEasy, "Hard+"},       {0x1C1C, mcHard, "Hard++"},      {0x0F00 | 0x01, mcEasy, "Easy"},
        {0x0404 | 0x0202, mcHard, "Hard"},
    };
    for (const Case& k : cases) EXPECT_STREQ(k.word, stepLevelWord(k.levelBits, k.code)) << std::hex << k.levelBits;
}

TEST_F(ReportTest, SolveLevelWordTakesTheHardestHighBit) {
    struct Case {
        int levelBits;
        const char* word;
    };
    const Case cases[] = {
        {0x0000, "Easy"}, {0x0100, "Easy"},  {0x0300, "Medium"}, {0x0500, "Hard"},   {0x0700, "Hard"},
        {0x0900, "Hard+"}, {0x0F00, "Hard+"}, {0x1100, "Hard++"}, {0x1F00, "Hard++"}, {0x001F, "Easy"},
    };
    for (const Case& k : cases) EXPECT_STREQ(k.word, solveLevelWord(k.levelBits)) << std::hex << k.levelBits;

    // The success line uses it.
    b.flags |= bfFullLadder;
    for (const Case& k : cases) {
        b.levelBits = k.levelBits;
        std::string out = capture([&] { reportBoard(repAnswer, 0, 0, b, 0, nullptr); });
        const std::string last = std::string("# ====== Success ======  ") + k.word + " !!\n";
        ASSERT_GE(out.size(), last.size());
        EXPECT_EQ(last, out.substr(out.size() - last.size()));
    }
}

// ---- Cell rules -----------------------------------------------------------------

TEST_F(ReportTest, RedundancyBoardMarksKeptGivensAndListedRemovals) {
    b.flags |= bfRedundancy;
    place(0, 0, 5, 0);
    place(0, 1, 3, mcHard);
    place(0, 2, 4, mcHard);
    place(0, 3, 6, mcEasy);
    defaultSolver().redundancyList[0] = {0, 1, 3, 3};
    defaultSolver().redundancyList[1] = {0, 2, 4, 4};
    defaultSolver().redundancyList[2] = {0, 3, 6, 6};

    struct Case {
        int kind;
        int row, col;
        size_t line;  // index of the grid's first row in the output
        const char* row0;
    };
    const Case cases[] = {
        {repAnswer, 1, 0, 2, "    * 5 = 3 = 4     6   _   _     _   _   _  \n"},
        {repAnswer, 0, 0, 2, "    * 5 = 3   4     6   _   _     _   _   _  \n"},
        {repAnswer, 2, 0, 2, "    * 5 = 3 = 4   = 6   _   _     _   _   _  \n"},
        // A step on such a board marks no cell of its own.
        {repStep, 0, 3, 1, "    * 5 = 3   4     6   _   _     _   _   _  \n"},
        // The question still shows the givens only.
        {repQuestion, 2, 0, 1, "      5   _   _     _   _   _     _   _   _  \n"},
    };
    for (const Case& k : cases) {
        std::string out = capture([&] { reportBoard(k.kind, k.row, k.col, b, mcEasy, nullptr); });
        std::vector<std::string> lines = splitLines(out);
        ASSERT_GT(lines.size(), k.line);
        EXPECT_EQ(k.row0, lines[k.line] + "\n") << k.kind << " " << k.row;
    }
}

TEST_F(ReportTest, TwoDigitNumbersFillTheCellWidthOn16x16And25x25) {
    useBoxEdge(4);
    clear();
    place(0, 0, 16, 0);
    place(0, 1, 12, mcHard);
    place(0, 4, 9, mcEasy);
    const std::string rest = "   _   _   _   _  ";
    std::string out = capture([&] { reportBoard(repAnswer, 0, 0, b, 0, nullptr); });
    std::vector<std::string> lines = splitLines(out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ("     16 *12   _   _   * 9   _   _   _  " + rest + rest, lines[2]);
    EXPECT_EQ("   " + rest + rest + rest + rest, lines[3]);

    out = capture([&] { reportBoard(repStep, 0, 1, b, mcHard, nullptr); });
    lines = splitLines(out);
    EXPECT_EQ("     16 *12   _   _     9   _   _   _  " + rest + rest, lines[1]);

    useBoxEdge(5);
    clear();
    place(0, 0, 25, 0);
    place(0, 6, 10, mcHard);
    const std::string rest5 = "   _   _   _   _   _  ";
    out = capture([&] { reportBoard(repQuestion, 0, 0, b, 0, nullptr); });
    lines = splitLines(out);
    EXPECT_EQ("# ------ Question ---- 1 space --", lines[0]);
    EXPECT_EQ("     25   _   _   _   _     _   _   _   _   _  " + rest5 + rest5 + rest5, lines[1]);
    // Five rows per band, then a blank line.
    ASSERT_GE(lines.size(), 31u);
    EXPECT_EQ("", lines[6]);
    EXPECT_EQ("", lines[30]);
    EXPECT_EQ(31u, lines.size());
}

// ---- Remaining candidate list -------------------------------------------------------

TEST_F(ReportTest, CandidateListPadsShortTextsAndKeepsLongOnesWhole) {
    place(0, 0, 5, 0);
    place(0, 4, 7, 0);
    place(0, 6, 1, 0);
    place(0, 8, 2, 0);
    setCands(0, 1, {2, 5, 9});
    setCands(0, 2, {});
    setCands(0, 3, {1, 2, 3, 4, 5, 6});
    setCands(0, 5, {3});
    setCands(0, 7, {8, 9});
    std::string out = capture([&] { printCandidates(b); });
    const std::string header = "# ------ Remaining Candidate List ------\n\n";
    const std::string row0 = std::string("      ") + "(5)        " + "2,5,9      " + "_          " + "  " +
                             "1,2,3,4,5,6 " + "(7)        " + "3          " + "  " + "(1)        " +
                             "8,9        " + "(2)        " + "  " + "\n";
    const std::string row1 = "      " + repeat("1,2,3,4,6,7,8,9 ", 3) + "  " + repeat("1,2,3,4,5,6,8,9 ", 3) + "  " +
                             repeat("3,4,5,6,7,8,9 ", 3) + "  " + "\n";
    const std::string row3 = "      " + repeat("1,2,3,4,6,7,8,9 ", 1) + repeat("1,2,3,4,5,6,7,8,9 ", 2) + "  " +
                             repeat("1,2,3,4,5,6,7,8,9 ", 1) + "1,2,3,4,5,6,8,9 " + "1,2,3,4,5,6,7,8,9 " + "  " +
                             "2,3,4,5,6,7,8,9 " + "1,2,3,4,5,6,7,8,9 " + "1,3,4,5,6,7,8,9 " + "  " + "\n";
    ASSERT_EQ(0u, out.find(header + row0 + row1)) << out;
    std::vector<std::string> lines = splitLines(out);
    ASSERT_EQ(14u, lines.size());
    EXPECT_EQ("", lines[5]);
    EXPECT_EQ(row3, lines[6] + "\n");
    EXPECT_EQ("", lines[9]);
    EXPECT_EQ("", lines[13]);
}

TEST_F(ReportTest, CandidateTextsAbove9UseTheCharactersAfterTheDigits) {
    useBoxEdge(4);
    clear();
    setCands(0, 0, {10, 12});
    std::string out = capture([&] { printCandidates(b); });
    std::vector<std::string> lines = splitLines(out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(0u, lines[2].find("      :,<        1,2,3,4,5,6,7,8,9,:,;,<,=,>,?,@ 1,2,")) << lines[2];

    useBoxEdge(5);
    clear();
    setCands(0, 0, {10, 17, 25});
    place(0, 1, 11, 0);
    out = capture([&] { printCandidates(b); });
    lines = splitLines(out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(0u, lines[2].find("      :,A,I      (11)        1,2,3")) << lines[2];
}

// ---- Diagnostic dump ---------------------------------------------------------------

TEST_F(ReportTest, DumpOf9x9BoardHasFiveTablesWithoutBoxSeparators) {
    for (int c = 0; c < 9; ++c) place(0, c, kSolution[c] - '0', 0);
    place(1, 0, 6, mcHard);
    place(1, 1, 7, mcHardPlusPlus);
    std::string out = capture([&] { dumpBoard(b); });

    const std::string zeros = repeat("  0", 9) + "\n";
    const std::string noMask = repeat("  0000 ", 9) + "\n";
    const std::string levels00 = repeat(" 00 ", 9) + "\n";
    const std::string lowerCmask = "  01cf   01bb   01f7   01df   01bf   017f   00ff   01fe   01fd \n";
    const std::string lowerCcntr = "  7  7  8  8  8  8  8  8  8\n";
    std::string expected = "------ seq=11 ----\n";
    expected += "\n num     \n";
    expected += "  5  3  4  6  7  8  9  1  2\n";
    expected += "  6  7  0  0  0  0  0  0  0\n";
    expected += repeat(zeros, 7);
    expected += "\n cmask   \n";
    expected += noMask;
    expected += "  0000   0000   0183   011f   011f   011f   009c   009c   009c \n";
    expected += "  0183   0183   0183   011f   011f   011f   00fc   00fc   00fc \n";
    expected += repeat(lowerCmask, 6);
    expected += "\n ccntr   \n";
    expected += zeros;
    expected += "  0  0  4  6  6  6  4  4  4\n";
    expected += "  4  4  4  6  6  6  6  6  6\n";
    expected += repeat(lowerCcntr, 6);
    expected += "\n level   \n";
    expected += levels00;
    expected += " 404  1010 " + repeat(" 00 ", 7) + "\n";
    expected += repeat(levels00, 7);
    expected += "\n line mask\n";
    expected += "  01ff   0060 " + repeat("  0000 ", 7) + "\n";
    expected += "  0030   0044   0008   0020   0040   0080   0100   0001   0002 \n";
    expected += "  007c   00e0   0103 " + repeat("  0000 ", 6) + "\n";
    EXPECT_EQ(expected, out);
    EXPECT_EQ(50u, splitLines(out).size());
}

TEST_F(ReportTest, DumpShowsFullRowMasksOfLargerGridsWithAllTheirDigits) {
    struct Case {
        int box;
        const char* fullRow;
    };
    for (const Case& k : {Case{4, "  ffff "}, Case{5, "  1ffffff "}}) {
        useBoxEdge(k.box);
        clear();
        for (int c = 0; c < defaultGeometry().side; ++c) place(0, c, c + 1, 0);
        std::string out = capture([&] { dumpBoard(b); });
        std::vector<std::string> lines = splitLines(out);
        ASSERT_EQ(static_cast<size_t>(1 + 4 * (2 + defaultGeometry().side) + 2 + 3), lines.size());
        const std::string& rowMasks = lines[lines.size() - 3];
        EXPECT_EQ(std::string(k.fullRow) + repeat("  0000 ", defaultGeometry().side - 1), rowMasks);
        EXPECT_EQ(std::string("  ") + "0001 ", lines[lines.size() - 2].substr(0, 7));
    }
}

}  // namespace
