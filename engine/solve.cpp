// Solve of one question: set-up, the method ladder, the final check and the
// report of the result.
#include "engine/solve.h"

#include <cstdio>
#include <cstring>

#include "count/count.h"
#include "engine/extended.h"
#include "engine/methods.h"
#include "engine/solver.h"
#include "engine/show.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/msgjp.h"

namespace {

// A solved main Board whose answer rests on guesses is checked for another
// completion of its givens. One found makes the question ambiguous, shown as
// the trial search shows one: both completions, the vague verdict.
int proveAnswer(Board& b) {
    Solver& s = *b.solver;
    int numbers[kMaxCells];
    s.answerCheck = answerUniqueness(b, numbers);
    if (s.answerCheck != auOther) return srSolved;
    if (s.trace && s.out) std::fprintf(s.out, "Vague data\n");
    b.flags |= bfVague;
    if (!(b.flags & bfRedundancy)) {
        Board* other = static_cast<Board*>(umalloc(sizeof(Board)));
        copyBoard(*other, b);
        for (int i = 0; i < b.geo->cells; ++i) other->cells[i].num = numbers[i];
        noteVague(s, b, *other);
        showBoard(repAlternative, 0, 0, b, 0, nullptr);
        showBoard(repVague, 0, 0, *other, 0, nullptr);
        ufree(other);
    }
    return srVague;
}

// The ordinary solve's part of the outcome: its result, level, how its
// answer is known to be the only one, and its board (the answer, or the
// board as far as it got; a vague question's boards were kept when shown).
void noteOrdinary(Solver& s, const Board& b, int result) {
    Outcome& o = *s.outcome;
    o.edge = s.geo->edge;
    o.ordinary = result;
    o.answerCheck = s.answerCheck;
    o.level = result == srSolved ? solveLevel(b.levelBits) : Level::None;
    o.technique = result == srSolved ? s.hardestExtended : mdNone;
    if (result == srSolved || result == srUnfinished) {
        for (int i = 0; i < s.geo->cells; ++i) o.board[i] = static_cast<uint8_t>(b.cells[i].num);
        o.hasBoard = true;
    }
}

}  // namespace

int solveQuestion(Solver& s, int flags, int* question, Board& b) {
    // A question starts without the completion count of the one before, so
    // that its solve is the same whichever question the solver had before
    // (questions solved in parallel, /J).
    s.counted.valid = false;
    if (s.knownAnswer && !(flags & sfNormalise)) presetCount(s, question, s.knownAnswer);
    s.trialCount = 0;
    s.checkTrialsFrom = -1;
    s.listedCount = 0;
    s.deepestLevel = -1;
    s.timeoutSeconds = 0;
    if (s.outcome) clearOutcome(*s.outcome);
    int result = solveOne(s, flags & ~sfRedundancy, question, b);
    if (s.outcome) noteOrdinary(s, b, result);
    if ((flags & sfRedundancy) && result == srSolved) {
        s.checkTrialsFrom = s.trialCount;
        result = checkRedundancy(s, flags, question, b);
        if (s.listedCount != 0)
            uerrmsgto(s.out, "Redundancy Level=%d(parm=%d),Listed %d case.", jpRedundancyLevel, s.deepestLevel,
                      s.redundancyDepth, s.listedCount);
        else
            uerrmsgto(s.out, "No Redundancy", jpNoRedundancy);
    }
    if (s.outcome) {
        Outcome& o = *s.outcome;
        o.result = result;
        o.trials = solveTrials(s);
        o.redundancyTrials = checkTrials(s);
        o.deepestLevel = s.deepestLevel;
        o.listed = s.listedCount;
        o.timeoutSeconds = s.timeoutSeconds;
    }
    return result;
}

int solveQuestion(int flags, int* question, Board& b, int interval, int limit) {
    Solver& s = defaultSolver();
    s.progressInterval = interval;
    s.timeLimit = limit;
    return solveQuestion(s, flags, question, b);
}

int solveOne(Solver& s, int flags, int* question, Board& b) {
    int rc = initBoard(s, flags, question, b);
    s.redundancyDepth = flags >> sfDepthShift;
    if (!(flags & sfQuietQuestion)) showBoard(repQuestion, 0, 0, b, 0, nullptr);
    if (rc != 0) {
        if (flags & sfQuietQuestion) showBoard(repQuestion, 0, 0, b, 0, nullptr);
        if (rc == ibTooFewGivens) uerrquestion("Specify minimum %d init data", jpMinimumGivens, s.minimumGivens);
        // A record (/K with /Oc, /Oj) names the refused given's row and
        // column, from 1; the text line stays as it was.
        if (s.badGiven >= 0 && questionRecovery && questionRecovery->namesCell)
            uerrquestion("Initial data error(rc=%d) at row %d, column %d", jpInitialDataErrorAt, rc,
                         s.badGiven / s.geo->side + 1, s.badGiven % s.geo->side + 1);
        uerrquestion("Initial data error(rc=%d)", jpInitialDataError, rc);
    }
    beginGuesses(s);
    s.answerCheck = auDeduced;
    s.extendedUnique = 0;
    s.hardestExtended = mdNone;
    int result = solveBoard(b);
    if (result == srSolved) result = proveAnswer(b);
    if ((b.flags & (bfVague | bfTimeout)) || (flags & sfQuietResult)) return result;
    if (result == srSolved) showBoard(repAnswer, 0, 0, b, 0, nullptr);
    else if (result == srUnfinished) showBoard(repFailure, 0, 0, b, 0, nullptr);
    else showBoard(repConflict, 0, 0, b, 0, nullptr);
    return result;
}

