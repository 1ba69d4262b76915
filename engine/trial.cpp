// Trial search: guesses the number of one cell on board copies, proves the
// answer unique, and keeps the question's time limit.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/trial.h"

#include "count/count.h"
#include "engine/chain.h"
#include "engine/proof.h"
#include "engine/solve.h"
#include "engine/show.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/msgjp.h"

namespace {

// Dead-branch filter. The completions of a depth-0 Board are counted when its
// trial search starts. Every trial Board descends from it, so with exactly one
// completion S a trial Board that disagrees with S has no completion at all:
// it can never be verified, found vague or saved, and outside trace mode its
// solve prints nothing. Such candidates are rejected without a solve; with no
// completion every candidate is. Two or more completions, or a count that ran
// out of budget, filter nothing.
const long kCountBudget = 100000;

// True when b holds every number of the counted Board (it descends from it).
bool holdsCounted(const CompletionCount& counted, const Board& b) {
    if (!counted.valid || counted.size != b.geo->side) return false;
    for (int i = 0; i < b.geo->cells; ++i)
        if (counted.grid[i] != 0 && b.cells[i].num != counted.grid[i]) return false;
    return true;
}

// A Board that holds every number of the counted one keeps its count: none
// stays none, one stays one (its completions are a subset), and a count that
// ran out of budget is not tried again. Two or more may have become one, so
// that is recounted. The count works within the Board's candidate masks,
// which only hold deductions from its numbers, so the completions are the
// same as those of the numbers alone.
void countMainBoard(CompletionCount& counted, const Board& b) {
    if (holdsCounted(counted, b) && counted.result != ccMany) return;
    for (int i = 0; i < b.geo->cells; ++i) counted.grid[i] = b.cells[i].num;
    counted.size = b.geo->side;
    counted.result = countBoardCompletions(b, 2, kCountBudget, counted.solution, counted.second);
    counted.valid = true;
}

// The main Board's guesses. Every other placement of a solve is a sound
// deduction, so an answer reached through guesses is the only completion
// unless another completion differs from it in a guessed cell.

// The chain of a depth-0 trial search under the filter. There one number
// is tried per level, so the search is a chain of trial Boards T1 .. TD,
// each a stalled copy of the one above with one more number, TD completed
// by deduction. After the main Board takes the chain's first number, its
// ladder stalls on a Board equal to T1 (the same deductions on the same
// numbers), where a new search would run the rest of the chain again, one
// level shorter. So the chain is kept, and at a stall on a Board equal to
// Tj its next number is placed at once, with the trials and the clock
// counted as the search would have counted them. Only a main Board that
// shows its steps walks the chain so; otherwise it takes the chain's last
// Board at once (takeChain), and in the rare case where it cannot, the
// searches run again. So the chain Boards are fingerprinted, and the chain
// kept for a walk, only when the main Board shows its steps.

// Fingerprint of what the ladder reads of a Board's cells.
uint64_t fingerprint(const Board& b) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(b.seq);
    for (int i = 0; i < b.geo->cells; ++i) {
        const Cell& c = b.cells[i];
        h ^= static_cast<uint64_t>(c.cmask) | static_cast<uint64_t>(c.num) << 32 | static_cast<uint64_t>(c.pairUsed) << 40;
        h *= 0x100000001B3ull;
        h ^= h >> 29;
    }
    return h;
}

// Budgets of the search for another completion, per guessed cell: search
// nodes on 9 x 9, contradictions on the larger grids.
const long kOtherBudget9 = 1000000;
const long kOtherBudget16 = 200000;
const long kOtherBudget25 = 500000;

// Whether the givens of b with answer's numbers in the guessed cells before
// guess i have a completion with another number in guessed cell i.
int otherAtGuess(const Board& b, const Guesses& guesses, const int* answer, int i, int* other) {
    const int edge = b.geo->edge;
    int grid[kMaxCells];
    for (int c = 0; c < b.geo->cells; ++c) grid[c] = b.cells[c].level == 0 ? b.cells[c].num : 0;
    for (int j = 0; j < i; ++j) grid[guesses.cells[j]] = answer[guesses.cells[j]];
    const int cell = guesses.cells[i];
    grid[cell] = 0;
    CountQuery q;
    q.grid = grid;
    q.boxEdge = edge;
    q.budget = edge == 3 ? kOtherBudget9 : edge == 4 ? kOtherBudget16 : kOtherBudget25;
    q.prefer = answer;
    q.otherCell = cell;
    q.otherNumber = answer[cell];
    q.solution = other;
    return countCompletions(q);
}

