// The clause-learning search for a completion with another number in one
// cell: a search over the cell/number choices that learns a clause from
// every contradiction, so that it does not meet the same contradiction again
// in other branches. Exact: "none" is a proof, "found" a completion.
// Reached through countCompletions (count/count.h).
#pragma once

#include <cstdint>

// Whether grid (boxEdge^4 numbers, row-major, 0 = empty, placed numbers
// without clashes) has a completion whose number at cell is not number
// (cell empty in grid): ccOne when one is found (written into completion
// when not null), ccNone when none, ccUnknown when the contradiction budget
// (0 = none) ran out or the learnt clauses filled their room. phase, when
// not null, is a complete grid whose numbers are tried first.
int otherByClauses(const int* grid, int boxEdge, int cell, int number, const int* phase, long budget,
                   int* completion);

// Contradictions met by the thread's latest search.
extern thread_local long otherConflicts;