int solveOne(int flags, int* question, Board& b) { return solveOne(defaultSolver(), flags, question, b); }

void presetCount(Solver& s, const int* grid, const int* solution) {
    CompletionCount& counted = s.counted;
    const size_t bytes = sizeof(int) * static_cast<size_t>(s.geo->cells);
    std::memcpy(counted.grid, grid, bytes);
    std::memcpy(counted.solution, solution, bytes);
    counted.size = s.geo->side;
    counted.result = ccOne;
    counted.valid = true;
}

namespace {

// One rung of the ladder: its finder (1 progress, 0 nothing, -1 a
// contradiction; the last-cell rung returns its number of placements), and
// how the driver treats it.
struct LadderRung {
    Rung rung;
    int (*find)(Board&);
    bool fullLadderOnly;  // only on a Board with the full ladder
    bool extendedOnly;    // only on a Board with the extended ladder (/X)
    bool repeat;          // called again while it places, then the ladder goes on down
    bool singleAfter;     // progress is followed by one single-candidate placement
};

// The ladder, climbed from the top; progress on a rung starts the next
// cycle at the top again. The trial search follows when a cycle changes
// nothing.
constexpr LadderRung kLadder[] = {
    {rgLastCell, m1, true, false, true, false},
    {rgLineMask, lineMaskSingles, true, false, false, false},
    {rgCandidates, m3Step, false, false, false, false},
    {rgSingle, m4, false, false, false, false},
    {rgPairs, m6, false, false, false, true},
    {rgExtended, extendedStep, false, true, false, false},
};

// One cycle of the ladder: 1 when a rung made progress (the next cycle
// starts), 2 when the extended rung did, 0 when none did, -1 on a
// contradiction.
inline int climbLadder(Board& b) {
    const bool full = (b.flags & bfFullLadder) != 0;
#pragma GCC unroll 8
    for (const LadderRung& r : kLadder) {
        if (r.fullLadderOnly && !full) continue;
        if (r.extendedOnly && !(b.flags & bfExtended)) continue;
        int rc;
        if (r.repeat) {
            while ((rc = r.find(b)) != 0)
                if (rc < 0) return -1;
            continue;
        }
        rc = r.find(b);
        if (rc == -1) return -1;
        if (rc == 1) {
            if (r.singleAfter && m4(b) == -1) return -1;
            return r.extendedOnly ? 2 : 1;
        }
    }
    return 0;
}

}  // namespace

int ladderCycle(Board& b) { return climbLadder(b); }

int solveBoard(Board& b) {
    const int cells = b.geo->cells;
    int cycle = 0;
    for (; cycle < cells; ++cycle) {
        b.cycle = cycle;
        const int start = b.seq;
        const int rc = climbLadder(b);
        if (rc == -1) return srConflict;
        if (rc == 1) continue;
        // Each extended removal takes at least one candidate, so they end:
        // they do not count against the Board's cycles.
        if (rc == 2) {
            --cycle;
            continue;
        }
        if (b.seq == cells) break;
        if (b.seq != start) continue;
        const int trial = m9(b);
        if (trial == tsSolved) return srSolved;
        if (b.flags & bfTimeout) return srTimeout;
        if (trial == tsNone) break;
    }
    b.cycle = cycle;
    if (b.flags & bfConflict) return srConflict;
    if (b.flags & bfVague) return srVague;
    return verifyBoard(b);
}

namespace {

// The numbers seen per row, column and box in one pass over the cells, for
// boxes of BS x BS: a number met twice in a unit is a conflict, a unit
// without every number leaves the board unfinished.
template <int BS>
int verifyOf(const Board& b) {
    constexpr int N = BS * BS;
    uint32_t rows[N] = {}, cols[N] = {}, boxes[N] = {};
    uint32_t twice = 0;
    for (int r = 0; r < N; ++r) {
        const Cell* line = b.cells + r * N;
        uint32_t* const boxRow = boxes + (r / BS) * BS;
        uint32_t seen = 0;
        for (int c = 0; c < N; ++c) {
            const uint32_t bit = numBit[line[c].num];
            twice |= (seen | cols[c] | boxRow[c / BS]) & bit;
            seen |= bit;
            cols[c] |= bit;
            boxRow[c / BS] |= bit;
        }
        rows[r] = seen;
    }
    if (twice) return srConflict;
    const uint32_t full = b.geo->full;
    for (int u = 0; u < N; ++u)
        if (rows[u] != full || cols[u] != full || boxes[u] != full) return srUnfinished;
    return srSolved;
}

}  // namespace

int verifyBoard(const Board& b) {
    switch (b.geo->edge) {
    case 3: return verifyOf<3>(b);
    case 4: return verifyOf<4>(b);
    default: return verifyOf<5>(b);
    }
}