// True when the Boards of the filtered search can have no completion. With
// none counted, no Board below the counted one has one. With one, S, every
// Board the search meets holds S's numbers only: its guesses take S's
// number, and every other placement is a sound deduction from a Board that
// S completes. So none is dead then.
bool deadBoard(const CompletionCount& counted) { return counted.result == ccNone; }

}  // namespace

namespace {

// Counts one trial: starts the clock at the first, and every few trials
// writes the progress line when due and stops at the time limit (-1).
int countTrial(Board& b) {
    Solver& s = *b.solver;
    if (s.trialCount == 0) {
        s.trialStart = static_cast<long>(std::time(nullptr));
        s.lastProgress = s.trialStart;
    }
    ++s.trialCount;
    if (s.trialCount % kTrialsPerClockRead == 0) {
        long now = static_cast<long>(std::time(nullptr));
        if (s.progressInterval != 0 && now - s.lastProgress >= s.progressInterval) {
            std::fflush(stdout);  // keeps the order of a combined log
            std::fprintf(stderr, "processing ... %5d times trial,%4d sec expired.\n", s.trialCount,
                         static_cast<int>(now - s.trialStart));
            s.lastProgress = now;
        }
        if (s.timeLimit != 0 && now - s.trialStart >= s.timeLimit) {
            s.timeoutSeconds = static_cast<int>(now - s.trialStart);
            uerrmsgto(s.out, "Timeout;%5d sec expired. ===", jpTimeout, s.timeoutSeconds);
            b.flags |= bfTimeout;
            return tsStopped;
        }
    }
    return 1;
}

}  // namespace

int pickTrialCell(Board& b, int& row, int& col) {
    if (countTrial(b) == tsStopped) return tsStopped;
    int best = kTrialCandidateCap;
    const int side = b.geo->side;
    // The first cell with the fewest candidates. When m4 has found no cell
    // with one (and none has come down to one since), the first with two is
    // that cell.
    const int fewest = b.noSingleCell ? 2 : 1;
    // The cells with two candidates are kept as bits once m6 has built them.
    if (fewest == 2 && b.twoValid) {
        const int words = (b.geo->cells + 63) / 64;
        for (int w = 0; w < words; ++w)
            if (b.twoCells[w]) {
                const int i = w * 64 + __builtin_ctzll(b.twoCells[w]);
                row = i / side;
                col = i % side;
                return 1;
            }
    }
    for (int i = 0; i < b.geo->cells; ++i) {
        int n = b.cells[i].ccntr;
        if (n != 0 && n < best) {
            best = n;
            row = i / side;
            col = i % side;
            if (n == fewest) break;
        }
    }
    return best != kTrialCandidateCap ? 1 : 0;
}

