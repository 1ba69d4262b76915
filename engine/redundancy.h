// Redundancy check: which givens can be left out, alone or together. Its
// list and figures live in the Solver (redundancyList, deepestLevel,
// listedCount, redundancyDepth).
#pragma once

#include "engine/solver.h"

// Runs the check on question, whose ordinary solve left its answer on
// solved.
int checkRedundancy(Solver& s, int flags, const int* question, const Board& solved);
void printRedundancyList(Solver& s);
