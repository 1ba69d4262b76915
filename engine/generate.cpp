// Question generator. The complete grid comes from a randomized search of
// its own (fewest candidates first, numbers in a drawn order, restarts after
// a node budget), and each removal test gives an exact answer, so the
// questions depend only on the seed, this file and the grading solve, not on
// how the removal searches go (except where a test on 16 x 16 or 25 x 25
// runs out of its budget and the attempt is dropped).
#include "engine/generate.h"

#include <cstdio>
#include <cstring>

#include "engine/count.h"
#include "engine/solve.h"
#include "engine/solver.h"
#include "engine/unique.h"
#include "support/messages.h"

namespace {

// Search state of one fill: the grid and the numbers used per line.
struct FillState {
    int n;       // box edge
    int side;    // n * n
    int cells;   // side * side
    int* grid;
    uint32_t row[kMaxSide];
    uint32_t col[kMaxSide];
    uint32_t box[kMaxSide];
    long nodes;
    long budget;
};

int boxIndex(const FillState& s, int cell) {
    int r = cell / s.side, c = cell % s.side;
    return (r / s.n) * s.n + c / s.n;
}

// Fills the empty cells; true when the grid is complete, false on a dead end
// or when the node budget is spent (nodes > budget).
bool fill(FillState& s, uint64_t& rng) {
    if (++s.nodes > s.budget) return false;
    const uint32_t full = (1u << s.side) - 1;
    int best = -1, bestCount = kMaxSide + 1;
    uint32_t bestMask = 0;
    for (int i = 0; i < s.cells; ++i) {
        if (s.grid[i] != 0) continue;
        uint32_t open = full & ~(s.row[i / s.side] | s.col[i % s.side] | s.box[boxIndex(s, i)]);
        int count = __builtin_popcount(open);
        if (count < bestCount) {
            best = i;
            bestCount = count;
            bestMask = open;
            if (count <= 1) break;
        }
    }
    if (best < 0) return true;
    if (bestCount == 0) return false;

    int numbers[kMaxSide];
    int count = 0;
    for (int k = 1; k <= s.side; ++k)
        if (bestMask & numBit[k]) numbers[count++] = k;
    shuffle(numbers, count, rng);
    const int r = best / s.side, c = best % s.side, b = boxIndex(s, best);
    for (int i = 0; i < count; ++i) {
        const uint32_t bit = numBit[numbers[i]];
        s.grid[best] = numbers[i];
        s.row[r] |= bit;
        s.col[c] |= bit;
        s.box[b] |= bit;
        if (fill(s, rng)) return true;
        s.grid[best] = 0;
        s.row[r] &= ~bit;
        s.col[c] &= ~bit;
        s.box[b] &= ~bit;
        if (s.nodes > s.budget) return false;
    }
    return false;
}

// Node budget of one fill before it starts over, per box edge.
long fillBudget(int boxEdge) { return boxEdge == 3 ? 2000 : boxEdge == 4 ? 20000 : 200000; }

// Budget of one removal test (0 = none): contradictions on 16 x 16 and
// 25 x 25. A test that runs out of it drops the attempt, so one attempt
// cannot run away; the bounds lie far above what a test takes (hundreds of
// contradictions on 16 x 16, up to about 130000 seen on 25 x 25), so that
// in practice the questions follow from the seed alone.
long countBudget(int boxEdge) { return boxEdge == 3 ? 0 : boxEdge == 4 ? 200000 : 500000; }

// Grading prints nothing: its solver writes to a null stream.
FILE* nullStream() {
    static FILE* stream = std::fopen("/dev/null", "w");
    return stream;
}

Board gradeBoard;
int gradeData[kMaxCells];

}  // namespace

void fillRandomGrid(int boxEdge, uint64_t& rng, int* grid) {
    FillState s;
    s.n = boxEdge;
    s.side = boxEdge * boxEdge;
    s.cells = s.side * s.side;
    s.grid = grid;
    s.budget = fillBudget(boxEdge);
    for (;;) {
        std::memset(grid, 0, sizeof(int) * static_cast<size_t>(s.cells));
        std::memset(s.row, 0, sizeof s.row);
        std::memset(s.col, 0, sizeof s.col);
        std::memset(s.box, 0, sizeof s.box);
        s.nodes = 0;
        if (fill(s, rng)) return;
    }
}

