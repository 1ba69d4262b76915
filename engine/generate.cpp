// Question generator. The complete grid comes from a randomized search of
// its own (fewest candidates first, numbers in a drawn order, restarts after
// a node budget), and each removal test gives an exact answer, so the
// questions depend only on the seed, this file and the grading solve, not on
// how the removal searches go (except where a test on 16 x 16 or 25 x 25
// runs out of its budget and the attempt is dropped).
#include "engine/generate.h"

#include <cstdio>
#include <cstring>

#include "count/count.h"
#include "engine/random.h"
#include "engine/solve.h"
#include "engine/solver.h"
#include "engine/vok.h"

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

// 1 when no completion of question puts another number than solution's at
// cell, 0 when one does, -1 when the search ran out of budget (the counter
// on 9 x 9, the clause-learning search on larger grids).
// Whether the given at cell can go: with it left out, no completion puts
// another number there. The question has exactly one completion (solution),
// so this is the same as "exactly one completion without it". One search
// over every other number at once, trying solution's numbers first: a
// completion that differs from it is then found near it, where there is one.
// 16 x 16 and 25 x 25 grids take the clause-learning search, which does not
// meet the same contradiction twice (its times have a much shorter tail
// there). Returns 1 (it can go), 0 (it stays), or -1 when a search ran out
// of budget.
int otherThere(int boxEdge, const int* question, const int* solution, int cell, long budget) {
    CountQuery q;
    q.grid = question;
    q.boxEdge = boxEdge;
    q.budget = budget;
    q.prefer = solution;
    q.otherCell = cell;
    q.otherNumber = solution[cell];
    const int found = countCompletions(q);
    return found == ccUnknown ? -1 : found == ccNone ? 1 : 0;
}

int removable(int boxEdge, int* question, const int* solution, int cell, long budget) {
    const int kept = question[cell];
    question[cell] = 0;
    const int result = otherThere(boxEdge, question, solution, cell, budget);
    if (result != 1) question[cell] = kept;
    return result;
}

}  // namespace

void (*removalProgress)(int givens, long tests) = nullptr;

namespace {

// Draws the order in which the cells are visited.
void drawOrder(int cells, uint64_t& rng, int* order) {
    for (int i = 0; i < cells; ++i) order[i] = i;
    shuffle(order, cells, rng);
}

// Whether the orbit's givens, already taken out of question, can stay out:
// every completion puts solution's numbers there. Any other completion
// differs from solution in one of these cells (the question with them was
// unique), so one exact test per cell answers it. 1 (they can go), 0 (a
// completion differs), -1 (a test ran out of its budget).
int orbitCanGo(int boxEdge, const int* question, const int* solution, const int* orbit, int size, long budget) {
    for (int i = 0; i < size; ++i) {
        const int result = otherThere(boxEdge, question, solution, orbit[i], budget);
        if (result != 1) return result;
    }
    return 1;
}

void reportProgress(int givens, long tests) {
    if (removalProgress) removalProgress(givens, tests);
}

}  // namespace

int reduceToMinimal(int boxEdge, uint64_t& rng, int* question, int minimumGivens, long budget) {
    const int cells = boxEdge * boxEdge * boxEdge * boxEdge;
    int order[kMaxCells];
    drawOrder(cells, rng, order);
    int solution[kMaxCells];
    std::memcpy(solution, question, sizeof(int) * static_cast<size_t>(cells));
    int givens = cells;
    for (int i = 0; i < cells; ++i) {
        const int rc = removable(boxEdge, question, solution, order[i], budget);
        reportProgress(givens - (rc == 1), i + 1);
        if (rc < 0) return -1;
        if (rc == 1 && --givens < minimumGivens) return -1;
    }
    return givens;
}

const char* symmetryName(int symmetry) {
    static const char* const names[kSymmetries] = {"none", "rotation 180", "rotation 90", "mirror left-right",
                                                   "mirror up-down", "both diagonals"};
    return symmetry >= 0 && symmetry < kSymmetries ? names[symmetry] : "";
}

int symmetryOrbit(int boxEdge, int symmetry, int cell, int* orbit) {
    const int side = boxEdge * boxEdge;
    const int m = side - 1;
    const int r = cell / side, c = cell % side;
    int images[4] = {cell, cell, cell, cell};
    switch (symmetry) {
    case symRotate180: images[1] = (m - r) * side + (m - c); break;
    case symRotate90:
        images[1] = c * side + (m - r);
        images[2] = (m - r) * side + (m - c);
        images[3] = (m - c) * side + r;
        break;
    case symMirrorLeftRight: images[1] = r * side + (m - c); break;
    case symMirrorUpDown: images[1] = (m - r) * side + c; break;
    case symDiagonals:
        images[1] = c * side + r;
        images[2] = (m - c) * side + (m - r);
        images[3] = (m - r) * side + (m - c);
        break;
    default: break;
    }
    int size = 0;
    for (int image : images) {
        bool seen = false;
        for (int j = 0; j < size; ++j) seen = seen || orbit[j] == image;
        if (!seen) orbit[size++] = image;
    }
    return size;
}

