// The solver as a library (engine/vok.h): the outcome of each kind of
// result, read from the record without any text printed, and two VokSolves
// of different sizes one after the other keeping nothing of each other.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/vok.h"
#include "test_support.h"

using namespace testsupport;

namespace {

std::vector<int> nineByNine(const char* text) {
    std::vector<int> q(81);
    for (int i = 0; i < 81; ++i) q[i] = text[i] >= '1' && text[i] <= '9' ? text[i] - '0' : 0;
    return q;
}

// Diagonal 1..16 with two more givens: every open cell keeps 11 or more
// candidates, so the trial search finds no cell and the solve stops.
std::vector<int> stalled16() {
    std::vector<int> q(256, 0);
    for (int i = 0; i < 16; ++i) q[i * 16 + i] = i + 1;
    q[0 * 16 + 4] = 2;
    q[4 * 16 + 0] = 6;
    return q;
}

struct KindCase {
    const char* what;
    int edge;
    std::vector<int> question;
    int result;      // expected result (-1: refused)
    Level level;     // of a solved question
    bool board;      // a board is kept
    bool second;     // a second board is kept
    bool trials;     // the trial search was needed
};

TEST(Library, OutcomeOfEachKindOfResult) {
    std::vector<int> full = nineByNine(kSolution);
    std::vector<int> easy = full;
    for (int i = 0; i < 81; i += 4) easy[i] = 0;
    std::vector<int> twoWays = full;
    twoWays[3 * 9 + 5] = twoWays[3 * 9 + 8] = twoWays[4 * 9 + 5] = twoWays[4 * 9 + 8] = 0;
    // 18 givens; the last cell of row 0 empties (1, 0).
    const std::vector<int> clash = nineByNine(
        "_34678912"
        "______678"
        "_________"
        "9________"
        "1___6____"
        "2________"
        "______5__"
        "_______3_"
        "________4");
    std::vector<int> duplicate = easy;
    duplicate[1] = duplicate[2] = 4;
    const std::vector<KindCase> cases = {
        {"easy", 3, easy, srSolved, Level::Easy, true, false, false},
        {"hard", 3, nineByNine("........8..3...4...9..2..6.....79.......612...6.5.2.7...8...5...1.....2.4.5.....3"),
         srSolved, Level::HardPlusPlus, true, false, true},
        {"two solutions", 3, twoWays, srVague, Level::None, true, true, true},
        {"contradiction", 3, clash, srConflict, Level::None, false, false, false},
        {"stalled 16 x 16", 4, stalled16(), srUnfinished, Level::None, true, false, true},
        {"duplicated given", 3, duplicate, -1, Level::None, false, false, false},
    };
    std::unique_ptr<VokSolve> v = std::make_unique<VokSolve>();
    vokInit(*v);
    for (const KindCase& k : cases) {
        SCOPED_TRACE(k.what);
        VokOptions options;
        const int rc = vokSolve(*v, k.question.data(), k.edge, options);
        const Outcome& o = v->outcome;
        EXPECT_EQ(k.result, rc);
        EXPECT_EQ(k.result, o.result);
        if (rc < 0) continue;
        EXPECT_EQ(k.result, o.ordinary);
        EXPECT_EQ(k.edge, o.edge);
        EXPECT_EQ(k.level, o.level);
        EXPECT_EQ(k.board, o.hasBoard);
        EXPECT_EQ(k.second, o.hasSecond);
        EXPECT_EQ(k.trials, o.trials > 0) << o.trials;
        if (rc == srSolved && k.edge == 3) {
            for (int i = 0; i < 81; ++i) {
                if (k.question[i] != 0) {
                    EXPECT_EQ(k.question[i], o.board[i]) << i;
                }
            }
        }
        if (rc == srSolved && k.question == easy) {
            for (int i = 0; i < 81; ++i) EXPECT_EQ(full[i], o.board[i]) << i;
        }
        if (rc == srVague) {
            bool differ = false;
            for (int i = 0; i < 81; ++i) differ = differ || o.board[i] != o.second[i];
            EXPECT_TRUE(differ);
        }
    }
}

TEST(Library, StepsAndChainsAreGatheredOnlyWhenAsked) {
    std::vector<int> q = nineByNine(kSolution);
    for (int i = 0; i < 81; i += 4) q[i] = 0;
    std::unique_ptr<VokSolve> v = std::make_unique<VokSolve>();
    vokInit(*v);
    VokOptions quiet;
    ASSERT_EQ(srSolved, vokSolve(*v, q.data(), 3, quiet));
    EXPECT_EQ(0u, v->outcome.steps.count);
    VokOptions pilot;
    pilot.flags = sfFullLadder | sfRedundancy | (1 << sfDepthShift);
    pilot.steps = true;
    pilot.chains = true;
    ASSERT_EQ(srSolved, vokSolve(*v, q.data(), 3, pilot));
    // One step per empty cell, each placing the answer's number.
    int empty = 0;
    for (int i = 0; i < 81; ++i) empty += q[i] == 0;
    ASSERT_EQ(static_cast<uint32_t>(empty), v->outcome.steps.count);
    for (uint32_t k = 0; k < v->outcome.steps.count; ++k) {
        const OutcomeStep& s = v->outcome.steps.items[k];
        EXPECT_EQ(kSolution[s.row * 9 + s.col] - '0', s.num);
    }
    // Every listed chain removes one given of the question.
    EXPECT_EQ(v->outcome.listed, static_cast<int>(v->outcome.chains.count));
    EXPECT_GT(v->outcome.chains.count, 0u);
    uint32_t at = 0;
    for (uint32_t k = 0; k < v->outcome.chains.count; ++k) {
        OutcomeChain c;
        at = readChain(v->outcome.chains, at, c);
        ASSERT_EQ(1, c.length);
        EXPECT_EQ(q[c.cells[0]], c.givens[0]);
    }
}

}  // namespace