namespace {

// Whether the given at cell can go: with it left out, no completion puts
// another number there. The question has exactly one completion (solution),
// so this is the same as "exactly one completion without it". One search
// over every other number at once, trying solution's numbers first: a
// completion that differs from it is then found near it, where there is one.
// 16 x 16 and 25 x 25 grids take the clause-learning search, which does not
// meet the same contradiction twice (its times have a much shorter tail
// there). Returns 1 (it can go), 0 (it stays), or -1 when a search ran out
// of budget.
int removable(int boxEdge, int* question, const int* solution, int cell, long budget) {
    const int kept = question[cell];
    question[cell] = 0;
    int result;
    if (boxEdge >= 4) {
        const int found = otherCompletion(question, boxEdge, cell, kept, solution, budget);
        result = found == ocUnknown ? -1 : found == ocNone ? 1 : 0;
    } else {
        const int count = countOtherCompletions(question, boxEdge, cell, kept, budget, solution);
        result = count == ccUnknown ? -1 : count == ccNone ? 1 : 0;
    }
    if (result != 1) question[cell] = kept;
    return result;
}

}  // namespace

int reduceToMinimal(int boxEdge, uint64_t& rng, int* question, int minimumGivens, long budget) {
    const int cells = boxEdge * boxEdge * boxEdge * boxEdge;
    int order[kMaxCells];
    for (int i = 0; i < cells; ++i) order[i] = i;
    shuffle(order, cells, rng);
    int solution[kMaxCells];
    std::memcpy(solution, question, sizeof(int) * static_cast<size_t>(cells));
    int givens = cells;
    for (int i = 0; i < cells; ++i) {
        const int rc = removable(boxEdge, question, solution, order[i], budget);
        if (rc < 0) return -1;
        if (rc == 1 && --givens < minimumGivens) return -1;
    }
    return givens;
}

int gradeQuestion(int boxEdge, const int* question, int timeLimit, long* trials) {
    // The grading solve runs on a solver of its own: nothing of the run's
    // solver is touched.
    static Solver s;
    initSolver(s, boxEdge);
    s.minimumGivens = 0;
    s.timeLimit = timeLimit;
    s.progressInterval = 0;
    std::memcpy(gradeData, question, sizeof(int) * static_cast<size_t>(s.geo->cells));
    if (FILE* quiet = nullStream()) s.out = quiet;
    // The flags of an ordinary run without /P, plus the two quiet bits.
    const int flags = sfFullLadder | sfQuietSteps | sfQuietQuestion | sfQuietResult;
    const int result = solveQuestion(s, flags, gradeData, gradeBoard);
    if (trials) *trials = s.trialCount;

    return result == srSolved ? static_cast<int>(solveLevel(gradeBoard.levelBits)) : 0;
}

const char* levelWord(int level) {
    if (level < 1 || level > 5) return "";
    return levelWord(static_cast<Level>(level));
}

int makeAttempt(uint64_t seed, int boxEdge, int minimumGivens, int timeLimit, GeneratedQuestion& out) {
    const int cells = boxEdge * boxEdge * boxEdge * boxEdge;
    uint64_t rng = seed;
    out.boxEdge = boxEdge;
    out.seed = seed;
    out.trials = 0;
    fillRandomGrid(boxEdge, rng, out.solution);
    std::memcpy(out.question, out.solution, sizeof(int) * static_cast<size_t>(cells));
    out.givens = reduceToMinimal(boxEdge, rng, out.question, minimumGivens, countBudget(boxEdge));
    if (out.givens < 0) return gaNotMinimal;
    out.level = gradeQuestion(boxEdge, out.question, timeLimit, &out.trials);
    return out.level;
}

uint64_t nextAttemptSeed(uint64_t seed) { return nextRandom(seed); }