namespace {

// The main Board's placement after a trial search whose solution was
// completed at the given depth.
void placeGuess(Board& b, int row, int col, int number, int depth) {
    Guesses& guesses = b.solver->guesses;
    b.dropMethod = mdNone;
    b.guessDepth = depth;
    const int code = levelCode(trialLevel(depth));
    guesses.cells[guesses.count] = row * b.geo->side + col;
    guesses.numbers[guesses.count] = number;
    ++guesses.count;
    // Why the other candidates fail, where the step's proof is gathered.
    if (gathersProofs(b) && b.solver->outcome->wantTrialChains) buildTrialChains(b, row * b.geo->side + col, number);
    fix(row, col, number, b, code, mdTrialSearch);
}

// The search at a stall on the Board of chain level j, answered from the
// chain: its trials (one per level left, the first already counted by
// pickTrialCell), then the level's number, completed D - j levels deeper.
int placeFromChain(Board& b, int row, int col) {
    TrialChain& chain = b.solver->chain;
    const int j = chain.next;
    for (int k = j + 1; k < chain.depth; ++k)
        if (countTrial(b) == tsStopped) {
            chain.valid = false;
            return tsStopped;
        }
    chain.next = j + 1;
    b.solver->filterOn = false;
    placeGuess(b, row, col, chain.numbers[j], chain.depth - j);
    return tsPlaced;
}

// Without steps shown, the main Board need not walk down a solved chain
// stall by stall, repeating each chain Board's deductions: it takes the
// chain's last Board (complete) as its own, with what the walk would have
// made different: its guesses and their level codes, the trials of its
// stalls, its flags. Only when the walk would end within the main Board's
// cycles; otherwise (tsNone) the walk runs. tsPlaced, or tsStopped at the
// time limit.
int takeChain(Board& b, const Board& last, int cell, int number, int depth) {
    Solver& s = *b.solver;
    TrialChain& chain = s.chain;
    const int cells = b.geo->cells;
    // The main Board's cycle at the walk's stalls and at its end: each
    // chain Board's own cycle then, from the cycle after the guess before.
    int at = b.cycle;
    for (int j = 1; j < depth; ++j) {
        at += 1 + chain.cycle[j];
        if (at >= cells) return tsNone;
    }
    if (at + 1 + last.cycle >= cells) return tsNone;
    // The stall on chain level j counts one trial for its cell and one per
    // level below it.
    for (int j = 1; j < depth; ++j)
        for (int k = j; k < depth; ++k)
            if (countTrial(b) == tsStopped) return tsStopped;

    const uint32_t flags = b.flags;
    copyBoard(b, last);
    b.flags = flags;
    b.trialDepth = 0;
    Guesses& guesses = s.guesses;
    for (int j = 0; j < depth; ++j) {
        const int guessed = j == 0 ? cell : chain.cells[j];
        const int code = levelCode(trialLevel(depth - j));
        b.cells[guessed].level = code;
        b.levelBits |= code & ~0xFF;
        guesses.cells[guesses.count] = guessed;
        guesses.numbers[guesses.count] = j == 0 ? number : chain.numbers[j];
        ++guesses.count;
    }
    if (depth >= 2) {
        chain.valid = true;
        chain.depth = depth;
        chain.next = depth;
    }
    return tsPlaced;
}

}  // namespace

