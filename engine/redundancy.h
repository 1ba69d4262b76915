// Redundancy check: which givens can be left out, alone or together. Its
// list and figures live in the Solver (redundancyList, deepestLevel,
// listedCount, redundancyDepth).
#pragma once

#include "engine/solver.h"

int checkRedundancy(Solver& s, int flags, const int* question, int depth, int start);
void printRedundancyList(Solver& s);
