// Redundancy check: which givens can be left out, alone or together, while
// the question keeps one solution that the solver finds.
#include <cstdio>
#include <cstring>

#include "engine/redundancy.h"

#include "app/options.h"
#include "engine/solve.h"
#include "report/records.h"
#include "report/report.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/msgjp.h"

int redundancyDepth = 0;
RedundancyEntry redundancyList[kRedundancyLevels];
int deepestLevel = -1;
int listedCount = 0;

namespace {

int givensIn(const int* question) {
    int n = 0;
    for (int i = 0; i < cellCount; ++i)
        if (question[i] != 0) ++n;
    return n;
}

}  // namespace

void printRedundancyList() {
    ++listedCount;
    if (recordInCollection) recordChain();
    uerrmsg("---Redundancy List\n---", jpRedundancyList);
    for (int k = 0; k < deepestLevel; ++k) {
        const RedundancyEntry& e = redundancyList[k];
        if (e.found != e.given)
            std::printf("#depth=%2d    (%d,%d)(!=%d)  \n", k + 1, e.row + 1, e.col + 1, e.given);
        else
            std::printf("#depth=%2d    (%d,%d)(==%d)  \n", k + 1, e.row + 1, e.col + 1, e.given);
    }
}

int checkRedundancy(int flags, const int* question, int depth, int start) {
    if (depth >= kRedundancyLevels) {
        printRedundancyList();
        uerrquestion("Too many redundancy(over %d places)", jpTooManyRedundancy, kRedundancyLevels);
    }
    int* copy = static_cast<int*>(umalloc(static_cast<uint32_t>(cellCount * sizeof(int))));
    std::memcpy(copy, question, static_cast<size_t>(cellCount) * sizeof(int));
    Board* work = static_cast<Board*>(umalloc(sizeof(Board)));
    // The check's own solves: silent, from the candidate rungs on, without
    // renumbering (the givens were renumbered once by the ordinary solve).
    const int solveFlags = (flags | sfQuietQuestion | sfQuietResult) & ~(sfFullLadder | sfNormalise);
    int result = 0;
    int reached = 0;     // 0: no removal of this call succeeded yet
    int lastRemoved = -1;  // index of this call's latest successful removal

    for (int i = start; i < cellCount; ++i) {
        const int g = copy[i];
        if (g == 0) continue;
        copy[i] = 0;
        const int row = i / sideSize;
        const int col = i % sideSize;
        // Too few givens left: this one cannot go.
        if (givensIn(copy) >= minimumGivens) {
            int s = solveOne(solveFlags, copy, *work);
            if (s == 0) {
                redundancyList[depth] = {row, col, g, cellAt(*work, row, col).num};
                reached = depth + 1;
                lastRemoved = i;
                if (deepestLevel < reached) deepestLevel = reached;
                if (reached < redundancyDepth) {
                    result = checkRedundancy(flags, copy, depth + 1, i + 1);
                } else {
                    printRedundancyList();
                    reportBoard(repAnswer, depth, 0, *work, 0, nullptr);
                }
            } else if (work->flags & bfTimeout) {
                result = 4;
            }
        }
        copy[i] = g;
        if (result != 0) break;
    }

    if (reached != 0 && reached == deepestLevel && reached < redundancyDepth) {
        printRedundancyList();
        // Show the reduced question of the listed chain.
        const int g = copy[lastRemoved];
        copy[lastRemoved] = 0;
        initBoard(solveFlags, copy, *work);
        copy[lastRemoved] = g;
        reportBoard(repQuestion, 0, 0, *work, 0, nullptr);
    }
    ufree(work);
    ufree(copy);
    return result;
}