int m9(Board& b) {
    Solver& s = *b.solver;
    const Geometry& g = *b.geo;
    CompletionCount& counted = s.counted;
    TrialChain& chain = s.chain;
    bool& filterOn = s.filterOn;
    const int d = b.trialDepth;
    if (d == kMaxTrialDepth) return tsNone;
    int row = 0, col = 0;
    int rc = pickTrialCell(b, row, col);
    if (rc != 1) return rc == 0 ? tsNone : tsStopped;

    int candidates[kMaxSide];
    int count = 0;
    const uint32_t cmask = cellAt(b, row, col).cmask;
    for (int k = 1; k <= g.side; ++k)
        if (cmask & numBit[k]) candidates[count++] = k;

    // Each depth-0 search sets the filter for itself and the levels below.
    if (d == 0) {
        filterOn = false;
        s.chainPrints = (b.flags & bfPilot) != 0;
        if (!s.trace) {
            countMainBoard(counted, b);
            filterOn = counted.result == ccNone || counted.result == ccOne;
            Guesses& guesses = s.guesses;
            if (!guesses.counted) {
                guesses.counted = true;
                guesses.result = counted.result;
                if (counted.result == ccMany) {
                    std::memcpy(guesses.first, counted.solution, sizeof(int) * static_cast<size_t>(g.cells));
                    std::memcpy(guesses.second, counted.second, sizeof(int) * static_cast<size_t>(g.cells));
                }
            }
        }
    }

    const int cell = row * g.side + col;
    if (d == 0) {
        const int j = chain.next;
        if (filterOn && chain.valid && j < chain.depth && chain.cells[j] == cell && chain.seq[j] == b.seq &&
            chain.print[j] == fingerprint(b))
            return placeFromChain(b, row, col);
        chain.valid = false;
    } else if (filterOn) {
        chain.cells[d] = cell;
        chain.numbers[d] = counted.solution[cell];
        chain.seq[d] = b.seq;
        chain.print[d] = s.chainPrints ? fingerprint(b) : 0;
        chain.cycle[d] = b.cycle;
    }

    // A trial copy differs from the Board only in the tried cell, so it is
    // dead when the Board is, or when v is not S's number there.
    const bool boardDead = filterOn && deadBoard(counted);

    Board* boards = static_cast<Board*>(umalloc(2 * sizeof(Board)));
    Board& trial = boards[0];
    // The Board of the one solution so far: a copy of it, or under the
    // filter, where no other number is tried after it, the trial Board itself.
    const Board* saved = &boards[1];
    int solutions = 0;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        const int v = candidates[i];
        if (filterOn && (boardDead || v != counted.solution[cell])) continue;
        copyBoard(trial, b);
        trial.trialDepth = d + 1;
        if (!s.trace) trial.flags &= ~bfPilot;
        if (fix(row, col, v, trial, mcHard, mdTrial) != fxPlaced) continue;
        int r = solveBoard(trial);
        if (trial.flags & bfVague) {
            b.flags |= bfVague;
            solutions = 0;
            break;
        }
        if (trial.flags & bfTimeout) {
            b.flags |= bfTimeout;
            solutions = 0;
            break;
        }
        if (r != srSolved) continue;
        found = v;
        ++solutions;
        if (s.trace) showBoard(repAnswer, 0, 0, trial, 0, nullptr);
        if (solutions == 1) {
            if (filterOn) saved = &trial;
            else copyBoard(boards[1], trial);
            continue;
        }
        if (s.trace && s.out) std::fprintf(s.out, "Vague data\n");
        solutions = 0;
        b.flags |= bfVague;
        if (!(b.flags & bfRedundancy)) {
            // Two solutions: never under the filter, so the first is the copy.
            noteVague(s, boards[1], trial);
            showBoard(repAlternative, 0, 0, boards[1], 0, nullptr);
            showBoard(repVague, 0, 0, trial, 0, nullptr);
        }
        break;
    }
    const int depth = solutions == 1 ? saved->trialDepth : 0;
    // A filtered chain's last Board, completed by deduction, goes up the
    // chain to the depth-0 search.
    const bool complete = filterOn && solutions == 1 && saved->seq == g.cells && !(b.flags & bfTimeout);
    if (complete && d > 0) copyBoard(b, *saved);
    if (complete && d == 0 && !(b.flags & bfPilot)) {
        rc = takeChain(b, *saved, cell, found, depth);
        if (rc != tsNone) {
            ufree(boards);
            filterOn = false;
            return rc;
        }
    }
    ufree(boards);
    if (d == 0) {
        if (filterOn && s.chainPrints && solutions == 1 && depth >= 2 && !(b.flags & bfTimeout)) {
            chain.valid = true;
            chain.depth = depth;
            chain.next = 1;
        }
        filterOn = false;
    }

    if (b.flags & bfTimeout) return tsStopped;
    if (solutions == 0) return tsNone;
    b.dropMethod = mdNone;
    if (d > 0) {
        b.trialDepth = depth;
        return tsSolved;
    }
    placeGuess(b, row, col, found, depth);
    return tsPlaced;
}

void noteVague(Solver& s, const Board& first, const Board& second) {
    Outcome* o = s.outcome;
    if (!o) return;
    for (int i = 0; i < first.geo->cells; ++i) {
        o->board[i] = static_cast<uint8_t>(first.cells[i].num);
        o->second[i] = static_cast<uint8_t>(second.cells[i].num);
    }
    o->hasBoard = true;
    o->hasSecond = true;
}

void beginGuesses(Solver& s) {
    s.guesses.count = 0;
    s.guesses.counted = false;
    s.guesses.result = ccUnknown;
    s.chain.valid = false;
}

int answerUniqueness(const Board& b, int* other) {
    const Guesses& guesses = b.solver->guesses;
    const int cells = b.geo->cells;
    if (guesses.count == 0) return auDeduced;
    int answer[kMaxCells];
    for (int c = 0; c < cells; ++c) answer[c] = b.cells[c].num;
    if (guesses.result == ccOne) return auUnique;
    if (guesses.result == ccMany) {
        const int* pick = std::memcmp(guesses.first, answer, sizeof(int) * static_cast<size_t>(cells)) != 0
                              ? guesses.first
                              : guesses.second;
        std::memcpy(other, pick, sizeof(int) * static_cast<size_t>(cells));
        return auOther;
    }
    bool unknown = false;
    for (int i = 0; i < guesses.count; ++i) {
        const int r = otherAtGuess(b, guesses, answer, i, other);
        if (r == ccOne) return auOther;
        if (r == ccUnknown) unknown = true;
    }
    return unknown ? auUnknown : auUnique;
}
