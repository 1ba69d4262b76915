// Board report, remaining candidate list and diagnostic dump.
#pragma once

#include "engine/board.h"

enum ReportKind {
    repQuestion = 0,
    repStep = 1,
    repAnswer = 2,
    repConflict = -1,
    repFailure = -2,
    repAlternative = -3,
    repVague = -4,
};

void reportBoard(int kind, int row, int col, Board& b, int code, const char* tag);

// Level word of a step (from the low byte of levelBits and the placing
// code) and of a whole solve (from the high byte).
inline const char* stepLevelWord(int levelBits, int code) { return levelWord(stepLevel(levelBits, code)); }
inline const char* solveLevelWord(int levelBits) { return levelWord(solveLevel(levelBits)); }

void printCandidates(const Board& b);
void dumpBoard(const Board& b);
