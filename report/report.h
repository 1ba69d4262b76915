// Board report, remaining candidate list and diagnostic dump.
#pragma once

#include "engine/board.h"
#include "engine/show.h"

// Level word of a step (from the low byte of levelBits and the placing
// code) and of a whole solve (from the high byte).
inline const char* stepLevelWord(int levelBits, int code) { return levelWord(stepLevel(levelBits, code)); }
inline const char* solveLevelWord(int levelBits) { return levelWord(solveLevel(levelBits)); }
