// Redundancy check: which givens can be left out, alone or together, while
// the question keeps one solution that the solver finds.
#include <cstdio>
#include <cstring>

#include "engine/redundancy.h"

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

int checkRedundancy(Solver& s, int flags, const int* question, int depth, int start) {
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

    for (int i = start; i < g.cells; ++i) {
        const int given = copy[i];
        if (given == 0) continue;
        copy[i] = 0;
        const int row = i / g.side;
        const int col = i % g.side;
        // Too few givens left: this one cannot go.
        if (countGivens(g, copy) >= s.minimumGivens) {
            int solved = solveOne(s, solveFlags, copy, *work);
            if (solved == 0) {
                s.redundancyList[depth] = {row, col, given, cellAt(*work, row, col).num};
                reached = depth + 1;
                lastRemoved = i;
                if (s.deepestLevel < reached) s.deepestLevel = reached;
                if (reached < s.redundancyDepth) {
                    result = checkRedundancy(s, flags, copy, depth + 1, i + 1);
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
    ufree(work);
    ufree(copy);
    return result;
}