int reduceSymmetric(int boxEdge, uint64_t& rng, int* question, int minimumGivens, long budget, int symmetry) {
    if (symmetry == symNone) return reduceToMinimal(boxEdge, rng, question, minimumGivens, budget);
    const int cells = boxEdge * boxEdge * boxEdge * boxEdge;
    int order[kMaxCells];
    drawOrder(cells, rng, order);
    int solution[kMaxCells];
    std::memcpy(solution, question, sizeof(int) * static_cast<size_t>(cells));
    int givens = cells;
    long tests = 0;
    for (int i = 0; i < cells; ++i) {
        if (question[order[i]] == 0) continue;
        int orbit[4];
        const int size = symmetryOrbit(boxEdge, symmetry, order[i], orbit);
        for (int j = 0; j < size; ++j) question[orbit[j]] = 0;
        const int rc = orbitCanGo(boxEdge, question, solution, orbit, size, budget);
        reportProgress(givens, ++tests);
        if (rc < 0) return -1;
        if (rc == 0) {
            for (int j = 0; j < size; ++j) question[orbit[j]] = solution[orbit[j]];
            continue;
        }
        givens -= size;
        if (givens < minimumGivens) return -1;
    }
    return givens;
}

int reduceBounded(int boxEdge, uint64_t& rng, int* question, int minimumGivens, long budget, int symmetry, int bound,
                  int* level, long* trials) {
    const int cells = boxEdge * boxEdge * boxEdge * boxEdge;
    int order[kMaxCells];
    drawOrder(cells, rng, order);
    int solution[kMaxCells];
    std::memcpy(solution, question, sizeof(int) * static_cast<size_t>(cells));
    // A cell whose orbit cannot go without a second completion (or whose
    // test ran out of budget) stays for good: taking out more givens only
    // adds completions. A cell kept for its level is tried again next pass.
    bool kept[kMaxCells];
    std::memset(kept, 0, sizeof kept);
    int givens = cells;
    int lastLevel = 0;
    long lastTrials = 0;
    long tests = 0;
    for (bool removed = true; removed;) {
        removed = false;
        for (int i = 0; i < cells; ++i) {
            const int cell = order[i];
            if (question[cell] == 0 || kept[cell]) continue;
            int orbit[4];
            const int size = symmetryOrbit(boxEdge, symmetry, cell, orbit);
            if (givens - size < minimumGivens) continue;
            for (int j = 0; j < size; ++j) question[orbit[j]] = 0;
            // The ladder alone grades first: a question it solves is unique
            // (its deductions are sound) and has the level the ordinary
            // solve gives (which reaches the trial search only where the
            // ladder stalls). Where it stalls, the ordinary solve's level is
            // Hard at least, so a bound below Hard rejects the removal at
            // once; otherwise the exact test runs, then, when the question is
            // still unique, the ordinary grading solve: most removals near
            // the end leave a second completion, which that test finds far
            // sooner than a grading solve with trials. On 9 x 9 the exact
            // test (the bit-board counter, microseconds) comes first.
            // Whatever the order, a removal is taken exactly when the
            // question stays unique and its level is at most the bound.
            bool take = false;
            long solveTrials = 0;
            int solvedLevel = 0;
            int rc = 1;
            if (boxEdge == 3) {
                rc = orbitCanGo(boxEdge, question, solution, orbit, size, budget);
                ++tests;
            }
            if (rc == 1) {
                solvedLevel = ladderLevel(boxEdge, question);
                ++tests;
                if (solvedLevel >= 1) {
                    take = solvedLevel <= bound;
                } else if (bound >= 3) {
                    if (boxEdge != 3) {
                        rc = orbitCanGo(boxEdge, question, solution, orbit, size, budget);
                        ++tests;
                    }
                    if (rc == 1) {
                        solvedLevel = gradeQuestion(boxEdge, question, 0, &solveTrials, solution);
                        ++tests;
                        take = solvedLevel >= 1 && solvedLevel <= bound;
                    }
                }
            }
            if (rc != 1)
                for (int j = 0; j < size; ++j) kept[orbit[j]] = true;
            if (take) {
                givens -= size;
                lastLevel = solvedLevel;
                lastTrials = solveTrials;
                removed = true;
            } else {
                for (int j = 0; j < size; ++j) question[orbit[j]] = solution[orbit[j]];
            }
            reportProgress(givens, tests);
        }
    }
    if (lastLevel == 0) lastLevel = gradeQuestion(boxEdge, question, 0, &lastTrials, solution);
    *level = lastLevel;
    *trials = lastTrials;
    return givens;
}

