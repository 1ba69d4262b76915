// Redundancy check: which givens can be left out, alone or together, while
// the question keeps one solution that the solver finds.
#include <cstdio>
#include <cstring>

#include "engine/redundancy.h"

#include "count/count.h"
#include "engine/solve.h"
#include "engine/show.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/msgjp.h"


void printRedundancyList(Solver& s) {
    ++s.listedCount;
    if (s.outcome && s.outcome->wantChains) {
        OutcomeChain chain;
        chain.length = 0;
        for (int k = 0; k < s.deepestLevel && k < kMaxChain; ++k) {
            const RedundancyEntry& e = s.redundancyList[k];
            chain.cells[chain.length] = static_cast<int16_t>(e.row * s.geo->side + e.col);
            chain.givens[chain.length] = static_cast<int8_t>(e.given);
            ++chain.length;
        }
        addChain(s.outcome->chains, chain);
    }
    if (!s.out) return;
    uerrmsgto(s.out, "---Redundancy List\n---", jpRedundancyList);
    for (int k = 0; k < s.deepestLevel; ++k) {
        const RedundancyEntry& e = s.redundancyList[k];
        if (e.found != e.given)
            std::fprintf(s.out, "#depth=%2d    (%d,%d)(!=%d)  \n", k + 1, e.row + 1, e.col + 1, e.given);
        else
            std::fprintf(s.out, "#depth=%2d    (%d,%d)(==%d)  \n", k + 1, e.row + 1, e.col + 1, e.given);
    }
}

