// Board report, remaining candidate list and diagnostic dump.
#pragma once

#include "engine/board.h"
#include "engine/show.h"

// The text report as the engine's observer: what a solve shows, printed to
// its Solver's stream (nothing when that is null).
const SolveObserver& textReport();

// Prints Board b as the kind asks, to its Solver's stream (nothing when
// that is null).
void reportBoard(int kind, int row, int col, Board& b, int code, const char* tag);
// A pilot step as one line with its reason (/E) instead of a step board,
// after the removals since the step before.
void reportStepLine(Board& b, const OutcomeStep& step);
void printCandidates(const Board& b);
void dumpBoard(const Board& b);

// Level word of a step (from the low byte of levelBits and the placing
// code) and of a whole solve (from the high byte).
inline const char* stepLevelWord(int levelBits, int code) { return levelWord(stepLevel(levelBits, code)); }
inline const char* solveLevelWord(int levelBits) { return levelWord(solveLevel(levelBits)); }