int defaultRemoval(int boxEdge, int level) {
    return boxEdge == 5 || (level >= 1 && level <= 4) ? rmBounded : rmMinimal;
}

int attemptsWithoutFind(int boxEdge, int level) {
    // Per box edge, then how much rarer a level is among the attempts.
    const int base = boxEdge == 3 ? 100 : boxEdge == 4 ? 20 : 4;
    const int factor = level == 5 ? 20 : level == 0 ? 1 : 5;
    return base * factor;
}

namespace {

// The grading solve; with ladderOnly the trial search is not entered (the
// Board starts at the trial search's depth limit, where it declines), so a
// question that the ladder alone does not solve ends unfinished.
int grade(int boxEdge, const int* question, int timeLimit, long* trials, bool ladderOnly, const int* answer) {
    // The grading solve runs on a solve of its own through the library:
    // nothing of the run's solver is touched, and it prints nothing.
    static VokSolve* const v = [] {
        static VokSolve kept;
        vokInit(kept);
        return &kept;
    }();
    // The flags of an ordinary run without /P, plus the two quiet bits. The
    // solve prints nothing (no stream): a question with two completions (the
    // bounded removal grades some) shows neither. The ladder alone below
    // marks its Board as the redundancy check does, so that a clash found
    // there is a result, not the end of the run; the questions graded all
    // have a completion, so the full solve meets none.
    VokOptions options;
    options.flags = sfFullLadder | sfQuietSteps | sfQuietQuestion | sfQuietResult;
    options.timeLimit = timeLimit;
    options.minimumGivens = 0;
    options.knownAnswer = answer;
    int result;
    if (ladderOnly) {
        Solver& s = v->solver;
        s.geo = &geometryOf(boxEdge);
        s.minimumGivens = 0;
        s.out = nullptr;
        s.outcome = nullptr;
        std::memcpy(gradeData, question, sizeof(int) * static_cast<size_t>(s.geo->cells));
        result = initBoard(s, options.flags | sfRedundancy, gradeData, v->board) == 0 ? srUnfinished : srConflict;
        if (result == srUnfinished) {
            beginGuesses(s);
            s.trialCount = 0;
            v->board.trialDepth = kMaxTrialDepth;
            result = solveBoard(v->board);
        }
        if (trials) *trials = s.trialCount;
        return result == srSolved ? static_cast<int>(solveLevel(v->board.levelBits)) : 0;
    }
    result = vokSolve(*v, question, boxEdge, options);
    if (trials) *trials = v->outcome.trials;
    return result == srSolved ? static_cast<int>(v->outcome.level) : 0;
}

}  // namespace

int gradeQuestion(int boxEdge, const int* question, int timeLimit, long* trials, const int* answer) {
    return grade(boxEdge, question, timeLimit, trials, false, answer);
}

int ladderLevel(int boxEdge, const int* question) { return grade(boxEdge, question, 0, nullptr, true, nullptr); }

const char* levelWord(int level) {
    if (level < 1 || level > 5) return "";
    return levelWord(static_cast<Level>(level));
}

int makeAttempt(uint64_t seed, const GenerateRequest& request, GeneratedQuestion& out) {
    const int boxEdge = request.boxEdge;
    const int cells = boxEdge * boxEdge * boxEdge * boxEdge;
    uint64_t rng = seed;
    out.boxEdge = boxEdge;
    out.seed = seed;
    out.trials = 0;
    out.symmetry = request.symmetry;
    out.removal = request.removal;
    fillRandomGrid(boxEdge, rng, out.solution);
    std::memcpy(out.question, out.solution, sizeof(int) * static_cast<size_t>(cells));
    if (request.removal == rmBounded) {
        const int bound = request.level == 0 ? 5 : request.level;
        out.givens = reduceBounded(boxEdge, rng, out.question, request.minimumGivens, countBudget(boxEdge),
                                   request.symmetry, bound, &out.level, &out.trials);
        return out.level;
    }
    out.givens = reduceSymmetric(boxEdge, rng, out.question, request.minimumGivens, countBudget(boxEdge),
                                 request.symmetry);
    if (out.givens < 0) return gaNotMinimal;
    out.level = gradeQuestion(boxEdge, out.question, 0, &out.trials, out.solution);
    return out.level;
}

int makeAttempt(uint64_t seed, int boxEdge, int minimumGivens, int, GeneratedQuestion& out) {
    const GenerateRequest request = {boxEdge, 0, symNone, rmMinimal, minimumGivens};
    return makeAttempt(seed, request, out);
}

uint64_t nextAttemptSeed(uint64_t seed) { return nextRandom(seed); }