namespace {

// Budgets of a reduction's count: search nodes of the counters on 9 x 9 and
// 16 x 16, contradictions of the clause-learning search on 25 x 25. A count
// that runs out leaves the reduction to the solve.
const long kReductionBudget9 = 200000;
const long kReductionBudget16 = 200000;
const long kReductionBudget25 = 20000;

// What the count of one reduction says.
const uint8_t rdUnknown = 0;  // not counted, or out of budget: the solve decides
const uint8_t rdMany = 1;     // two or more completions: never listed
const uint8_t rdOne = 2;      // the answer is its only completion

// A reduction keeps the answer of the question as a completion, so it has
// one completion exactly when none puts another number in the removed cell.
uint8_t countReduction(const Geometry& g, const int* reduced, int cell, int given, const int* answer) {
    CountQuery q;
    q.grid = reduced;
    q.boxEdge = g.edge;
    q.budget = g.edge == 3 ? kReductionBudget9 : g.edge == 4 ? kReductionBudget16 : kReductionBudget25;
    q.prefer = answer;
    q.otherCell = cell;
    q.otherNumber = given;
    // On 16 x 16 the counter settles these queries sooner than the clause
    // search, on 25 x 25 the clause search.
    q.method = g.edge == 4 ? cmCounter : cmAutomatic;
    const int r = countCompletions(q);
    return r == ccOne ? rdMany : r == ccNone ? rdOne : rdUnknown;
}

// The check's state across its levels: the question's answer (the counts
// try its numbers first) and whether counts decide reductions at all.
struct ReductionCounts {
    bool on;      // off in trace mode, where every reduced solve prints its trials
    bool unique;  // the ordinary solve proved the answer the only completion
    int answer[kMaxCells];
};

// One level of the check. many holds rdMany for the givens whose removal
// left a reduction above this one with two or more completions: removing
// more givens only adds completions, so their removal here has as many.
int checkLevel(Solver& s, int flags, const int* question, int depth, int start, ReductionCounts& counts,
               const uint8_t* many) {
    const Geometry& g = *s.geo;
    if (depth >= kRedundancyLevels) {
        printRedundancyList(s);
        uerrquestion("Too many redundancy(over %d places)", jpTooManyRedundancy, kRedundancyLevels);
    }
    int* copy = static_cast<int*>(umalloc(static_cast<uint32_t>(g.cells * sizeof(int))));
    std::memcpy(copy, question, static_cast<size_t>(g.cells) * sizeof(int));
    Board* work = static_cast<Board*>(umalloc(sizeof(Board)));
    // The check's own solves: silent, from the candidate rungs on, without
    // renumbering (the givens were renumbered once by the ordinary solve).
    const int solveFlags = (flags | sfQuietQuestion | sfQuietResult) & ~(sfFullLadder | sfNormalise);
    int result = 0;
    int reached = 0;     // 0: no removal of this call succeeded yet
    int lastRemoved = -1;  // index of this call's latest successful removal

    // Every reduction of this level is counted first, so that the levels
    // below know which of their removals cannot be listed. A reduction with
    // two or more completions is never solved: its solve would end vague
    // (or unfinished) and print nothing.
    const bool enough = countGivens(g, copy) - 1 >= s.minimumGivens;
    uint8_t* status = static_cast<uint8_t*>(umalloc(static_cast<uint32_t>(g.cells)));
    std::memset(status, rdUnknown, static_cast<size_t>(g.cells));
    if (counts.on && enough)
        for (int i = start; i < g.cells; ++i) {
            if (copy[i] == 0) continue;
            if (many[i] == rdMany) {
                status[i] = rdMany;
                continue;
            }
            const int given = copy[i];
            copy[i] = 0;
            status[i] = countReduction(g, copy, i, given, counts.answer);
            copy[i] = given;
        }

    for (int i = start; i < g.cells; ++i) {
        const int given = copy[i];
        if (given == 0) continue;
        copy[i] = 0;
        const int row = i / g.side;
        const int col = i % g.side;
        // Too few givens left, or two or more completions: this one cannot go.
        if (enough && status[i] != rdMany) {
            // A reduction with one completion, the answer, is solved with that
            // count in hand (its Boards' deductions keep the completions).
            if (status[i] == rdOne && counts.unique) presetCount(s, copy, counts.answer);
            int solved = solveOne(s, solveFlags, copy, *work);
            if (solved == 0) {
                s.redundancyList[depth] = {row, col, given, cellAt(*work, row, col).num};
                reached = depth + 1;
                lastRemoved = i;
                if (s.deepestLevel < reached) s.deepestLevel = reached;
                if (reached < s.redundancyDepth) {
                    result = checkLevel(s, flags, copy, depth + 1, i + 1, counts, status);
                } else {
                    printRedundancyList(s);
                    showBoard(repAnswer, depth, 0, *work, 0, nullptr);
                }
            } else if (work->flags & bfTimeout) {
                result = 4;
            }
        }
        copy[i] = given;
        if (result != 0) break;
    }

    if (reached != 0 && reached == s.deepestLevel && reached < s.redundancyDepth) {
        printRedundancyList(s);
        // Show the reduced question of the listed chain.
        const int given = copy[lastRemoved];
        copy[lastRemoved] = 0;
        initBoard(s, solveFlags, copy, *work);
        copy[lastRemoved] = given;
        showBoard(repQuestion, 0, 0, *work, 0, nullptr);
    }
    ufree(status);
    ufree(work);
    ufree(copy);
    return result;
}

}  // namespace

int checkRedundancy(Solver& s, int flags, const int* question, const Board& solved) {
    const Geometry& g = *s.geo;
    ReductionCounts* counts = static_cast<ReductionCounts*>(umalloc(sizeof(ReductionCounts)));
    // The answer of the question, left by its solve, guides the counts.
    counts->on = !(flags & sfTrace);
    counts->unique = counts->on && (s.answerCheck == auDeduced || s.answerCheck == auUnique);
    for (int i = 0; i < g.cells; ++i) counts->answer[i] = solved.cells[i].num;
    uint8_t* many = static_cast<uint8_t*>(umalloc(static_cast<uint32_t>(g.cells)));
    std::memset(many, 0, static_cast<size_t>(g.cells));
    const int result = checkLevel(s, flags, question, 0, 0, *counts, many);
    ufree(many);
    ufree(counts);
    return result;
}
